#include "project/scenes/InsertInteraction.h"

#include "project/PXPrompt.h"

#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

// The text right before or right after the point, where an undo and a redo in
// the source page write the call anew beside the place that its removal emptied;
// the bare point when the call is in neither place.
QTextCursor besidePoint(QTextCursor point, const QString &text)
{
    const int at = point.position();
    const int end = point.document()->characterCount() - 1;
    for (const int start : {at - int(text.size()), at}) {
        if (start < 0 || start + text.size() > end)
            continue;
        point.setPosition(start);
        point.setPosition(start + int(text.size()), QTextCursor::KeepAnchor);
        if (point.selection().toPlainText() == text)
            return point;
    }
    point.setPosition(at);
    return point;
}

} // namespace

InsertInteraction::InsertInteraction(const QList<QTextCursor> &calls)
    : QUndoCommand(QStringLiteral("insert interaction"))
{
    for (const QTextCursor &call : calls)
        m_calls.append({call, call.selection().toPlainText()});
}

void InsertInteraction::redo()
{
    if (!m_pushed) {
        m_pushed = true;
        return;
    }
    for (Call &call : m_calls) {
        if (call.written || call.place.isNull())
            continue;
        const int start = call.place.position();
        call.place.beginEditBlock();
        call.place.insertText(call.text);
        call.place.endEditBlock();
        call.place.setPosition(start, QTextCursor::KeepAnchor);
        call.written = true;
    }
}

void InsertInteraction::undo()
{
    bool edited = false;
    for (auto call = m_calls.rbegin(); call != m_calls.rend(); ++call) {
        if (!call->written || call->place.isNull())
            continue;
        QTextCursor found = call->place.hasSelection() ? call->place : besidePoint(call->place, call->text);
        if (!found.hasSelection()) {
            // Taken out in its source page already.
            call->written = false;
            continue;
        }
        if (found.selection().toPlainText() != call->text) {
            edited = true;
            continue;
        }
        found.beginEditBlock();
        found.removeSelectedText();
        found.endEditBlock();
        call->place = found;
        call->written = false;
    }
    if (edited) {
        PXPrompt::instance()->warning(QStringLiteral("Korvel"),
                                      QStringLiteral("The interaction call was changed in its source after it was "
                                                     "written; it is left as it stands."));
    }
}
