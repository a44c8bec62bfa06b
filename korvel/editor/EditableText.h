#pragma once

#include <QString>

#include <memory>

// The text of a source, kept with free room before and after it, so that an
// edit moves only the shorter side of the text: typing at the top of a large
// file costs as little as typing at its end. One character of room always
// follows the text. Room that no edit has reached yet takes no memory.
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
    // Makes room for the text to grow at its end to `size` characters
    // without being moved, with the usual room around it then.
    void reserve(int size);

private:
    struct FreeBuffer
    {
        void operator()(char16_t *buffer) const;
    };
    std::unique_ptr<char16_t[], FreeBuffer> buffer;
    int capacity = 0;
    int front = 0;   // where the text begins in the buffer
    int length = 0;
    QString viewOfBuffer;

    int roomAfter() const { return capacity - front - length; }
    // The room to leave on each side of a text of `size` characters: an
    // eighth of it, so that the text moves again only after many edits.
    static int usualRoom(int size);
    // Moves the text into a new buffer with the given room before and after it.
    void regrow(int before, int after);
    // An uninitialised buffer of `size` characters; one of a large text is
    // backed by huge pages where the system offers them, so that filling it
    // costs a few page faults instead of one per 4 kB.
    static char16_t *allocate(int size);
};
