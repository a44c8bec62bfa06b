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
    {"abort", AdaLexer::Reserved}, {"abs", AdaLexer::Reserved}, {"abstract", AdaLexer::Reserved},
    {"accept", AdaLexer::Reserved}, {"access", AdaLexer::Reserved}, {"aliased", AdaLexer::Reserved},
    {"all", AdaLexer::Reserved}, {"and", AdaLexer::Reserved}, {"array", AdaLexer::Array},
    {"at", AdaLexer::Reserved}, {"begin", AdaLexer::Begin}, {"body", AdaLexer::Body},
    {"case", AdaLexer::Case}, {"constant", AdaLexer::Reserved}, {"declare", AdaLexer::Declare},
    {"delay", AdaLexer::Reserved}, {"delta", AdaLexer::Reserved}, {"digits", AdaLexer::Reserved},
    {"do", AdaLexer::Reserved}, {"else", AdaLexer::Else}, {"elsif", AdaLexer::Elsif},
    {"end", AdaLexer::End}, {"entry", AdaLexer::Reserved}, {"exception", AdaLexer::Exception},
    {"exit", AdaLexer::Reserved}, {"for", AdaLexer::For}, {"function", AdaLexer::Function},
    {"generic", AdaLexer::Reserved}, {"goto", AdaLexer::Goto}, {"if", AdaLexer::If},
    {"in", AdaLexer::In}, {"interface", AdaLexer::Reserved}, {"is", AdaLexer::Is},
    {"limited", AdaLexer::Reserved}, {"loop", AdaLexer::Loop}, {"mod", AdaLexer::Reserved},
    {"new", AdaLexer::Reserved}, {"not", AdaLexer::Reserved}, {"null", AdaLexer::Null},
    {"of", AdaLexer::Of}, {"or", AdaLexer::Reserved}, {"others", AdaLexer::Others},
    {"out", AdaLexer::Out}, {"overriding", AdaLexer::Reserved}, {"package", AdaLexer::Package},
    {"pragma", AdaLexer::Reserved}, {"private", AdaLexer::Reserved}, {"procedure", AdaLexer::Procedure},
    {"protected", AdaLexer::Reserved}, {"raise", AdaLexer::Reserved}, {"range", AdaLexer::Range},
    {"record", AdaLexer::Reserved}, {"rem", AdaLexer::Reserved}, {"renames", AdaLexer::Reserved},
    {"requeue", AdaLexer::Reserved}, {"return", AdaLexer::Return}, {"reverse", AdaLexer::Reverse},
    {"select", AdaLexer::Reserved}, {"separate", AdaLexer::Reserved}, {"some", AdaLexer::Reserved},
    {"subtype", AdaLexer::Reserved}, {"synchronized", AdaLexer::Reserved}, {"tagged", AdaLexer::Reserved},
    {"task", AdaLexer::Reserved}, {"terminate", AdaLexer::Reserved}, {"then", AdaLexer::Then},
    {"type", AdaLexer::Reserved}, {"until", AdaLexer::Reserved}, {"use", AdaLexer::Use},
    {"when", AdaLexer::When}, {"while", AdaLexer::While}, {"with", AdaLexer::With},
    {"xor", AdaLexer::Reserved},
};

}  // namespace

const QChar *AdaLexer::matchToken(int *kind) const
{
    const QChar *p = tokenStart;
    if (const QChar *end = matchCommonToken(p, Blanks, NewLine, Literal, kind))
        return end;
    const ushort c = p->unicode();
    if (c == '-' && at(p + 1) == '-') {
        *kind = Comment;
        return matchComment();
    }
    if (isLetter(c))
        return matchWord(kind);
    if (c == '\'') {
        // An apostrophe that begins no literal is a token of its own.
        const QChar *end = matchCharacterLiteral(p);
        *kind = end ? Literal : Operator;
        return end ? end : p + 1;
    }
    return matchOperator(p, adaOperators, int(sizeof adaOperators / sizeof *adaOperators), kind);
}

// "--" and everything up to and including the next line feed.
const QChar *AdaLexer::matchComment() const
{
    return matchToLineEnd(tokenStart + 2);
}

// A letter or underscore, then letters, digits, underscores and dots: a
// qualified name is one identifier. Only a whole word in exact lower case is
// a reserved word.
const QChar *AdaLexer::matchWord(int *kind) const
{
    const QChar *q = tokenStart + 1;
    while (q < textEnd && (isLetter(q->unicode()) || isDigit(q->unicode()) || q->unicode() == '.'))
        ++q;
    *kind = keywordKind(tokenStart, q, adaReservedWords, int(sizeof adaReservedWords / sizeof *adaReservedWords),
                        Identifier);
    return q;
}
