#include "editor/DocumentText.h"

#include <QTextCursor>
#include <QTextDocument>

QString documentText(const QTextDocument *document, int from, int to)
{
    if (to <= from)
        return QString();
    // A cursor's selection is put together piece by piece, which for a large
    // part of the text costs more than copying all of it in one go.
    if (to - from > document->characterCount() / 8)
        return document->toRawText().mid(from, to - from);
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}
