#pragma once

#include <QString>

#include <memory>

// A search term matched as plain text within one line: case-sensitive or not,
// and, for whole words, only where the characters just before and just after
// the match are neither letters nor digits (an underscore counts as neither).
// An empty term, or one that holds a line break, matches nowhere.
class TermMatcher
{
public:
    TermMatcher(const QString &term, bool caseSensitive, bool wholeWord);
    ~TermMatcher();

    // The start of the first match in line at or after from; -1 for none.
    int indexIn(const QString &line, int from = 0) const;
    // The start of the last match in line that starts at or before from; -1 for none.
    int lastIndexIn(const QString &line, int from) const;
    int length() const { return m_term.size(); }
    bool isSearchable() const { return m_searchable; }

    // Whether the term can be found and is made of ASCII characters only;
    // then text of ASCII characters may be searched in its bytes, with the
    // same matches.
    bool isAscii() const { return m_asciiSearch != nullptr; }
    // The start of the first match in ASCII text at or after from; -1 for none.
    int indexInAscii(const char *text, int size, int from = 0) const;

private:
    QString m_term;
    Qt::CaseSensitivity m_case;
    bool m_wholeWord;
    bool m_searchable;
    class AsciiSearch;
    // The term's search in ASCII bytes; null when the term is not ASCII.
    std::shared_ptr<const AsciiSearch> m_asciiSearch;

    // Whether the match from start to end stands alone, given whether the
    // character at an index is a letter or a digit.
    template <class IsWordCharacter>
    bool isWholeWord(int start, int end, int size, IsWordCharacter isWordCharacter) const
    {
        return !m_wholeWord
            || ((start == 0 || !isWordCharacter(start - 1)) && (end >= size || !isWordCharacter(end)));
    }
};
