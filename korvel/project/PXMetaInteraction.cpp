#include "project/PXMetaInteraction.h"

#include "project/PXLog.h"
#include "project/PXMetaInteractions.h"
#include "project/PXSettings.h"
#include "project/PXSystemMetamodel.h"

#include <QTextBlock>

namespace {
const QString task = QStringLiteral("task");
const QString routine = QStringLiteral("InterruptServiceRoutine");

// The blanks and tabs that the line starts with.
QString leadingSpace(const QString &line)
{
    int end = 0;
    while (end < line.size() && (line.at(end) == QLatin1Char(' ') || line.at(end) == QLatin1Char('\t')))
        ++end;
    return line.left(end);
}

// Writes the text at the cursor, in place of nothing, as one step of the
// document's undo history; the cursor returned selects it.
QTextCursor written(QTextCursor cursor, const QString &text)
{
    cursor.clearSelection();
    const int start = cursor.position();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    cursor.setPosition(start, QTextCursor::KeepAnchor);
    return cursor;
}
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

QTextCursor PXMetaInteraction::insertCall(QTextCursor cursor, const QString &entityName,
                                          const QString &entryPointName) const
{
    QString indentation(PXSettings::instance()->tabSpacer(), QLatin1Char(' '));
    if (!owner)
        return written(cursor, QStringLiteral("%1%2(%3);\n").arg(indentation, name, entityName));
    if (!owner->usesCursorPosition()) {
        cursor = owner->prepareInsertionPoint(cursor.document(), entryPointName);
        if (cursor.isNull())
            return cursor;
        indentation = leadingSpace(cursor.block().text());
    }
    QString statement = prefix + owner->interactionTemplate();
    statement.replace(QLatin1String("${EntityName}"), entityName);
    statement.replace(QLatin1String("${Interaction}"), name);
    statement += arguments + owner->statementClosure();
    return written(cursor, QStringLiteral("%1%2\n").arg(indentation, statement));
}
