/*
 * Reads an interaction record from XML, checks it, and writes it as a source statement into a text
 * document. load hands records of a designer section to the meta-model, keeping only those with a
 * task or interrupt routine on one side. insertStatementLine builds its text with statement and
 * inserts it through written.
 */
#include "project/PXMetaInteraction.h"

#include "project/PXLog.h"
#include "project/PXMetaInteractions.h"
#include "project/PXSystemMetamodel.h"

#include <QTextCursor>

namespace {
const QString task = QStringLiteral("task");
const QString routine = QStringLiteral("InterruptServiceRoutine");

// Writes the text at the cursor, in place of nothing, as one step of the
// document's undo history; the cursor returned selects it.
QTextCursor written(QTextCursor cursor, const QString &text)
{
    // insertText would replace a selection, so it is dropped first.
    cursor.clearSelection();
    const int start = cursor.position();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    // The anchor stays at the end of the insertion, so the new text is selected with the cursor's
    // position at its start.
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
    // A missing service attribute counts as not "get".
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

bool PXMetaInteraction::joinsAs(const PXMetaInteraction &other) const
{
    // Prefix, arguments and owner play no part, so two languages' forms of one interaction match.
    return name == other.name && subject == other.subject && object == other.object
        && serviceNotGet == other.serviceNotGet;
}

QString PXMetaInteraction::statement(const QString &entityName) const
{
    if (!owner)
        return QStringLiteral("%1(%2);").arg(name, entityName);
    QString call = prefix + owner->interactionTemplate();
    call.replace(QLatin1String("${EntityName}"), entityName);
    call.replace(QLatin1String("${Interaction}"), name);
    // Arguments and closure are added after the replacement, so placeholders in them stay as
    // written. Template ${Interaction}(${EntityName} with name Take, entity sem1, arguments ", 5"
    // and closure ");" gives Take(sem1, 5);
    return call + arguments + owner->statementClosure();
}

QTextCursor PXMetaInteraction::insertStatementLine(QTextCursor cursor, const QString &indentation,
                                                   const QString &entityName) const
{
    return written(cursor, indentation + statement(entityName) + QLatin1Char('\n'));
}
