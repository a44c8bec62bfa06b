#include "CLexer.h"

#include <cstring>

namespace {

// Longest first: no entry is preceded by one of its own prefixes. A slash
// is matched with the comments.
const FlowLexer::Operator cOperators[] = {
    {"...", CLexer::Ellipsis}, {">>=", CLexer::Operator}, {"<<=", CLexer::Operator},
    {";", CLexer::Semicolon}, {":>", CLexer::Operator}, {":", CLexer::Colon},
    {"{", CLexer::LeftBrace}, {"<%", CLexer::LeftBrace}, {"}", CLexer::RightBrace},
    {"%>", CLexer::RightBrace}, {"==", CLexer::Operator}, {"=", CLexer::Assign},
    {"(", CLexer::LeftParen}, {")", CLexer::RightParen}, {"[", CLexer::Operator},
    {"<:", CLexer::Operator}, {"]", CLexer::Operator}, {"+=", CLexer::Operator},
    {"-=", CLexer::Operator}, {"*=", CLexer::Operator},
    {"%=", CLexer::Operator}, {"&=", CLexer::Operator}, {"^=", CLexer::Operator},
    {"|=", CLexer::Operator}, {">>", CLexer::Operator}, {"<<", CLexer::Operator},
    {"++", CLexer::Operator}, {"--", CLexer::Operator}, {"->", CLexer::Operator},
    {"&&", CLexer::Operator}, {"||", CLexer::Operator}, {"<=", CLexer::Operator},
    {">=", CLexer::Operator}, {"!=", CLexer::Operator}, {",", CLexer::Operator},
    {".", CLexer::Operator}, {"&", CLexer::Operator}, {"!", CLexer::Operator},
    {"~", CLexer::Operator}, {"-", CLexer::Operator}, {"+", CLexer::Operator},
    {"*", CLexer::Operator}, {"%", CLexer::Operator},
    {"<", CLexer::Operator}, {">", CLexer::Operator}, {"^", CLexer::Operator},
    {"|", CLexer::Operator}, {"?", CLexer::Operator},
};

struct Keyword { const char *word; int kind; };
const Keyword cKeywords[] = {
    {"case", CLexer::Case}, {"do", CLexer::Do}, {"else", CLexer::Else}, {"enum", CLexer::Enum},
    {"for", CLexer::For}, {"if", CLexer::If}, {"struct", CLexer::Struct},
    {"switch", CLexer::Switch}, {"union", CLexer::Union}, {"while", CLexer::While},
};

int keywordKind(const QChar *begin, const QChar *end)
{
    const int length = int(end - begin);
    for (const Keyword &k : cKeywords) {
        if (int(std::strlen(k.word)) != length)
            continue;
        int i = 0;
        while (i < length && begin[i].unicode() == ushort(k.word[i]))
            ++i;
        if (i == length)
            return k.kind;
    }
    return CLexer::Identifier;
}

}  // namespace

Token CLexer::nextToken()
{
    for (;;) {
        clearMatch();
        if (current >= textEnd)
            return deliverEndOfText(EndOfText);
        tokenStart = current;
        int kind = 0;
        tokenEnd = matchToken(&kind);
        if (tokenEnd)
            return deliver(kind);
        ++current;  // a character that begins no token
    }
}

const QChar *CLexer::matchToken(int *kind) const
{
    const QChar *p = tokenStart;
    const ushort c = p->unicode();
    if (isBlank(c)) {
        *kind = Blanks;
        return matchBlanks(p);
    }
    if (c == '\n') {
        *kind = NewLine;
        return p + 1;
    }
    if (c == '/')
        return matchSlash(kind);
    if (c == '#') {
        *kind = Preprocessor;
        return matchPreprocessorLine();
    }
    if (c == 'L' && at(p + 1) == '\'') {
        if (const QChar *end = matchCharacterLiteral(p + 1)) {
            *kind = Literal;
            return end;
        }
    }
    if (isLetter(c))
        return matchWord(kind);
    if (c == '\'') {
        *kind = Literal;
        return matchCharacterLiteral(p);
    }
    if (c == '"') {
        *kind = Literal;
        return matchString(p);
    }
    if (isDigit(c) || (c == '.' && isDigit(at(p + 1)))) {
        *kind = Literal;
        return matchNumber(p);
    }
    return matchOperator(p, cOperators, int(sizeof cOperators / sizeof *cOperators), kind);
}

// "/*" up to the first "*/" after it (a "*" that is the last character of an
// unterminated comment is left out of it), "//" up to and including the line
// feed, or the operators "/=" and "/".
const QChar *CLexer::matchSlash(int *kind) const
{
    const QChar *p = tokenStart;
    if (at(p + 1) == '*') {
        *kind = Comment;
        const QChar *q = p + 2;
        while (!atStop(q)) {
            if (q->unicode() == '*' && !atStop(q + 1) && q[1].unicode() == '/')
                return q + 2;
            ++q;
        }
        return (q > p + 2 && q[-1].unicode() == '*') ? q - 1 : q;
    }
    if (at(p + 1) == '/') {
        *kind = Comment;
        const QChar *q = p + 2;
        while (!atStop(q)) {
            if (q->unicode() == '\n')
                return q + 1;
            ++q;
        }
        return q;
    }
    *kind = Operator;
    return at(p + 1) == '=' ? p + 2 : p + 1;
}

// "#" and everything up to the first line feed that no backslash joins to the
// next line.
const QChar *CLexer::matchPreprocessorLine() const
{
    const QChar *q = tokenStart + 1;
    while (!atStop(q)) {
        if (q->unicode() == '\n' && q[-1].unicode() != '\\')
            return q;
        ++q;
    }
    return q;
}

const QChar *CLexer::matchWord(int *kind) const
{
    const QChar *q = tokenStart + 1;
    while (q < textEnd && (isLetter(q->unicode()) || isDigit(q->unicode())))
        ++q;
    *kind = keywordKind(tokenStart, q);
    return q;
}
