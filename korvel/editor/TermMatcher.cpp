/*
 * Finds a search term in a line, forwards or backwards, as QString text or, for an ASCII term, as
 * plain bytes. The constructor settles once whether the term can match at all, and builds the byte
 * search only for a searchable ASCII term. Each search goes from candidate to candidate and
 * returns the first that passes isWholeWord.
 */
#include "editor/TermMatcher.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace {

char foldAscii(char c, bool ignoreCase)
{
    return ignoreCase && c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

bool isAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

// The search of a term in bytes: the system's when the case counts, else
// Horspool's, where after a mismatch the window moves by how far its last
// byte stands from the end of the term.
class TermMatcher::AsciiSearch
{
public:
    AsciiSearch(const QString &term, bool ignoreCase)
        : ignoreCase(ignoreCase)
    {
        for (QChar c : term)
            folded.append(foldAscii(char(c.unicode()), ignoreCase));
        std::fill(std::begin(skip), std::end(skip), folded.size());
        // For "abca" the table gives a 3, b 2, c 1 and every other byte 4. The last letter is left
        // out of the loop, as its distance of 0 would keep the window from moving.
        for (int i = 0; i + 1 < folded.size(); ++i) {
            skip[static_cast<unsigned char>(folded.at(i))] = folded.size() - 1 - i;
            // find looks up the text's bytes unfolded, so a capital needs the same entry as its
            // small letter.
            if (ignoreCase && folded.at(i) >= 'a' && folded.at(i) <= 'z')
                skip[static_cast<unsigned char>(folded.at(i) - ('a' - 'A'))] = folded.size() - 1 - i;
        }
    }

    // The first match in [first, last), or last.
    const char *find(const char *first, const char *last) const
    {
        const int length = folded.size();
        if (!ignoreCase) {
            // A start beyond the end gives a length of 0 instead of a huge unsigned one.
            const void *match = memmem(first, std::size_t(std::max<std::ptrdiff_t>(0, last - first)), folded.constData(), std::size_t(length));
            return match ? static_cast<const char *>(match) : last;
        }
        const std::ptrdiff_t size = last - first;
        for (std::ptrdiff_t window = 0; size - window >= length;
             window += skip[static_cast<unsigned char>(first[window + length - 1])]) {
            int i = length - 1;
            while (i >= 0 && foldAscii(first[window + i], ignoreCase) == folded.at(i))
                --i;
            if (i < 0)
                return first + window;
        }
        return last;
    }

private:
    bool ignoreCase;
    QByteArray folded;
    int skip[256];
};

TermMatcher::TermMatcher(const QString &term, bool caseSensitive, bool wholeWord)
    : m_term(term)
    , m_case(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive)
    , m_wholeWord(wholeWord)
    , m_searchable(!term.isEmpty() && !term.contains(QLatin1Char('\n')) && !term.contains(QChar::ParagraphSeparator)
                   && !term.contains(QChar::LineSeparator))
{
    if (m_searchable && std::all_of(term.begin(), term.end(), [](QChar c) { return c.unicode() < 0x80; }))
        m_asciiSearch = std::make_shared<const AsciiSearch>(term, !caseSensitive);
}

TermMatcher::~TermMatcher() = default;

int TermMatcher::indexIn(const QString &line, int from) const
{
    if (!m_searchable)
        return -1;
    // After a rejected match the search goes on one character later, not behind the match, since
    // the next one may overlap it: the whole word "1.1" in "11.1.1" is rejected at 1 and found at
    // 3.
    for (int start = line.indexOf(m_term, from, m_case); start >= 0; start = line.indexOf(m_term, start + 1, m_case)) {
        if (isWholeWord(start, start + m_term.size(), line.size(), [&](int i) { return line.at(i).isLetterOrNumber(); }))
            return start;
    }
    return -1;
}

// Call it only when isAscii() holds, as the byte search is null otherwise.
int TermMatcher::indexInAscii(const char *text, int size, int from) const
{
    const char *end = text + size;
    for (const char *match = m_asciiSearch->find(text + from, end); match != end; match = m_asciiSearch->find(match + 1, end)) {
        const int start = int(match - text);
        if (isWholeWord(start, start + m_term.size(), size, [text](int i) { return isAsciiLetterOrDigit(text[i]); }))
            return start;
    }
    return -1;
}

int TermMatcher::lastIndexIn(const QString &line, int from) const
{
    // QString::lastIndexOf counts a negative start from the end of the line, so neither from nor
    // the step back from a match at 0 may reach it as -1.
    from = qMin(from, line.size() - 1);
    if (!m_searchable || from < 0)
        return -1;
    for (int start = line.lastIndexOf(m_term, from, m_case); start >= 0;
         start = start > 0 ? line.lastIndexOf(m_term, start - 1, m_case) : -1) {
        if (isWholeWord(start, start + m_term.size(), line.size(), [&](int i) { return line.at(i).isLetterOrNumber(); }))
            return start;
    }
    return -1;
}
