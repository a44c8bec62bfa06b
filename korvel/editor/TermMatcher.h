#pragma once

#include <QString>

// A search term matched as plain text within one line: case-sensitive or not,
// and, for whole words, only where the characters just before and just after
// the match are neither letters nor digits (an underscore counts as neither).
// An empty term, or one that holds a line break, matches nowhere.
class TermMatcher
{
public:
    TermMatcher(const QString &term, bool caseSensitive, bool wholeWord);

    // The start of the first match in line at or after from; -1 for none.
    int indexIn(const QString &line, int from = 0) const;
    // The start of the last match in line that starts at or before from; -1 for none.
    int lastIndexIn(const QString &line, int from) const;
    int length() const { return m_term.size(); }
    bool isSearchable() const { return m_searchable; }

private:
    QString m_term;
    Qt::CaseSensitivity m_case;
    bool m_wholeWord;
    bool m_searchable;

    bool isWholeWordAt(const QString &line, int start) const;
};
