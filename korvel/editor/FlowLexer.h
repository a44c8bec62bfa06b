#pragma once

#include "editor/Token.h"
#include "editor/TokenTextCache.h"

#include <QObject>

// The scanner frame shared by the C and the Ada scanner. The owner points
// textBegin/textEnd at its copy of the text and current at the restart
// position, then pulls tokens with nextToken(). Nothing but `current` carries
// over from one call to the next, so a scan may stop and restart anywhere.
//
// Each call delivers the longest token that starts at `current` (the earlier
// rule wins at equal length), skipping characters that begin no token. After
// the end-of-text token (kind 0) `current` stands one character beyond
// textEnd; the owner must set the range anew before asking again.
class FlowLexer : public QObject
{
public:
    // The language's kinds of blanks, line feeds and comments.
    FlowLexer(int blanksKind, int newLineKind, int commentKind)
        : blanksKind(blanksKind), newLineKind(newLineKind), commentKind(commentKind) {}

    const QChar *textBegin = nullptr;
    const QChar *current = nullptr;
    const QChar *textEnd = nullptr;

    // Convenience for owners: scans `text`, which must outlive the scan, from
    // the given index. The character after the text (QString's terminator)
    // makes the position one beyond the end a valid pointer.
    void setText(const QString &text, int restart);
    // Index of `current` within the text.
    int position() const { return int(current - textBegin); }

    Token nextToken();
    // How many characters after a token the highlighter reads with it when
    // it colours a line: a longer attempt may fail three characters on («1e+»
    // before a digit, «..» before a third dot, an apostrophe two before the
    // next one). Each token tells its own lookahead.
    static constexpr int readsAfterEnd = 3;
    // Whether the token that starts at `position` can change with the text
    // before it; a re-scan that reaches such a token scans it again.
    virtual bool readsBefore(int position) const
    {
        Q_UNUSED(position)
        return false;
    }
    // Builds the token of the current match and steps `current` over the
    // character it stands on (the match's last one, or textEnd).
    virtual Token makeToken(int kind);

    // Blanks, line feeds and comments: the tokens that an owner which
    // stores only the significant ones drops.
    bool isLayout(int kind) const { return kind == blanksKind || kind == newLineKind || kind == commentKind; }
    // When off, tokens come without their text, which an owner that reads
    // the scanned text itself never needs; on by default.
    bool tokenTexts = true;

    struct Operator { const char *text; int kind; };
    struct Keyword { const char *word; int kind; };

protected:
    const int blanksKind;
    const int newLineKind;
    const int commentKind;
    TokenTextCache texts;

    // Where the token being matched starts, and the end of the longest
    // complete match found for it.
    const QChar *tokenStart = nullptr;
    const QChar *tokenEnd = nullptr;
    // The furthest character looked at since the call began (textEnd when
    // the end of the text was looked for): every read of the rules goes
    // through at() or atStop(), so each token knows how far past its end its
    // decision reached, whatever the rules read.
    mutable const QChar *furthestSeen = nullptr;

    // The language's token rules: the end of the token starting at tokenStart
    // and its kind, or nullptr when no token begins there.
    virtual const QChar *matchToken(int *kind) const = 0;

    void clearMatch()
    {
        tokenStart = nullptr;
        tokenEnd = nullptr;
    }
    // Builds the token from tokenStart..tokenEnd and moves `current` just past
    // it; the end-of-text token leaves `current` one beyond textEnd.
    Token deliver(int kind);
    Token deliverEndOfText();

    // A character that ends comments, literals and preprocessor lines as the
    // end of the text does.
    bool atStop(const QChar *p) const
    {
        see(p);
        return p >= textEnd || p->unicode() == 0;
    }
    static bool isBlank(ushort c) { return c == ' ' || c == '\t' || c == 0x0B || c == 0x0C; }
    static bool isLetter(ushort c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
    static bool isDigit(ushort c) { return c >= '0' && c <= '9'; }
    // The character at p, 0 at or beyond the end of the text.
    ushort at(const QChar *p) const
    {
        see(p);
        return p < textEnd ? p->unicode() : 0;
    }
    void see(const QChar *p) const
    {
        if (p > furthestSeen)
            furthestSeen = p < textEnd ? p : textEnd;
    }

    // The tokens whose rules both languages share: blanks, a line feed, a
    // wide character literal (L'x'), a string or a number, given the
    // language's kind of literals. nullptr when p begins none of these.
    const QChar *matchCommonToken(const QChar *p, int literalKind, int *kind) const;

    // Matchers shared by both languages; each returns the end of the longest
    // complete match starting at p, or nullptr when there is none.
    const QChar *matchBlanks(const QChar *p) const;
    const QChar *matchNumber(const QChar *p) const;
    const QChar *matchString(const QChar *p) const;
    // p is on the apostrophe (after any "L").
    const QChar *matchCharacterLiteral(const QChar *p) const;
    // Operators of the given table (longest first); returns the end and sets kind.
    const QChar *matchOperator(const QChar *p, const Operator *table, int count, int *kind) const;
    // Everything from q up to and including the next line feed.
    const QChar *matchToLineEnd(const QChar *q) const;
    // The kind the table (of lower-case words) gives the word begin..end, in
    // exact case or, with `anyCase`, in any case; or `otherKind`.
    static int keywordKind(const QChar *begin, const QChar *end, const Keyword *table, int count, int otherKind,
                           bool anyCase = false);
};
