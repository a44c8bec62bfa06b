/*
 * Colours source text one line at a time for two languages that differ only in their word lists
 * and line comment pattern. The base constructor turns those into an ordered list of expressions
 * with formats. For each line, highlightBlock applies that list, then the colon test, then the
 * block comments, each pass overwriting the characters it touches. The block state carries an open
 * comment from one line to the next, so lines depend on those above them.
 */
#include "editor/RuleHighlighter.h"

namespace {

QTextCharFormat makeFormat(const QColor &colour, bool bold, bool italicOff = false)
{
    QTextCharFormat f;
    f.setForeground(QBrush(colour));
    if (bold)
        f.setFontWeight(QFont::Bold);
    if (italicOff)
        f.setFontItalic(false);
    return f;
}

}  // namespace

// The order of the addRule calls is the precedence, lowest first. In "if (x)" the call rule
// colours "if " and the keyword rule then takes over the two letters; the line comment comes last,
// so that words and strings inside it lose their own colours.
RuleHighlighter::RuleHighlighter(QTextDocument *document, const Language &language)
    : QSyntaxHighlighter(document)
{
    const QTextCharFormat call = makeFormat(Qt::blue, false, true);
    const QTextCharFormat keyword = makeFormat(Qt::darkBlue, true);
    const QTextCharFormat rtosWord = makeFormat(Qt::darkCyan, true);
    const QTextCharFormat qClass = makeFormat(Qt::darkMagenta, true);
    const QTextCharFormat string = makeFormat(Qt::darkGreen, false);
    const QTextCharFormat preprocessor = makeFormat(Qt::blue, true);
    const QTextCharFormat lineComment = makeFormat(Qt::red, false);
    colonLineFormat = makeFormat(Qt::blue, true);
    multiLineCommentFormat = makeFormat(Qt::red, false);

    addRule(QStringLiteral("\\b[A-Za-z0-9_]+( )*(?=\\()"), call);
    // The words go into the expression unescaped, so they must hold no characters special to
    // QRegExp.
    for (const QString &word : language.keywords)
        addRule(QStringLiteral("\\b") + word + QStringLiteral("\\b"), keyword);
    for (const QString &word : language.rtosWords)
        addRule(QStringLiteral("\\b") + word + QStringLiteral("\\b"), rtosWord);
    addRule(QStringLiteral("\\bQ[A-Za-z]+\\b"), qClass);
    addRule(QStringLiteral("\".*\""), string);
    // Stops before a space, a quote or "<", so "#include <x>" is coloured for its first eight
    // characters only.
    addRule(QStringLiteral("#[^ <\"]*"), preprocessor);
    addRule(language.lineCommentPattern, lineComment);
}

void RuleHighlighter::addRule(const QString &pattern, const QTextCharFormat &format)
{
    rules.append({QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp), format});
}

void RuleHighlighter::highlightBlock(const QString &text)
{
    for (const HighlightRule &rule : qAsConst(rules)) {
        int start = rule.pattern.indexIn(text, 0);
        while (start >= 0) {
            const int length = rule.pattern.matchedLength();
            setFormat(start, length, rule.format);
            // Resumes just after the match. A pattern must therefore take at least one character,
            // as an empty match would be found at the same place without end.
            start = rule.pattern.indexIn(text, start + length);
        }
    }
    formatColonLine(text);
    formatBlockComments(text);
}

void RuleHighlighter::formatColonLine(const QString &text)
{
    // With "default:" and two trailing spaces, last moves from 9 back to 7, the colon, and all ten
    // characters are formatted. An empty or blank line ends at -1 and is left alone.
    int last = text.size() - 1;
    while (last >= 0 && text.at(last).isSpace())
        --last;
    if (last >= 0 && text.at(last) == QLatin1Char(':'))
        setFormat(0, text.size(), colonLineFormat);
}

void RuleHighlighter::formatBlockComments(const QString &text)
{
    // The first line has a previous state of -1, which counts as outside a comment.
    const bool endsInside = forEachBlockComment(QStringRef(&text), previousBlockState() == 1, [this](int start, int length) {
        setFormat(start, length, multiLineCommentFormat);
    });
    // Set on every line, 0 included: a changed state is what makes QSyntaxHighlighter go on to the
    // next line.
    setCurrentBlockState(endsInside ? 1 : 0);
}

int RuleHighlighter::endState(const QStringRef &text, int previousState)
{
    return forEachBlockComment(text, previousState == 1, [](int, int) {}) ? 1 : 0;
}

cHighlighter::cHighlighter(QTextDocument *document)
    : RuleHighlighter(document, {
          QStringList{"auto", "break", "case", "char", "const", "continue", "default", "do",
                      "double", "else", "enum", "extern", "float", "for", "goto", "if", "inline",
                      "__inline__", "int", "long", "register", "return", "short", "signed",
                      "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned",
                      "void", "volatile", "while"},
          QStringList{"L1_UINT8", "L1_UINT16", "L1_UINT32", "L1_UINT64", "L1_INT8", "L1_INT16",
                      "L1_INT32", "L1_INT64", "L1_Status", "L1_BYTE", "L1_BOOL", "RC_OK",
                      "RC_FAIL", "RC_TO", "L1_TaskArguments", "L1_ReturnCode", "L1_Time"},
          QStringLiteral("//[^\\n]*")})
{
}

// Short words such as "in" rely on the word boundaries added by the base constructor, which keep
// them from matching within "begin".
adaHighlighter::adaHighlighter(QTextDocument *document)
    : RuleHighlighter(document, {
          QStringList{"abort", "abs", "abstract", "accept", "access", "aliased", "all", "and",
                      "array", "at", "begin", "body", "case", "constant", "declare", "delay",
                      "delta", "digits", "do", "else", "elsif", "end", "entry", "exception",
                      "exit", "for", "function", "generic", "goto", "if", "in", "interface",
                      "is", "limited", "loop", "mod", "new", "not", "null", "of", "or",
                      "others", "out", "overriding", "package", "pragma", "private",
                      "procedure", "protected", "raise", "range", "record", "rem", "renames",
                      "requeue", "return", "reverse", "select", "separate", "some", "subtype",
                      "synchronized", "tagged", "task", "terminate", "then", "type", "until",
                      "use", "when", "while", "with", "xor"},
          QStringList{"L1_UINT8", "L1_UINT16", "L1_UINT32", "L1_INT8", "L1_INT16", "L1_INT32",
                      "L1_Status", "L1_BYTE", "L1_BOOL", "RC_OK", "RC_FAIL", "RC_TO",
                      "L1_TaskArguments", "L1_Time"},
          QStringLiteral("--[^\\n]*")})
{
}
