#include "model/HeaderLines.h"

#include <algorithm>
#include <cstring>

namespace {

const char byteOrderMark[] = "\xEF\xBB\xBF";
const std::size_t byteOrderMarkBytes = 3;

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\0';
}

const char* find(const char* p, const char* end, char c)
{
    const void* found = std::memchr(p, c, static_cast<std::size_t>(end - p));
    return found ? static_cast<const char*>(found) : end;
}

} // namespace

HeaderLines::HeaderLines(Output output)
    : m_output(std::move(output))
{
}

void HeaderLines::read(const char* data, std::size_t size)
{
    const char* p = data;
    const char* const end = data + size;
    p = skipByteOrderMark(p, end);
    p = continueLineEnd(p, end);
    p = continueBackslash(p, end);
    // The next backslash and CR, each found once and looked for again once passed.
    const char* backslash = find(p, end, '\\');
    const char* cr = find(p, end, '\r');
    while (p < end) {
        if (backslash < p)
            backslash = find(p, end, '\\');
        if (cr < p)
            cr = find(p, end, '\r');
        const char* special = std::min(backslash, cr);
        if (special > p)
            m_output(p, static_cast<std::size_t>(special - p));
        if (special == end)
            return;
        if (*special == '\r') {
            m_output("\n", 1);
            p = skipLineEnd(special, end);
            continue;
        }
        const char* afterBlanks = special + 1;
        while (afterBlanks < end && isBlank(*afterBlanks))
            ++afterBlanks;
        if (afterBlanks == end) {
            m_backslash = true;
            m_blanks = static_cast<std::size_t>(end - special - 1);
            return;
        }
        if (isLineEnd(*afterBlanks)) {
            p = skipLineEnd(afterBlanks, end);
        } else {
            // No line end follows: the backslash and its blanks are text.
            m_output(special, static_cast<std::size_t>(afterBlanks - special));
            p = afterBlanks;
        }
    }
}

void HeaderLines::finish()
{
    if (!m_started && m_markBytes > 0)
        m_output(byteOrderMark, m_markBytes);
    if (m_backslash) {
        m_output("\\", 1);
        emitBlanks(m_blanks);
    }
    m_markBytes = 0;
    m_started = true;
    m_afterReturn = false;
    m_backslash = false;
    m_blanks = 0;
}

const char* HeaderLines::skipByteOrderMark(const char* p, const char* end)
{
    while (!m_started && p < end) {
        if (*p != byteOrderMark[m_markBytes]) {
            // No mark: the bytes taken for one are text.
            m_output(byteOrderMark, m_markBytes);
            m_started = true;
            break;
        }
        ++p;
        m_started = ++m_markBytes == byteOrderMarkBytes;
    }
    return p;
}

// Past the line end at `p`; a CR at the end of the piece may be the first half of a CRLF.
const char* HeaderLines::skipLineEnd(const char* p, const char* end)
{
    if (*p == '\n')
        return p + 1;
    m_afterReturn = true;
    return continueLineEnd(p + 1, end);
}

// The LF of a CRLF whose CR ended the last piece is no line end of its own.
const char* HeaderLines::continueLineEnd(const char* p, const char* end)
{
    if (!m_afterReturn || p == end)
        return p;
    m_afterReturn = false;
    return *p == '\n' ? p + 1 : p;
}

const char* HeaderLines::continueBackslash(const char* p, const char* end)
{
    if (!m_backslash)
        return p;
    const char* afterBlanks = p;
    while (afterBlanks < end && isBlank(*afterBlanks))
        ++afterBlanks;
    m_blanks += static_cast<std::size_t>(afterBlanks - p);
    if (afterBlanks == end)
        return end;
    m_backslash = false;
    const std::size_t blanks = m_blanks;
    m_blanks = 0;
    if (isLineEnd(*afterBlanks))
        return skipLineEnd(afterBlanks, end);
    m_output("\\", 1);
    emitBlanks(blanks);
    return afterBlanks;
}

// Blanks held back across pieces: their kind no longer matters, all are blanks.
void HeaderLines::emitBlanks(std::size_t count)
{
    char spaces[256];
    std::memset(spaces, ' ', sizeof spaces);
    while (count > 0) {
        const std::size_t piece = std::min(count, sizeof spaces);
        m_output(spaces, piece);
        count -= piece;
    }
}
