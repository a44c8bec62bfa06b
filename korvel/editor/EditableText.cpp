/*
 * Keeps a text in one buffer with free room on both sides. An edit shifts the shorter side into or
 * out of its room and regrows the buffer only when that room is too small. The view points into
 * the buffer without owning it, so whatever moves the text or changes its length has to renew the
 * view.
 */
#include "editor/EditableText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace {
constexpr std::size_t hugePage = std::size_t(2) << 20;
}  // namespace

char16_t *EditableText::allocate(int size)
{
    const std::size_t bytes = std::size_t(size) * sizeof(char16_t);
    void *buffer = nullptr;
    if (bytes < 2 * hugePage) {
        buffer = std::malloc(bytes);
    } else {
        // aligned_alloc is given a multiple of the alignment: 5 MiB becomes 6 MiB.
        const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
        buffer = std::aligned_alloc(hugePage, rounded);
#ifdef MADV_HUGEPAGE
        if (buffer)
            madvise(buffer, rounded, MADV_HUGEPAGE);
#endif
    }
    if (!buffer)
        throw std::bad_alloc();
    return static_cast<char16_t *>(buffer);
}

void EditableText::FreeBuffer::operator()(char16_t *buffer) const
{
    std::free(buffer);
}

int EditableText::usualRoom(int size)
{
    return std::max(size / 8, 1024);
}

void EditableText::replace(int position, int removed, const QString &inserted)
{
    const int delta = inserted.size() - removed;
    // With 100 characters, an insertion at 10 moves the 10 before it, not the 90 after.
    const bool moveFront = position < length - position - removed;
    // The room in front may be used up, but one character has to stay free behind, hence "<"
    // against "<=".
    if ((moveFront && front < delta) || (!moveFront && roomAfter() <= delta)) {
        // More than the change itself on either side, so the edit fits whichever side moves.
        const int room = std::max(std::abs(delta) + 1, usualRoom(length + delta));
        regrow(room, room);
    }
    QChar *data = reinterpret_cast<QChar *>(buffer.get());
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

void EditableText::reserve(int size)
{
    if (size - length < roomAfter())
        return;
    const int room = usualRoom(size);
    // The room in front never shrinks here.
    regrow(std::max(front, room), size - length + room);
}

// The new buffer is left uninitialised: the pages of its room are backed by
// memory only once an edit writes to them.
void EditableText::regrow(int before, int after)
{
    const int grownCapacity = before + length + after;
    std::unique_ptr<char16_t[], FreeBuffer> grown(allocate(grownCapacity));
    if (length > 0)
        std::memcpy(grown.get() + before, buffer.get() + front, std::size_t(length) * sizeof(char16_t));
    // Frees the old buffer, so the text has to be copied first.
    buffer = std::move(grown);
    capacity = grownCapacity;
    front = before;
    viewOfBuffer = QString::fromRawData(reinterpret_cast<const QChar *>(buffer.get()) + front, length);
}
