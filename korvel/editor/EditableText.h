#pragma once

#include <QString>
#include <QVector>

// The text of a source, kept with free room before and after it, so that an
// edit moves only the shorter side of the text: typing at the top of a large
// file costs as little as typing at its end. One character of room always
// follows the text.
class EditableText
{
public:
    // A copy of the text.
    QString text() const { return QString(viewOfBuffer.constData(), viewOfBuffer.size()); }
    // The text in place, without a copy: it changes with every edit, and so
    // do all copies of it; for readers that finish before the next edit.
    const QString &view() const { return viewOfBuffer; }

    // Replaces `removed` characters at `position` by `inserted`.
    void replace(int position, int removed, const QString &inserted);

private:
    QVector<QChar> buffer = QVector<QChar>(1);
    int front = 0;   // where the text begins in the buffer
    int length = 0;
    QString viewOfBuffer;

    // Moves the text into a new buffer with room of its own size (at least
    // `minimumRoom`) on each side.
    void regrow(int minimumRoom);
};
