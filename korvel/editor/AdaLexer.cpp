#include "editor/AdaLexer.h"

namespace {

// Longest first: no entry is preceded by one of its own prefixes. Two minus
// signs begin a comment and are matched before this table.
const FlowLexer::Operator adaOperators[] = {
    {"...", AdaLexer::Ellipsis}, {">>=", AdaLexer::Operator}, {"<<=", AdaLexer::Operator},
    {"..", AdaLexer::DoubleDot}, {".", AdaLexer::Dot}, {";", AdaLexer::Semicolon},
    {":=", AdaLexer::Assignment}, {":>", AdaLexer::Operator}, {":", AdaLexer::Colon},
    {"(", AdaLexer::LeftParen}, {")", AdaLexer::RightParen}, {",", AdaLexer::Comma},
    {"=>", AdaLexer::Arrow}, {"==", AdaLexer::Operator}, {"[", AdaLexer::Operator},
    {"<:", AdaLexer::Operator}, {"]", AdaLexer::Operator}, {"+=", AdaLexer::Operator},
    {"-=", AdaLexer::Operator}, {"*=", AdaLexer::Operator}, {"/=", AdaLexer::Operator},
    {"%=", AdaLexer::Operator}, {"&=", AdaLexer::Operator}, {"^=", AdaLexer::Operator},
    {"|=", AdaLexer::Operator}, {">>", AdaLexer::Operator}, {"<<", AdaLexer::Operator},
    {"++", AdaLexer::Operator}, {"->", AdaLexer::Operator}, {"&&", AdaLexer::Operator},
    {"||", AdaLexer::Operator}, {"<=", AdaLexer::Operator}, {">=", AdaLexer::Operator},
    {"!=", AdaLexer::Operator}, {"&", AdaLexer::Operator}, {"!", AdaLexer::Operator},
    {"~", AdaLexer::Operator}, {"-", AdaLexer::Operator}, {"+", AdaLexer::Operator},
    {"*", AdaLexer::Operator}, {"/", AdaLexer::Operator}, {"%", AdaLexer::Operator},
    {"<", AdaLexer::Operator}, {">", AdaLexer::Operator}, {"^", AdaLexer::Operator},
    {"|", AdaLexer::Operator}, {"?", AdaLexer::Operator},
};

const FlowLexer::Keyword adaReservedWords[] = {
    {"abort", AdaLexer::Reserved}, {"abs", AdaLexer::Reserved}, {"abstract", AdaLexer::Abstract},
    {"accept", AdaLexer::Accept}, {"access", AdaLexer::Reserved}, {"aliased", AdaLexer::Reserved},
    {"all", AdaLexer::Reserved}, {"and", AdaLexer::And}, {"array", AdaLexer::Array},
    {"at", AdaLexer::Reserved}, {"begin", AdaLexer::Begin}, {"body", AdaLexer::Body},
    {"case", AdaLexer::Case}, {"constant", AdaLexer::Reserved}, {"declare", AdaLexer::Declare},
    {"delay", AdaLexer::Reserved}, {"delta", AdaLexer::Reserved}, {"digits", AdaLexer::Reserved},
    {"do", AdaLexer::Do}, {"else", AdaLexer::Else}, {"elsif", AdaLexer::Elsif},
    {"end", AdaLexer::End}, {"entry", AdaLexer::Entry}, {"exception", AdaLexer::Exception},
    {"exit", AdaLexer::Reserved}, {"for", AdaLexer::For}, {"function", AdaLexer::Function},
    {"generic", AdaLexer::Generic}, {"goto", AdaLexer::Goto}, {"if", AdaLexer::If},
    {"in", AdaLexer::In}, {"interface", AdaLexer::Reserved}, {"is", AdaLexer::Is},
    {"limited", AdaLexer::Reserved}, {"loop", AdaLexer::Loop}, {"mod", AdaLexer::Reserved},
    {"new", AdaLexer::New}, {"not", AdaLexer::Reserved}, {"null", AdaLexer::Null},
    {"of", AdaLexer::Of}, {"or", AdaLexer::Or}, {"others", AdaLexer::Others},
    {"out", AdaLexer::Out}, {"overriding", AdaLexer::Overriding}, {"package", AdaLexer::Package},
    {"pragma", AdaLexer::Reserved}, {"private", AdaLexer::Private}, {"procedure", AdaLexer::Procedure},
    {"protected", AdaLexer::Protected}, {"raise", AdaLexer::Reserved}, {"range", AdaLexer::Range},
    {"record", AdaLexer::Record}, {"rem", AdaLexer::Reserved}, {"renames", AdaLexer::Renames},
    {"requeue", AdaLexer::Reserved}, {"return", AdaLexer::Return}, {"reverse", AdaLexer::Reverse},
    {"select", AdaLexer::Select}, {"separate", AdaLexer::Separate}, {"some", AdaLexer::Reserved},
    {"subtype", AdaLexer::Subtype}, {"synchronized", AdaLexer::Reserved}, {"tagged", AdaLexer::Reserved},
    {"task", AdaLexer::Task}, {"terminate", AdaLexer::Reserved}, {"then", AdaLexer::Then},
    {"type", AdaLexer::Type}, {"until", AdaLexer::Reserved}, {"use", AdaLexer::Use},
    {"when", AdaLexer::When}, {"while", AdaLexer::While}, {"with", AdaLexer::With},
    {"xor", AdaLexer::Reserved},
};

}  // namespace

const QChar *AdaLexer::matchToken(int *kind) const
{
    const QChar *p = tokenStart;
    const ushort c = at(p);
    if (c == '"') {
        *kind = Literal;
        return matchAdaString(p);
    }
    if (c == '\'') {
        // After a name or a closing parenthesis an apostrophe marks an
        // attribute or a qualified expression (X'Length, T'('a')); elsewhere
        // it opens a character literal of exactly one character.
        const bool afterName = p > textBegin && (isLetter(p[-1].unicode()) || isDigit(p[-1].unicode())
                                                 || p[-1].unicode() == ')');
        if (!afterName && !atStop(p + 1) && p[1].unicode() != '\n' && at(p + 2) == '\'') {
            *kind = Literal;
            return p + 3;
        }
        *kind = Operator;
        return p + 1;
    }
    if (isLetter(c))
        return matchWord(kind);
    if (c == '-' && at(p + 1) == '-') {
        *kind = Comment;
        return matchComment();
    }
    if (const QChar *end = matchCommonToken(p, Literal, kind))
        return end;
    return matchOperator(p, adaOperators, int(sizeof adaOperators / sizeof *adaOperators), kind);
}

bool AdaLexer::readsBefore(int position) const
{
    return textBegin + position < textEnd && textBegin[position].unicode() == '\'';
}

// A double quote, any characters and the next double quote that is not
// doubled: "a""b" is one literal. The end of the line, of the text or a NUL
// ends an unterminated literal.
const QChar *AdaLexer::matchAdaString(const QChar *p) const
{
    const QChar *q = p + 1;
    while (!atStop(q)) {
        const ushort c = q->unicode();
        if (c == '\n')
            return q;
        if (c == '"') {
            if (at(q + 1) != '"')
                return q + 1;
            ++q;
        }
        ++q;
    }
    return q;
}

// "--" and everything up to and including the next line feed.
const QChar *AdaLexer::matchComment() const
{
    return matchToLineEnd(tokenStart + 2);
}

// A letter or underscore, then letters, digits, underscores and dots: a
// qualified name is one identifier. A whole word is a reserved word in any
// case, as Ada's reserved words are («Begin», «END»).
const QChar *AdaLexer::matchWord(int *kind) const
{
    const QChar *q = tokenStart + 1;
    for (ushort c = at(q); isLetter(c) || isDigit(c) || c == '.'; c = at(q))
        ++q;
    *kind = keywordKind(tokenStart, q, adaReservedWords, int(sizeof adaReservedWords / sizeof *adaReservedWords),
                        Identifier, true);
    return q;
}
