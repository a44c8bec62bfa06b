#pragma once

#include "editor/FlowLexer.h"

#include <QSet>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QVector>

#include <climits>
#include <functional>
#include <memory>

// What the C and the Ada highlighter share: the colours come from the
// language's own scanner, so that a line is coloured as the parser reads it.
// Comments are red and string and character literals dark green, whole; a
// preprocessor line has its directive in bold blue and the rest coloured as
// code; words are keywords, RTOS words or Q-classes by their text, and calls
// when an opening parenthesis follows them (after spaces only). A line whose
// last token other than blanks and comments is a colon is bold blue but for
// its comments and literals.
//
// A token may run over several lines (a block comment, a string, a
// preprocessor line joined by backslashes, a skipped branch of a
// conditional). A block's state says where the next line starts: 0 at a
// token boundary that no token before depends on, otherwise 1 + the distance
// back from the next line's start to the start of the first token that holds
// it (holdsLineStart), from which that line is scanned.
class TokenHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    struct Language {
        QStringList keywords;
        QStringList rtosWords;
        int commentKind;
        int literalKind;
        int preprocessorKind;  // -1 when the language has none
        int colonKind;
        int leftParenKind;
        int blanksKind;
    };

    // The colours a token's characters get.
    enum Colour { Plain, Call, Keyword, RtosWord, QClass, String, Preprocessor, Comment, ColonLine };
    static const QTextCharFormat &format(Colour colour);
    // How much of a line is coloured: the text layout splits a line at every
    // change of colour and lays each part out on its own, which for a line
    // of minified or generated code would cost seconds at every change.
    static constexpr int colouredLength = 10000;

    ~TokenHighlighter() override;

    // Calls visit(block, state) for each block from `first` on, in order,
    // with the state it ends in, until visit returns false or the document
    // ends; the block before `first` must hold its state. The document's
    // whole text with lines joined by LF may be given to save reading it.
    void followStates(const QTextBlock &first, const std::function<bool(const QTextBlock &, int)> &visit,
                      const QString &wholeText = QString());
    // Gives the document's whole text with lines joined by LF when its owner
    // has it at hand and in step with the document, else a null string; the
    // scans read it instead of the lines.
    void setTextSource(std::function<QString()> source) { textSource = std::move(source); }
    // Where the token that the next line starts in began, for a block that
    // ends in `state`; the next line's start when it starts at a boundary.
    static int origin(const QTextBlock &block, int state);
    // Colours the line again. When the state the block holds is known to be
    // its end state, a line longer than the coloured length is scanned only
    // as far as it is coloured and its colours go to its layout at once: the
    // highlighter would go over each of its characters.
    void recolour(const QTextBlock &block, bool stateKnown);

protected:
    TokenHighlighter(QTextDocument *document, std::unique_ptr<FlowLexer> lexer, const Language &language);
    void highlightBlock(const QString &text) override;

private:
    // A stretch of a token that has one colour, in document positions.
    struct Piece {
        int start;
        int end;
        int kind;
        Colour colour;
        bool word;    // a name or a reserved word (an Ada name's part)
        bool spaces;  // blanks that are spaces only
    };
    // The kind of the piece that stands for the tokens of a long line past
    // its coloured part.
    static constexpr int gapKind = -1;
    class TextWindow;

    std::unique_ptr<FlowLexer> lexer;
    std::function<QString()> textSource;
    Language language;
    QSet<QString> keywords;
    QSet<QString> rtosWords;
    // The pieces and tokens of the last scan, from `cachedOrigin` to
    // `cachedEnd` (INT_MAX: to the end of the text), until the text changes:
    // the lines inside one long token are coloured from one scan of it.
    QVector<Piece> cachedPieces;
    struct Span {
        int start;
        int end;
        int kind;
    };
    QVector<Span> cachedSpans;  // the tokens' own
    int cachedOrigin = -1;
    int cachedEnd = -1;

    // The text from the block that holds `position` on: the whole text when it
    // is at hand, else the lines as a scan needs them.
    TextWindow textFrom(int position, const QString &wholeText) const;
    // Calls visit for each token from the window's index `from` on, until it
    // returns false or the text ends; the window grows as the tokens need.
    void scan(TextWindow &window, int from, const std::function<bool(const Token &)> &visit);
    // A stretch of a line's characters that has one colour.
    struct ColourRange {
        int start;
        int length;
        Colour colour;
    };
    enum PastColours { ScanPastColours, StopPastColours };

    // The pieces of the tokens from `origin` (a token boundary) up to and
    // including the token that holds `through`. Past `uncolouredFrom`, the
    // end of a long line's coloured part, the tokens that end before
    // `through` are only scanned, or not at all with StopPastColours: they
    // share one plain piece, after the first token there other than blanks,
    // which may still make a word before it a call.
    void scanPieces(int origin, int through, int uncolouredFrom, PastColours pastColours = ScanPastColours);
    // Where the scan of a line starts: the start of the token that holds it.
    static int lineOrigin(const QTextBlock &block);
    // Where a long line's coloured part ends; INT_MAX for other lines.
    static int uncolouredFrom(const QTextBlock &block);
    // The colours of a line from the pieces scanned, in the order they apply.
    QVector<ColourRange> lineColours(const QTextBlock &block) const;
    void addPieces(const QString &text, int base, const Token &token, QVector<Piece> &pieces);
    void addPreprocessorPieces(const QString &text, int base, const Token &token, QVector<Piece> &pieces);
    void addWordPieces(const QString &text, int base, const Token &token, QVector<Piece> &pieces) const;
    Colour wordColour(const QStringRef &word) const;
    // A word followed, after spaces only, by an opening parenthesis at the
    // end of the pieces is a call; so are the spaces.
    void markCall(QVector<Piece> &pieces) const;
    // Whether the token from `start` to `end` holds the line that starts at
    // `lineStart`: whether a change of that line may change the token. The
    // scanner decides a token by its own characters and the few after it;
    // a preprocessor line that skips a branch reads the line after its end.
    static bool holdsLineStart(int start, int end, int lineStart);
    // Whether the last piece of a line (from `first` to before `last`) other
    // than blanks, line feeds and comments is a colon.
    bool isColonLine(QVector<Piece>::const_iterator first, QVector<Piece>::const_iterator last, int lineEnd) const;
};

class cHighlighter : public TokenHighlighter
{
    Q_OBJECT
public:
    explicit cHighlighter(QTextDocument *document);
};

class adaHighlighter : public TokenHighlighter
{
    Q_OBJECT
public:
    explicit adaHighlighter(QTextDocument *document);
};
