#include "project/PXMetaInteraction.h"

#include "project/PXLog.h"
#include "project/PXMetaInteractions.h"
#include "project/PXSettings.h"
#include "project/PXSystemMetamodel.h"

namespace {
const QString task = QStringLiteral("task");
const QString routine = QStringLiteral("InterruptServiceRoutine");
} // namespace

PXMetaInteraction *PXMetaInteraction::fromElement(const QDomElement &element)
{
    auto *record = new PXMetaInteraction;
    record->name = element.attribute(QStringLiteral("name"));
    record->subject = element.attribute(QStringLiteral("subject"));
    record->object = element.attribute(QStringLiteral("object"));
    record->serviceNotGet = element.attribute(QStringLiteral("service")) != QLatin1String("get");
    return record;
}

bool PXMetaInteraction::load(PXSystemMetamodel *metamodel, const QDomElement &element)
{
    PXMetaInteraction *record = fromElement(element);
    if (!record->hasMandatoryFields()) {
        PXLog::critical(QStringLiteral("Missing mandatory fields in interaction\n"));
        delete record;
        return false;
    }
    if (!record->involvesTaskOrRoutine()) {
        delete record;
        return false;
    }
    return metamodel->addInteraction(record);
}

bool PXMetaInteraction::hasMandatoryFields() const
{
    return !name.isEmpty() && !subject.isEmpty() && !object.isEmpty();
}

bool PXMetaInteraction::involvesTaskOrRoutine() const
{
    return subject == task || object == task || subject == routine || object == routine;
}

bool PXMetaInteraction::insertCall(QTextCursor cursor, const QString &entityName,
                                   const QString &entryPointName) const
{
    const QString indentation(PXSettings::instance()->tabSpacer(), QLatin1Char(' '));
    if (!owner) {
        cursor.insertText(QStringLiteral("%1%2(%3);\n").arg(indentation, name, entityName));
        return true;
    }
    QTextCursor position = cursor;
    if (!owner->usesCursorPosition()) {
        position = owner->prepareInsertionPoint(cursor.document(), entryPointName);
        if (position.isNull())
            return false;
    }
    QString statement = prefix + owner->interactionTemplate();
    statement.replace(QLatin1String("${EntityName}"), entityName);
    statement.replace(QLatin1String("${Interaction}"), name);
    statement += arguments + owner->statementClosure();
    position.insertText(QStringLiteral("%1%2\n").arg(indentation, statement));
    return true;
}
