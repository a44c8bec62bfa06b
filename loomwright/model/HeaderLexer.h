#pragma once

#include "model/ByteBlocks.h"
#include "model/HeaderPunctuator.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace headerLexing {

enum CharClass : unsigned char { Blank, LineFeed, IdentifierStart, Digit, Quote, Slash, Punctuation };

// What a character is in a run of punctuators: the punctuator it is alone, or the
// end of the run.
const unsigned char endOfRun = 0xFF;

// A character with the character after it, where the first may begin a token of two:
// the first one's token when the two are a digraph, and whether they are one
// (digraph), "<<", whose second '<' begins no digraph (doubled), or '.' and a digit,
// which begin a number (numberStart).
const unsigned char digraph = 0x10;
const unsigned char doubled = 0x20;
const unsigned char numberStart = 0x40;

struct Tables
{
    std::array<CharClass, 256> classes{};
    std::array<bool, 256> identifierChars{};
    std::array<unsigned char, 256> runTokens{};
    // For '<', '%', ':' and '.', their row of `pairs`; 0 (a row of no pairs) for the rest.
    std::array<unsigned char, 256> pairRows{};
    std::array<std::array<unsigned char, 256>, 5> pairs{};
};

constexpr unsigned char byteOf(Punctuator punctuator)
{
    return static_cast<unsigned char>(punctuator);
}

constexpr Punctuator punctuatorOf(char c)
{
    switch (c) {
    case '{':
        return Punctuator::OpenBrace;
    case '}':
        return Punctuator::CloseBrace;
    case '(':
        return Punctuator::OpenParen;
    case ')':
        return Punctuator::CloseParen;
    case ';':
        return Punctuator::Semicolon;
    case ',':
        return Punctuator::Comma;
    case '=':
        return Punctuator::Equals;
    case '[':
        return Punctuator::OpenBracket;
    case '*':
        return Punctuator::Star;
    case '#':
        return Punctuator::Hash;
    default:
        return Punctuator::Other;
    }
}

// Blanks are those of gcc: NUL counts as one too.
constexpr Tables makeTables()
{
    Tables t{};
    for (int c = 0; c < 256; ++c) {
        CharClass cls = Punctuation;
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r' || c == '\0')
            cls = Blank;
        else if (c == '\n')
            cls = LineFeed;
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80)
            cls = IdentifierStart;
        else if (c >= '0' && c <= '9')
            cls = Digit;
        else if (c == '"' || c == '\'')
            cls = Quote;
        else if (c == '/')
            cls = Slash;
        t.classes[c] = cls;
        t.identifierChars[c] = cls == IdentifierStart || cls == Digit;
        t.runTokens[c] = cls == Punctuation ? byteOf(punctuatorOf(static_cast<char>(c))) : endOfRun;
    }
    t.pairRows['<'] = 1;
    t.pairRows['%'] = 2;
    t.pairRows[':'] = 3;
    t.pairRows['.'] = 4;
    t.pairs[1]['%'] = digraph | byteOf(Punctuator::OpenBrace);
    t.pairs[1][':'] = digraph | byteOf(Punctuator::OpenBracket);
    t.pairs[1]['<'] = doubled | byteOf(Punctuator::Other);
    t.pairs[2][':'] = digraph | byteOf(Punctuator::Hash);
    t.pairs[2]['>'] = digraph | byteOf(Punctuator::CloseBrace);
    t.pairs[3]['>'] = digraph | byteOf(Punctuator::Other);
    for (int c = '0'; c <= '9'; ++c)
        t.pairs[4][c] = numberStart;
    return t;
}

inline constexpr Tables tables = makeTables();

inline CharClass classOf(char c)
{
    return tables.classes[static_cast<unsigned char>(c)];
}

inline bool isIdentifierChar(char c)
{
    return tables.identifierChars[static_cast<unsigned char>(c)];
}

// The lanes of a block that hold no identifier character.
inline byteBlocks::Lanes notIdentifierChars(byteBlocks::Block b)
{
    using namespace byteBlocks;
    return ~(between(b | 0x20, 'a', 'z') | between(b, '0', '9') | is(b, '_') | is(b, '$') | (b >= 0x80));
}

// The end of the identifier characters from `p` on: a block of sixteen bytes tells
// where most names end at once, without a branch per character; a name cut by the
// block goes on in blocks, and near the end of the piece a byte at a time.
[[gnu::always_inline]] inline const char* skipIdentifierChars(const char* p, const char* end)
{
    using namespace byteBlocks;
    if (end - p < 16) {
        while (p < end && isIdentifierChar(*p))
            ++p;
        return p;
    }
    Block block;
    std::memcpy(&block, p, sizeof block);
    const std::size_t first = firstSet(notIdentifierChars(block));
    if (first < 16)
        return p + first;
    return findFirst(p + 16, end, [](Block b) { return notIdentifierChars(b); }, ' ');
}

// The end of the blanks from `p` on.
inline const char* skipBlanks(const char* p, const char* end)
{
    using namespace byteBlocks;
    return findFirst(
        p, end,
        [](Block b) {
            return ~(is(b, ' ') | is(b, '\t') | is(b, '\f') | is(b, '\v') | is(b, '\r') | is(b, '\0'));
        },
        '\n');
}

// The next character from `p` on that may end a line whose tokens are skipped: its
// line feed, or a comment or a literal, which may hide it.
inline const char* skipToLineStop(const char* p, const char* end)
{
    using namespace byteBlocks;
    return findFirst(
        p, end, [](Block b) { return is(b, '\n') | is(b, '/') | is(b, '"') | is(b, '\''); }, '\n');
}

} // namespace headerLexing

// The tokens of a C header's text as the preprocessor reads them, from the text
// that HeaderLines hands on (one line feed for each line end, continued lines
// joined), piece by piece. Comments and the insides of string and character
// literals are no tokens; a line end inside a block comment ends no line. An
// identifier is what gcc takes for one: letters, digits, '_', '$' and the bytes of
// UTF-8 characters, not beginning with a digit. A number (a preprocessing number
// such as 0x1Fu or 1e+5) is one token. Every other character is a punctuator of its
// own, except the digraphs, which are the punctuator they stand for: "%:" '#', "<%"
// '{', "%>" '}', "<:" '[', ":>" ']'.
//
// The sink receives each identifier, the punctuators and numbers (each a
// Punctuator) a run of adjacent ones at a time, and each line end:
//     void identifier(std::string_view word);
//     void punctuators(const Punctuator* run, std::size_t count);
//     void lineEnd();
// what it receives being valid only during the call. A run is read without a branch
// that its characters decide, so that text of punctuation alone is read as fast as
// any other.
//
// What is kept between two pieces is the state of the scan and an identifier cut
// by the end of a piece.
template <class Sink>
class HeaderLexer
{
public:
    explicit HeaderLexer(Sink& sink)
        : m_sink(sink)
    {
    }

    // The next piece of the text.
    void read(const char* text, std::size_t size);
    // The end of the text: a token cut short there is handed on.
    void finish();
    // Hands on no token before the end of the current line. The line is still
    // scanned, as its comments and literals decide where it ends.
    void skipRestOfLine() { m_skipping = true; }

private:
    enum class State {
        Code,
        Word,
        Number,
        // After a punctuator or a slash that ends a piece: with the next character
        // it may begin a comment, a digraph or a number.
        Pending,
        BlockComment,
        BlockCommentStar,
        LineComment,
        Literal,
        LiteralEscape
    };

    // The punctuators of a run that are handed on at once, at most.
    static const std::size_t runCapacity = 256;

    const char* code(const char* p, const char* end);
    const char* identifier(const char* p, const char* end);
    const char* word(const char* p, const char* end);
    const char* punctuation(const char* p, const char* end);
    const char* otherPunctuation(const char* p, const char* end);
    const char* run(const char* p, const char* end);
    const char* join(char first, const char* next, const char* end);
    const char* number(const char* p, const char* end);
    const char* blockComment(const char* p, const char* end);
    const char* literal(const char* p, const char* end);
    void emit(Punctuator punctuator);
    void lineEnd();

    Sink& m_sink;
    State m_state = State::Code;
    // The start of the identifier while it is cut by the end of a piece.
    std::string m_word;
    // The last character of the number being read: a sign after an exponent's letter belongs to it.
    char m_numberLast = 0;
    // The quote that ends the literal being read.
    char m_quote = 0;
    char m_pending = 0;
    bool m_skipping = false;
};

template <class Sink>
void HeaderLexer<Sink>::read(const char* text, std::size_t size)
{
    const char* p = text;
    const char* const end = text + size;
    while (p < end) {
        switch (m_state) {
        case State::Code:
            p = code(p, end);
            break;
        case State::Word:
            p = word(p, end);
            break;
        case State::Number:
            p = number(p, end);
            break;
        case State::Pending:
            m_state = State::Code;
            p = join(m_pending, p, end);
            break;
        case State::BlockComment:
        case State::BlockCommentStar:
            p = blockComment(p, end);
            break;
        case State::LineComment: {
            const void* lineFeed = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            if (!lineFeed)
                return;
            // The line feed ends the comment and, read as code, the line.
            p = static_cast<const char*>(lineFeed);
            m_state = State::Code;
            break;
        }
        case State::Literal:
        case State::LiteralEscape:
            p = literal(p, end);
            break;
        }
    }
}

template <class Sink>
void HeaderLexer<Sink>::finish()
{
    if (m_state == State::Word)
        m_sink.identifier(m_word);
    else if (m_state == State::Pending)
        emit(headerLexing::punctuatorOf(m_pending));
    m_state = State::Code;
    m_word.clear();
    m_skipping = false;
}

template <class Sink>
const char* HeaderLexer<Sink>::code(const char* p, const char* end)
{
    using namespace headerLexing;
    while (p < end) {
        if (m_skipping && (p = skipToLineStop(p, end)) == end)
            break;
        switch (classOf(*p)) {
        case Blank:
            // A blank alone is the most frequent.
            if (++p < end && classOf(*p) == Blank)
                p = skipBlanks(p, end);
            break;
        case LineFeed:
            ++p;
            lineEnd();
            break;
        case IdentifierStart:
            p = identifier(p, end);
            break;
        case Quote:
            m_quote = *p;
            m_state = State::Literal;
            return p + 1;
        default:
            p = punctuation(p, end);
            if (m_state != State::Code)
                return p;
            break;
        }
    }
    return p;
}

template <class Sink>
const char* HeaderLexer<Sink>::identifier(const char* p, const char* end)
{
    const char* const wordEnd = headerLexing::skipIdentifierChars(p + 1, end);
    if (wordEnd == end) {
        m_word.assign(p, static_cast<std::size_t>(end - p));
        m_state = State::Word;
        return end;
    }
    m_sink.identifier(std::string_view(p, static_cast<std::size_t>(wordEnd - p)));
    return wordEnd;
}

// An identifier cut by the end of the last piece.
template <class Sink>
const char* HeaderLexer<Sink>::word(const char* p, const char* end)
{
    const char* const wordEnd = headerLexing::skipIdentifierChars(p, end);
    m_word.append(p, static_cast<std::size_t>(wordEnd - p));
    if (wordEnd == end)
        return end;
    m_state = State::Code;
    m_sink.identifier(m_word);
    m_word.clear();
    return wordEnd;
}

// A punctuator, a number or a slash at `p`: the run from there, or the one token.
// A punctuator alone, the most frequent run between names, is handed on at once.
template <class Sink>
[[gnu::always_inline]] inline const char* HeaderLexer<Sink>::punctuation(const char* p, const char* end)
{
    using namespace headerLexing;
    const auto c = static_cast<unsigned char>(*p);
    if (classOf(*p) == Punctuation && p + 1 < end && tables.pairRows[c] == 0
        && tables.runTokens[static_cast<unsigned char>(p[1])] == endOfRun) {
        const auto alone = static_cast<Punctuator>(tables.runTokens[c]);
        m_sink.punctuators(&alone, 1);
        return p + 1;
    }
    return otherPunctuation(p, end);
}

template <class Sink>
const char* HeaderLexer<Sink>::otherPunctuation(const char* p, const char* end)
{
    using namespace headerLexing;
    const CharClass cls = classOf(*p);
    if (cls == Digit)
        return number(p, end);
    if (cls == Punctuation) {
        const char* const runEnd = run(p, end);
        if (runEnd != p)
            return runEnd;
    }
    if (p + 1 == end) {
        m_pending = *p;
        m_state = State::Pending;
        return end;
    }
    return join(*p, p + 1, end);
}

// The punctuators from `p` on, each looked at with the character after it, up to a
// character that ends the run or the last character of the piece, handed on at
// once. The branches are taken only at the end of the run and at a digraph (or
// "<<"), so that random punctuation costs what any text costs.
template <class Sink>
const char* HeaderLexer<Sink>::run(const char* p, const char* end)
{
    using namespace headerLexing;
    Punctuator tokens[runCapacity];
    const char* const last = std::min(end - 1, p + (runCapacity - 1));
    std::size_t size = 0;
    while (p < last) {
        const auto c = static_cast<unsigned char>(*p);
        const unsigned alone = tables.runTokens[c];
        const unsigned pair = tables.pairs[tables.pairRows[c]][static_cast<unsigned char>(p[1])];
        if ((alone == endOfRun) | ((pair & numberStart) != 0))
            break;
        if (pair != 0) {
            // A digraph, or "<<": both characters are read.
            tokens[size++] = static_cast<Punctuator>(pair & 0x0F);
            if (pair & doubled)
                tokens[size++] = Punctuator::Other;
            p += 2;
            continue;
        }
        tokens[size++] = static_cast<Punctuator>(alone);
        ++p;
    }
    if (size > 0)
        m_sink.punctuators(tokens, size);
    return p;
}

// A character that may begin a comment, a digraph or a number, with the character
// after it: past what they make (a comment that ends in the piece included).
template <class Sink>
const char* HeaderLexer<Sink>::join(char first, const char* next, const char* end)
{
    using namespace headerLexing;
    if (first == '/' && *next == '*') {
        m_state = State::BlockComment;
        return blockComment(next + 1, end);
    }
    if (first == '/' && *next == '/') {
        m_state = State::LineComment;
        return next + 1;
    }
    const unsigned pair = tables.pairs[tables.pairRows[static_cast<unsigned char>(first)]][static_cast<unsigned char>(*next)];
    if (pair & numberStart) {
        m_state = State::Number;
        m_numberLast = '.';
        emit(Punctuator::Other);
        return next;
    }
    if (pair & digraph) {
        emit(static_cast<Punctuator>(pair & 0x0F));
        return next + 1;
    }
    emit(punctuatorOf(first));
    if (!(pair & doubled))
        return next;
    emit(Punctuator::Other);
    return next + 1;
}

template <class Sink>
const char* HeaderLexer<Sink>::number(const char* p, const char* end)
{
    if (m_state != State::Number) {
        emit(Punctuator::Other);
        m_state = State::Number;
        m_numberLast = *p++;
    }
    for (; p < end; ++p) {
        const char c = *p;
        const bool sign = (c == '+' || c == '-')
            && (m_numberLast == 'e' || m_numberLast == 'E' || m_numberLast == 'p' || m_numberLast == 'P');
        if (!headerLexing::isIdentifierChar(c) && c != '.' && !sign) {
            m_state = State::Code;
            return p;
        }
        m_numberLast = c;
    }
    return p;
}

// Past the end of the block comment that the text is in, or to the end of the piece.
template <class Sink>
const char* HeaderLexer<Sink>::blockComment(const char* p, const char* end)
{
    using namespace byteBlocks;
    if (m_state == State::BlockCommentStar && p < end && *p == '/') {
        m_state = State::Code;
        return p + 1;
    }
    for (;;) {
        const char* const star = findFirst(p, end, [](Block b) { return is(b, '*'); }, '*');
        // Of a run of stars, as rulers of comments have, only the last may end it.
        const char* const afterStars = findFirst(star, end, [](Block b) { return ~is(b, '*'); }, ' ');
        if (afterStars == end) {
            m_state = star == end ? State::BlockComment : State::BlockCommentStar;
            return end;
        }
        if (*afterStars == '/') {
            m_state = State::Code;
            return afterStars + 1;
        }
        p = afterStars + 1;
    }
}

// A string or character literal ends at its quote, or unterminated at the line's end.
template <class Sink>
const char* HeaderLexer<Sink>::literal(const char* p, const char* end)
{
    for (; p < end; ++p) {
        const char c = *p;
        if (m_state == State::LiteralEscape) {
            m_state = State::Literal;
        } else if (c == '\\') {
            m_state = State::LiteralEscape;
        } else if (c == m_quote) {
            m_state = State::Code;
            return p + 1;
        } else if (c == '\n') {
            m_state = State::Code;
            return p;
        }
    }
    return p;
}

// A token of its own, which no run holds.
template <class Sink>
void HeaderLexer<Sink>::emit(Punctuator punctuator)
{
    if (!m_skipping)
        m_sink.punctuators(&punctuator, 1);
}

template <class Sink>
void HeaderLexer<Sink>::lineEnd()
{
    m_sink.lineEnd();
    m_skipping = false;
}
