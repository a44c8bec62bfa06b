#pragma once

#include <cstddef>
#include <functional>

// The bytes of a C header as the compiler's first phases leave them, handed on piece
// by piece as they arrive: a UTF-8 byte-order mark at the start dropped, every line
// end (LF, CRLF or a lone CR) made one line feed, and every backslash that ends a
// line removed together with that line end, so that the two lines are one. As gcc
// does, blanks (space, tab, form feed, vertical tab, NUL) may stand between the
// backslash and the line end. Trigraphs are not replaced, as in gcc's GNU dialects.
//
// The state between two pieces is a few flags and a count, whatever the pieces
// hold: a header is read in pieces of any size at the speed of a copy.
class HeaderLines
{
public:
    // Receives the text in pieces; a piece is valid only during the call.
    using Output = std::function<void(const char* text, std::size_t size)>;

    explicit HeaderLines(Output output);

    // The next bytes of the header.
    void read(const char* data, std::size_t size);
    // The end of the header: what was held back waiting for the next bytes goes out.
    void finish();

private:
    const char* skipByteOrderMark(const char* p, const char* end);
    const char* skipLineEnd(const char* p, const char* end);
    const char* continueLineEnd(const char* p, const char* end);
    const char* continueBackslash(const char* p, const char* end);
    void emitBlanks(std::size_t count);

    Output m_output;
    // The bytes of the byte-order mark matched at the start, until the start is read.
    std::size_t m_markBytes = 0;
    bool m_started = false;
    // A CR ended the last piece: a LF that follows belongs to the same line end.
    bool m_afterReturn = false;
    // A backslash and `m_blanks` blanks ended the last piece: what follows decides
    // whether they join two lines or are text.
    bool m_backslash = false;
    std::size_t m_blanks = 0;
};
