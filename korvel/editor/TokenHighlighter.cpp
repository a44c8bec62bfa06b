/*
 * Colours the lines of a text document from the tokens of a lexer. A line is scanned from its
 * origin, the place where the token that holds its start began, which is worked out from the state
 * of the line before. scanPieces fills a cache of coloured pieces and token spans from there,
 * lineColours cuts one line's ranges out of it, and highlightBlock leaves the state from which the
 * next line finds its own origin. Lines with the same origin, such as those inside a long comment,
 * share one scan until the document changes. followStates works out the same states for a run of
 * lines without colouring them.
 */
#include "editor/TokenHighlighter.h"

#include "editor/AdaLexer.h"
#include "editor/CLexer.h"

#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <climits>

namespace {

QTextCharFormat makeFormat(const QColor &colour, bool bold, bool italicOff = false)
{
    QTextCharFormat f;
    f.setForeground(QBrush(colour));
    if (bold)
        f.setFontWeight(QFont::Bold);
    // Setting italic to false stores the property in the format, which is not the same as leaving
    // it unset.
    if (italicOff)
        f.setFontItalic(false);
    return f;
}

bool isLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
}

// Q and at least one more letter, with nothing else in between: QString passes, while Q, Q_OBJECT
// and QVector3D do not.
bool isQClass(const QStringRef &word)
{
    if (word.size() < 2 || word.at(0) != QLatin1Char('Q'))
        return false;
    return std::all_of(word.begin() + 1, word.end(), [](QChar c) { return c != QLatin1Char('_') && isLetter(c); });
}

}  // namespace

// The document's text from one block on, lines joined by LF, read as a scan
// needs it; or a whole text at hand.
class TokenHighlighter::TextWindow
{
public:
    // The window begins with this one line; scan asks for more as its tokens need it.
    explicit TextWindow(const QTextBlock &first)
        : start(first.position())
        , next(first)
    {
        extend();
    }
    // The next block stays invalid here, so extend returns false at once and the text's end counts
    // as the document's end.
    explicit TextWindow(const QString &whole)
        : text(whole)
    {
    }

    QString text;
    int start = 0;  // the document position of the text's first character

    // Appends as many lines again as the window holds; false at the end of
    // the document.
    bool extend()
    {
        if (!next.isValid())
            return false;
        // The count is fixed before the loop adds to it, so the window grows to 1, 2, 4, 8 lines,
        // and a token over many lines is re-read only a few times.
        for (int count = qMax(1, lines); count > 0 && next.isValid(); --count, ++lines) {
            text += next.text();
            next = next.next();
            // The LF stands for the block separator, which takes one document position. This keeps
            // start plus an index in the text equal to a document position; the last block gets
            // none.
            if (next.isValid())
                text += QLatin1Char('\n');
        }
        return true;
    }

private:
    QTextBlock next;
    int lines = 0;
};

// The colour is the index into the table, so the entries must stay in the order of the Colour
// values.
const QTextCharFormat &TokenHighlighter::format(Colour colour)
{
    static const QTextCharFormat formats[] = {
        QTextCharFormat(),
        makeFormat(Qt::blue, false, true),   // call
        makeFormat(Qt::darkBlue, true),      // keyword
        makeFormat(Qt::darkCyan, true),      // RTOS word
        makeFormat(Qt::darkMagenta, true),   // Q-class
        makeFormat(Qt::darkGreen, false),    // string and character literals
        makeFormat(Qt::blue, true),          // preprocessor directive
        makeFormat(Qt::red, false),          // comment
        makeFormat(Qt::blue, true),          // colon line
    };
    return formats[colour];
}

TokenHighlighter::TokenHighlighter(QTextDocument *document, std::unique_ptr<FlowLexer> scanner, const Language &words)
    : QSyntaxHighlighter(document)
    , lexer(std::move(scanner))
    , language(words)
    , keywords(words.keywords.begin(), words.keywords.end())
    , rtosWords(words.rtosWords.begin(), words.rtosWords.end())
{
    // The code here takes a token's characters from the window by its start and end, never from
    // Token::text.
    lexer->tokenTexts = false;
    // The scan kept for the next lines is dropped at every change, before the
    // changed lines are coloured again.
    disconnect(document, SIGNAL(contentsChange(int, int, int)), this, SLOT(_q_reformatBlocks(int, int, int)));
    // Slots run in the order they were connected. The base class connected its own in its
    // constructor, so it is taken off above and put back below, behind this one.
    connect(document, &QTextDocument::contentsChange, this, [this] { cachedOrigin = -1; });
    connect(document, SIGNAL(contentsChange(int, int, int)), this, SLOT(_q_reformatBlocks(int, int, int)));
}

TokenHighlighter::~TokenHighlighter() = default;

// Undoes the state that highlightBlock sets. If the next line starts at 151 and a comment that
// began at 140 holds it, the state is 1 + 151 - 140 = 12 and the origin 151 - 11 = 140. A state of
// 0, or Qt's -1 for a block without one, gives 151. As the state is a distance, an edit further up
// that only moves the lines leaves it right.
int TokenHighlighter::origin(const QTextBlock &block, int state)
{
    return block.position() + block.length() - (state > 0 ? state - 1 : 0);
}

// A whole text starts at position 0, a window of blocks at the start of the block that holds the
// position. Callers must therefore subtract the window's start to get an index.
TokenHighlighter::TextWindow TokenHighlighter::textFrom(int position, const QString &wholeText) const
{
    const QString text = wholeText.isNull() && textSource ? textSource() : wholeText;
    // characterCount includes the separator after the last block. A text of another size does not
    // match the document's positions, so the blocks are read instead.
    if (text.isNull() || text.size() != document()->characterCount() - 1)
        return TextWindow(document()->findBlock(position));
    return TextWindow(text);
}

// Delivers the tokens from an index of the window on, layout included, until visit returns false
// or the text ends.
void TokenHighlighter::scan(TextWindow &window, int from, const std::function<bool(const Token &)> &visit)
{
    lexer->setText(window.text, from);
    for (;;) {
        const int restart = lexer->position();
        const Token token = lexer->nextToken();
        // A token that reaches the end of the window may go on after it.
        if ((token.kind == 0 || token.end + FlowLexer::readsAfterEnd >= window.text.size()) && window.extend()) {
            // Appending may move the string that the lexer points into, so the lexer is set up
            // again, at the start of the token it has to repeat. Once extend has nothing to add,
            // the token is taken as it stands.
            lexer->setText(window.text, restart);
            continue;
        }
        if (token.kind == 0 || !visit(token))
            return;
    }
}

// Tells visit the state of each line from first on, by the same rule as highlightBlock, until
// visit returns false. It sets no state itself; the line before first must already have the right
// one.
void TokenHighlighter::followStates(const QTextBlock &first, const std::function<bool(const QTextBlock &, int)> &visit,
                                    const QString &wholeText)
{
    if (!first.isValid())
        return;
    const QTextBlock before = first.previous();
    const int from = before.isValid() ? origin(before, before.userState()) : 0;
    TextWindow window = textFrom(from, wholeText);
    QTextBlock block = first;
    // Where the next line starts, found once per line (a lookup in the
    // document's tree).
    const auto nextLineStart = [](const QTextBlock &line) { return line.position() + line.length(); };
    int lineStart = nextLineStart(block);
    bool going = true;
    // Visits the blocks whose next line starts where the token starts or
    // before (and no earlier token holds it), or that the token holds.
    scan(window, from - window.start, [&](const Token &token) {
        const int start = window.start + token.start;
        const int end = window.start + token.end;
        // One token can settle several lines: a comment over five lines holds four line starts and
        // gives each a larger distance. A line start that the token does not reach waits for the
        // next token.
        while (going && block.next().isValid()) {
            if (lineStart <= start)
                going = visit(block, 0);
            else if (holdsLineStart(start, end, lineStart))
                going = visit(block, 1 + lineStart - start);
            else
                break;
            block = block.next();
            lineStart = nextLineStart(block);
        }
        // The last block has no next line whose start could be held, so the scan may end there;
        // the loop below gives that block state 0.
        return going && block.next().isValid();
    });
    // The lines after the last token start at boundaries.
    for (; going && block.isValid(); block = block.next())
        going = visit(block, 0);
}

void TokenHighlighter::highlightBlock(const QString &text)
{
    const QTextBlock block = currentBlock();
    const int nextStart = block.position() + text.size() + 1;
    const int from = lineOrigin(block);
    // The cache serves this line only if it was scanned from the same origin and reaches the start
    // of the next line. A scan from elsewhere may have begun inside a token.
    if (cachedOrigin != from || cachedEnd < nextStart)
        scanPieces(from, nextStart, uncolouredFrom(block));
    for (const ColourRange &range : lineColours(block))
        setFormat(range.start, range.length, format(range.colour));

    // The state: where the first token that holds the next line started.
    int state = 0;
    // Spans lie in text order, so a binary search can pass over the tokens that end too early to
    // hold the next line's start.
    auto span = std::lower_bound(cachedSpans.cbegin(), cachedSpans.cend(), nextStart - FlowLexer::readsAfterEnd,
                                 [](const Span &token, int position) { return token.end < position; });
    for (; block.next().isValid() && span != cachedSpans.cend() && span->start < nextStart; ++span) {
        if (holdsLineStart(span->start, span->end, nextStart)) {
            state = 1 + nextStart - span->start;
            break;
        }
    }
    // When the state differs from the one before, the base class goes on to highlight the next
    // line as well.
    setCurrentBlockState(state);
}

// Colours one line again. A line that is coloured to its end, or whose state is not known, goes
// through the base class and so through highlightBlock, which sets the state too. For a longer
// line with a known state, only the ranges in its layout are renewed and the state is left alone.
void TokenHighlighter::recolour(const QTextBlock &block, bool stateKnown)
{
    if (!stateKnown || block.length() - 1 <= colouredLength) {
        // The line's own characters are passed as added and none as removed. The slot is found by
        // name at run time, hence the warning if the call fails.
        if (!QMetaObject::invokeMethod(this, "_q_reformatBlocks", Qt::DirectConnection, Q_ARG(int, block.position()),
                                       Q_ARG(int, 0), Q_ARG(int, block.length() - 1)))
            qWarning("TokenHighlighter: QSyntaxHighlighter has no _q_reformatBlocks(int,int,int)");
        return;
    }
    const int from = lineOrigin(block);
    const int colouredEnd = uncolouredFrom(block);
    // The state is not needed here, so the scan may stop as soon as the coloured part is done.
    if (cachedOrigin != from || cachedEnd < colouredEnd)
        scanPieces(from, block.position() + block.length(), colouredEnd, StopPastColours);
    // As the highlighter gives them: neighbours of one colour make one range.
    QVector<QTextLayout::FormatRange> ranges;
    for (const ColourRange &range : lineColours(block)) {
        if (!ranges.isEmpty() && ranges.last().start + ranges.last().length == range.start
            && ranges.last().format == format(range.colour))
            ranges.last().length += range.length;
        else
            ranges.append({range.start, range.length, format(range.colour)});
    }
    // Equal ranges need no new layout or painting.
    if (ranges == block.layout()->formats())
        return;
    block.layout()->setFormats(ranges);
    // Setting the formats does not redraw the line; marking it dirty does.
    document()->markContentsDirty(block.position(), block.length());
}

int TokenHighlighter::lineOrigin(const QTextBlock &block)
{
    const QTextBlock before = block.previous();
    return before.isValid() ? origin(before, before.userState()) : 0;
}

// The position in the document from which a long line stays uncoloured. A line within
// colouredLength has none, and INT_MAX keeps every comparison with it on the coloured side.
int TokenHighlighter::uncolouredFrom(const QTextBlock &block)
{
    return block.length() - 1 > colouredLength ? block.position() + colouredLength : INT_MAX;
}

// Reads the cache only, so scanPieces must have covered the line's coloured part. The ranges count
// from the start of the line.
QVector<TokenHighlighter::ColourRange> TokenHighlighter::lineColours(const QTextBlock &block) const
{
    const int lineStart = block.position();
    const int length = block.length() - 1;
    const int lineEnd = lineStart + length;
    // The first piece that reaches into the line, and the one after the line.
    const auto byEnd = [](const Piece &piece, int position) { return piece.end <= position; };
    const auto first = std::lower_bound(cachedPieces.cbegin(), cachedPieces.cend(), lineStart, byEnd);
    auto last = first;
    while (last != cachedPieces.cend() && last->start < lineEnd)
        ++last;

    QVector<ColourRange> colours;
    const int colouredEnd = lineStart + qMin(length, colouredLength);
    // Behind colouredLength the pieces may be joined into a gap, so the last token of a longer
    // line cannot be judged.
    const bool colonLine = length <= colouredLength && isColonLine(first, last, lineEnd);
    // The whole line gets one range, and comments and strings are laid over it by the later ones.
    // recolour, which joins neighbouring ranges, does not meet such an overlap, as it gets here
    // only with lines too long to be colon lines.
    if (colonLine)
        colours.append({0, length, ColonLine});
    for (auto piece = first; piece != last && piece->start < colouredEnd; ++piece) {
        if (piece->colour == Plain || (colonLine && piece->colour != Comment && piece->colour != String))
            continue;
        // Cuts a piece to the line. A comment from 140 to 200 on a line from 151 to 171 gives
        // start 0 and length 20.
        const int start = qMax(piece->start, lineStart);
        colours.append({start - lineStart, qMin(piece->end, colouredEnd) - start, piece->colour});
    }
    return colours;
}

// A token also holds a line that starts shortly after its end, within the characters the lexer
// reads behind a token: a change there can alter the token, so the scan for that line has to begin
// with it.
bool TokenHighlighter::holdsLineStart(int start, int end, int lineStart)
{
    return start < lineStart && lineStart <= end + FlowLexer::readsAfterEnd;
}

// Fills the cache from origin up to the first token that ends at or after through, the start of
// the next line. With StopPastColours it ends earlier, at the first token other than blanks that
// starts at or after uncolouredFrom.
void TokenHighlighter::scanPieces(int origin, int through, int uncolouredFrom, PastColours pastColours)
{
    cachedPieces.clear();
    cachedSpans.clear();
    cachedOrigin = origin;
    cachedEnd = INT_MAX;  // unless the scan stops before the end of the text
    TextWindow window = textFrom(origin, QString());
    bool colouring = true;
    scan(window, origin - window.start, [&](const Token &token) {
        const Span span{window.start + token.start, window.start + token.end, token.kind};
        // The token that reaches through gets real pieces even behind the coloured part, as some
        // of it may lie on the next line.
        if (colouring || span.end >= through) {
            addPieces(window.text, window.start, token, cachedPieces);
            // Checked after the pieces are added, so the first token past the limit still gets its
            // own, and blanks do not count as that token. With the limit at 1000, a name from 995
            // to 1000 is thus still marked as a call by a parenthesis at 1000 or after a blank.
            colouring = span.start < uncolouredFrom || token.kind == language.blanksKind;
            if (!colouring && pastColours == StopPastColours) {
                cachedSpans.append(span);
                cachedEnd = span.end;
                return false;
            }
        } else if (cachedPieces.last().kind != gapKind) {
            // The uncoloured rest of a long line becomes one growing piece instead of one for each
            // token.
            cachedPieces.append({span.start, span.end, gapKind, Plain, false, false});
        } else {
            cachedPieces.last().end = span.end;
        }
        cachedSpans.append(span);
        if (span.end < through)
            return true;
        cachedEnd = span.end;
        return false;
    });
}

// Token positions are indexes into text; adding base turns them into document positions for the
// pieces.
void TokenHighlighter::addPieces(const QString &text, int base, const Token &token, QVector<Piece> &pieces)
{
    const QChar first = text.at(token.start);
    if (token.kind == language.preprocessorKind) {
        addPreprocessorPieces(text, base, token, pieces);
        return;
    }
    // Comments and literals are kept out because they too can start with a letter, as L"text" does
    // in C.
    if (token.kind != language.commentKind && token.kind != language.literalKind && isLetter(first)) {
        addWordPieces(text, base, token, pieces);
        return;
    }
    Colour colour = Plain;
    if (token.kind == language.commentKind)
        colour = Comment;
    else if (token.kind == language.literalKind && !first.isDigit() && first != QLatin1Char('.'))
        colour = String;
    // A blank with a tab or a line end in it does not count as spaces, so markCall will not look
    // for a name beyond it.
    const bool spaces = token.kind == language.blanksKind
        && std::all_of(text.begin() + token.start, text.begin() + token.end, [](QChar c) { return c == QLatin1Char(' '); });
    pieces.append({base + token.start, base + token.end, token.kind, colour, false, spaces});
    // markCall counts back from the end of the list, so the parenthesis must already be in it.
    if (token.kind == language.leftParenKind)
        markCall(pieces);
}

// The hash sign and what follows it up to a space, "<", a double quote, the
// end of the line or a comment is the directive; the rest is scanned as code
// within the line's token.
void TokenHighlighter::addPreprocessorPieces(const QString &text, int base, const Token &token, QVector<Piece> &pieces)
{
    int directiveEnd = token.start + 1;
    for (; directiveEnd < token.end; ++directiveEnd) {
        const QChar c = text.at(directiveEnd);
        if (c == QLatin1Char(' ') || c == QLatin1Char('<') || c == QLatin1Char('"') || c == QLatin1Char('\n'))
            break;
        if (c == QLatin1Char('/') && directiveEnd + 1 < token.end
            && (text.at(directiveEnd + 1) == QLatin1Char('*') || text.at(directiveEnd + 1) == QLatin1Char('/')))
            break;
    }
    pieces.append({base + token.start, base + directiveEnd, token.kind, Preprocessor, false, false});
    const QChar *current = lexer->current;
    const QChar *textEnd = lexer->textEnd;
    // The same lexer scans the rest of the line, with its end moved to the end of the token so
    // that it reports the end of the text there. textBegin stays, so inner tokens keep their
    // indexes into text.
    lexer->current = lexer->textBegin + directiveEnd;
    lexer->textEnd = lexer->textBegin + token.end;
    for (Token inner = lexer->nextToken(); inner.kind != 0; inner = lexer->nextToken())
        addPieces(text, base, inner, pieces);
    // scan goes on from the lexer's position after this token, so both pointers must be put back.
    lexer->current = current;
    lexer->textEnd = textEnd;
}

// An Ada name is coloured part by part: "X.all" ends in a reserved word.
void TokenHighlighter::addWordPieces(const QString &text, int base, const Token &token, QVector<Piece> &pieces) const
{
    int start = token.start;
    while (start < token.end) {
        int end = start;
        while (end < token.end && text.at(end) != QLatin1Char('.'))
            ++end;
        // "X.all" gives the pieces X, point and all. Only the parts between points count as words,
        // so in "A.B (" just B can become a call.
        if (end > start)
            pieces.append({base + start, base + end, token.kind, wordColour(text.midRef(start, end - start)), true, false});
        if (end < token.end)
            pieces.append({base + end, base + end + 1, token.kind, Plain, false, false});
        start = end + 1;
    }
}

// The first test that fits wins. The sets are compared with case, so "While" is plain.
TokenHighlighter::Colour TokenHighlighter::wordColour(const QStringRef &word) const
{
    if (isQClass(word))
        return QClass;
    const QString key = word.toString();
    if (rtosWords.contains(key))
        return RtosWord;
    if (keywords.contains(key))
        return Keyword;
    return Plain;
}

// Colours the name before a parenthesis just added. For "foo (" the list ends in foo, blank,
// parenthesis: the search starts at the blank, steps back over it to foo, and colours both. A name
// that already has a colour, such as the keyword in "if (", keeps it, and only the blank changes.
void TokenHighlighter::markCall(QVector<Piece> &pieces) const
{
    int word = pieces.size() - 2;
    if (word >= 0 && pieces.at(word).spaces)
        --word;
    if (word < 0 || !pieces.at(word).word)
        return;
    if (pieces.at(word).colour == Plain)
        pieces[word].colour = Call;
    if (word + 1 < pieces.size() - 1)
        pieces[word + 1].colour = Call;
}

// Looks back from the end of the line for the last piece that is not layout: "case 1:" is a colon
// line even with blanks behind the colon, "a ? b : c" is not. A line of layout alone is none
// either.
bool TokenHighlighter::isColonLine(QVector<Piece>::const_iterator first, QVector<Piece>::const_iterator last,
                                   int lineEnd) const
{
    while (last != first) {
        --last;
        if (last->start >= lineEnd || lexer->isLayout(last->kind))
            continue;
        return last->kind == language.colonKind;
    }
    return false;
}

// The braces fill Language by position: keywords, RTOS words, then the token kinds. The kinds must
// come from the same lexer class that is passed along, since they are compared with the kinds it
// delivers.
cHighlighter::cHighlighter(QTextDocument *document)
    : TokenHighlighter(document, std::make_unique<CLexer>(), {
          QStringList{"auto", "break", "case", "char", "const", "continue", "default", "do",
                      "double", "else", "enum", "extern", "float", "for", "goto", "if", "inline",
                      "__inline__", "int", "long", "register", "return", "short", "signed",
                      "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned",
                      "void", "volatile", "while"},
          QStringList{"L1_UINT8", "L1_UINT16", "L1_UINT32", "L1_UINT64", "L1_INT8", "L1_INT16",
                      "L1_INT32", "L1_INT64", "L1_Status", "L1_BYTE", "L1_BOOL", "RC_OK",
                      "RC_FAIL", "RC_TO", "L1_TaskArguments", "L1_ReturnCode", "L1_Time"},
          CLexer::Comment, CLexer::Literal, CLexer::Preprocessor, CLexer::Colon, CLexer::LeftParen,
          CLexer::Blanks})
{
}

// Ada has no preprocessor; its reserved words are coloured in lower case only.
adaHighlighter::adaHighlighter(QTextDocument *document)
    : TokenHighlighter(document, std::make_unique<AdaLexer>(), {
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
          AdaLexer::Comment, AdaLexer::Literal, -1, AdaLexer::Colon, AdaLexer::LeftParen,
          AdaLexer::Blanks})
{
}
