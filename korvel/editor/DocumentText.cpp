#include "editor/DocumentText.h"

#include <QTextCursor>
#include <QTextDocument>

QString documentText(const QTextDocument *document, int from, int to)
{
    if (to <= from)
        return QString();
    // A cursor's selection is put together piece by piece, which for a large
    // part of the text costs more than copying all of it in one go.
    if (to - from > document->characterCount() / 8) {
        // Cut in place: a copy of the part would be a second copy.
        QString text = document->toRawText();
        text.truncate(to);
        return text.remove(0, from);
    }
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}
