#include "editor/CLexer.h"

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

const FlowLexer::Keyword cKeywords[] = {
    {"case", CLexer::Case}, {"do", CLexer::Do}, {"else", CLexer::Else}, {"enum", CLexer::Enum},
    {"for", CLexer::For}, {"if", CLexer::If}, {"struct", CLexer::Struct},
    {"switch", CLexer::Switch}, {"union", CLexer::Union}, {"while", CLexer::While},
};

}  // namespace

const QChar *CLexer::matchToken(int *kind) const
{
    const QChar *p = tokenStart;
    if (const QChar *end = matchCommonToken(p, Blanks, NewLine, Literal, kind))
        return end;
    const ushort c = p->unicode();
    if (c == '/')
        return matchSlash(kind);
    if (c == '#') {
        *kind = Preprocessor;
        return matchPreprocessorLine();
    }
    if (isLetter(c))
        return matchWord(kind);
    if (c == '\'') {
        *kind = Literal;
        return matchCharacterLiteral(p);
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
        return matchToLineEnd(p + 2);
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
    *kind = keywordKind(tokenStart, q, cKeywords, int(sizeof cKeywords / sizeof *cKeywords), Identifier);
    return q;
}
