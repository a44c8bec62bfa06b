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
    if (const QChar *end = matchCommonToken(p, Literal, kind))
        return end;
    const ushort c = at(p);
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
// feed (or over it when a backslash joins the next line), or the operators
// "/=" and "/".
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
        return matchLineCommentEnd(p + 2);
    }
    *kind = Operator;
    return at(p + 1) == '=' ? p + 2 : p + 1;
}

// Everything up to and including the first line feed that no backslash
// joins to the next line: as a compiler joins such lines before it looks for
// comments, a line comment goes on over them.
const QChar *CLexer::matchLineCommentEnd(const QChar *q) const
{
    for (; !atStop(q); ++q) {
        if (q->unicode() == '\n' && q[-1].unicode() != '\\')
            return q + 1;
    }
    return q;
}

// "#" and everything up to the first line feed that no backslash joins to the
// next line and that no block comment opened on the line spans. Only the
// first branch of a conditional is read, as a compiler reads one branch (and
// as it must be when both branches open a function's body): "#else" and
// "#elif" run on over the other branches to the matching "#endif" line. "#if
// 0" runs on over its branch up to and including the matching "#else",
// "#elif" or "#endif" line. Everything that decides where such a line ends
// lies after its start, so a scan may still begin at any token.
const QChar *CLexer::matchPreprocessorLine() const
{
    const QChar *end = directiveLineEnd(tokenStart);
    const QStringView name = directiveName(tokenStart);
    if (name == QLatin1String("else") || name == QLatin1String("elif"))
        return skipBranches(end, false);
    if (name == QLatin1String("if") && isFalseCondition(tokenStart))
        return skipBranches(end, true);
    return end;
}

const QChar *CLexer::directiveLineEnd(const QChar *hash) const
{
    const QChar *q = hash + 1;
    while (!atStop(q)) {
        const ushort c = q->unicode();
        if (c == '\n' && q[-1].unicode() != '\\')
            return q;
        if (c == '/' && at(q + 1) == '*') {
            q += 2;
            while (!atStop(q) && !(q->unicode() == '*' && at(q + 1) == '/'))
                ++q;
            if (atStop(q))
                return q;
            q += 2;
            continue;
        }
        ++q;
    }
    return q;
}

// The word after "#" and any blanks.
QStringView CLexer::directiveName(const QChar *hash) const
{
    const QChar *q = hash + 1;
    while (isBlank(at(q)))
        ++q;
    const QChar *word = q;
    while (isLetter(at(q)))
        ++q;
    return QStringView(word, q - word);
}

// "#if 0", with nothing but blanks or a comment after the 0.
bool CLexer::isFalseCondition(const QChar *hash) const
{
    const QChar *q = hash + 1;
    while (isBlank(at(q)))
        ++q;
    q += 2;
    while (isBlank(at(q)))
        ++q;
    if (at(q) != '0')
        return false;
    ++q;
    while (isBlank(at(q)))
        ++q;
    return atStop(q) || q->unicode() == '\n' || (q->unicode() == '/' && (at(q + 1) == '*' || at(q + 1) == '/'));
}

// From the end of a directive line, the end of the skipped branches: before
// the matching "#endif" line, or, with `toNextBranch`, after the matching
// "#else", "#elif" or "#endif" line. Conditionals inside are skipped whole.
const QChar *CLexer::skipBranches(const QChar *from, bool toNextBranch) const
{
    int depth = 0;
    const QChar *q = from;
    while (!atStop(q)) {
        // q stands on a line feed: look at the next line's first word.
        const QChar *line = q + 1;
        const QChar *first = line;
        while (isBlank(at(first)))
            ++first;
        if (at(first) == '#') {
            const QStringView name = directiveName(first);
            const QChar *lineEnd = directiveLineEnd(first);
            if (name.startsWith(QLatin1String("if"))) {
                ++depth;
            } else if (name == QLatin1String("endif")) {
                if (depth == 0)
                    return toNextBranch ? lineEnd : q;
                --depth;
            } else if (depth == 0 && toNextBranch && (name == QLatin1String("else") || name == QLatin1String("elif"))) {
                return lineEnd;
            }
            q = lineEnd;
            continue;
        }
        ++q;
        while (!atStop(q) && q->unicode() != '\n')
            ++q;
    }
    return q;
}

const QChar *CLexer::matchWord(int *kind) const
{
    const QChar *q = tokenStart + 1;
    while (isLetter(at(q)) || isDigit(at(q)))
        ++q;
    *kind = keywordKind(tokenStart, q, cKeywords, int(sizeof cKeywords / sizeof *cKeywords), Identifier);
    return q;
}
