#include "EditableText.h"

#include <algorithm>
#include <cstring>

void EditableText::replace(int position, int removed, const QString &inserted)
{
    const int delta = inserted.size() - removed;
    const int back = buffer.size() - front - length;  // room after the text
    const bool moveFront = position < length - position - removed;
    if ((moveFront && front < delta) || (!moveFront && back <= delta))
        regrow(qAbs(delta) + 1);
    QChar *data = buffer.data();
    if (moveFront) {
        // The characters before the edit move by -delta, into the room before.
        std::memmove(data + front - delta, data + front, std::size_t(position) * sizeof(QChar));
        front -= delta;
    } else {
        const int tail = length - position - removed;
        std::memmove(data + front + position + inserted.size(), data + front + position + removed,
                     std::size_t(tail) * sizeof(QChar));
    }
    std::copy(inserted.constData(), inserted.constData() + inserted.size(), data + front + position);
    length += delta;
    viewOfBuffer = QString::fromRawData(data + front, length);
}

void EditableText::regrow(int minimumRoom)
{
    const int room = std::max({minimumRoom, length, 1024});
    QVector<QChar> grown(length + 2 * room + 1);
    std::copy(buffer.constData() + front, buffer.constData() + front + length, grown.data() + room);
    buffer.swap(grown);
    front = room;
}
