#include "editor/TermMatcher.h"

TermMatcher::TermMatcher(const QString &term, bool caseSensitive, bool wholeWord)
    : m_term(term)
    , m_case(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive)
    , m_wholeWord(wholeWord)
    , m_searchable(!term.isEmpty() && !term.contains(QLatin1Char('\n')) && !term.contains(QChar::ParagraphSeparator)
                   && !term.contains(QChar::LineSeparator))
{
}

int TermMatcher::indexIn(const QString &line, int from) const
{
    if (!m_searchable)
        return -1;
    for (int start = line.indexOf(m_term, from, m_case); start >= 0; start = line.indexOf(m_term, start + 1, m_case)) {
        if (!m_wholeWord || isWholeWordAt(line, start))
            return start;
    }
    return -1;
}

int TermMatcher::lastIndexIn(const QString &line, int from) const
{
    from = qMin(from, line.size() - 1);
    if (!m_searchable || from < 0)
        return -1;
    for (int start = line.lastIndexOf(m_term, from, m_case); start >= 0;
         start = start > 0 ? line.lastIndexOf(m_term, start - 1, m_case) : -1) {
        if (!m_wholeWord || isWholeWordAt(line, start))
            return start;
    }
    return -1;
}

bool TermMatcher::isWholeWordAt(const QString &line, int start) const
{
    const int end = start + m_term.size();
    return (start == 0 || !line.at(start - 1).isLetterOrNumber()) && (end >= line.size() || !line.at(end).isLetterOrNumber());
}
