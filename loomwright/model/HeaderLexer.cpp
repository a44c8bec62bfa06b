/*
 * Turns header text into identifiers, numbers, punctuators and line ends for a sink, whatever way
 * the text is cut into pieces. read() picks a handler by m_state; each handler consumes what it
 * can and returns where it stopped, leaving in m_state what the next character has to continue.
 * Tokens reach the sink through the emit functions, which drop all but line ends while m_skipping
 * is set. finish() comes after the last piece, to hand on a token still open there.
 */
#include "model/HeaderLexer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Special marks the characters that may open a literal, a comment, a digraph or a number, so that
// code() cannot settle them from the character alone.
enum CharClass : unsigned char { Other, Blank, LineFeed, IdentifierStart, Digit, Special };

// Blanks are those of gcc: NUL counts as one too.
constexpr std::array<CharClass, 256> charClasses()
{
    std::array<CharClass, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r' || c == '\0')
            classes[c] = Blank;
        else if (c == '\n')
            classes[c] = LineFeed;
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80)
            classes[c] = IdentifierStart;
        else if (c >= '0' && c <= '9')
            classes[c] = Digit;
        else if (c == '/' || c == '"' || c == '\'' || c == '<' || c == '%' || c == ':' || c == '.')
            classes[c] = Special;
        else
            classes[c] = Other;
    }
    return classes;
}

constexpr std::array<CharClass, 256> classes = charClasses();

constexpr std::array<bool, 256> identifierChars()
{
    std::array<bool, 256> chars{};
    for (int c = 0; c < 256; ++c)
        chars[c] = classes[c] == IdentifierStart || classes[c] == Digit;
    return chars;
}

constexpr std::array<bool, 256> identifierCharTable = identifierChars();

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise become a
// negative index.
CharClass classOf(char c)
{
    return classes[static_cast<unsigned char>(c)];
}

bool isIdentifierChar(char c)
{
    return identifierCharTable[static_cast<unsigned char>(c)];
}

bool isNumberChar(char c)
{
    return isIdentifierChar(c) || c == '.';
}

// After one of these a sign still belongs to the number: 1e+5 is one token, and so is 0xE+1.
bool isExponentLetter(char c)
{
    return c == 'e' || c == 'E' || c == 'p' || c == 'P';
}

const char* skipIdentifierChars(const char* p, const char* end)
{
    while (p < end && isIdentifierChar(*p))
        ++p;
    return p;
}

} // namespace

HeaderLexer::HeaderLexer(Sink& sink)
    : m_sink(sink)
{
}

// The nearest stop from p on, or end. Each stop character's last find is kept and looked for again
// only once p has passed it; one not found is kept as end, so the rest of the piece is not
// searched for it again.
const char* HeaderLexer::LineStops::next(const char* p, const char* end)
{
    const char* first = end;
    for (std::size_t i = 0; i < stopCount; ++i) {
        if (!m_found[i] || m_found[i] < p) {
            const void* found = std::memchr(p, stops[i], static_cast<std::size_t>(end - p));
            m_found[i] = found ? static_cast<const char*>(found) : end;
        }
        first = std::min(first, m_found[i]);
    }
    return first;
}

void HeaderLexer::LineStops::forget()
{
    m_found.fill(nullptr);
}

void HeaderLexer::read(const char* text, std::size_t size)
{
    const char* p = text;
    const char* const end = text + size;
    // The kept finds point into the previous piece and mean nothing in this one.
    m_lineStops.forget();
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
        case State::Punctuator:
            // Set before the call, since joinPunctuator() may itself move on to a comment or a
            // number. When it returns 0, *p is read again in whatever state it left.
            m_state = State::Code;
            p += joinPunctuator(m_punctuator, *p);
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

// Only a word, a number or a waiting punctuator is handed on; an open comment or literal yields
// nothing, and no line end is added. The reset lets another text start afresh.
void HeaderLexer::finish()
{
    switch (m_state) {
    case State::Word:
        emitWord(m_word);
        break;
    case State::Number:
        emitNumber();
        break;
    case State::Punctuator:
        emitPunctuator(m_punctuator);
        break;
    default:
        break;
    }
    m_state = State::Code;
    m_word.clear();
    m_skipping = false;
}

// Takes effect from the next token, so the sink may call it while it receives one; emitLineEnd()
// clears it.
void HeaderLexer::skipRestOfLine()
{
    m_skipping = true;
}

const char* HeaderLexer::code(const char* p, const char* end)
{
    while (p < end) {
        // Even on a skipped line the stop found goes through the switch below, because a literal
        // or comment opened there may hide a line feed.
        if (m_skipping && (p = m_lineStops.next(p, end)) == end)
            break;
        const char c = *p;
        switch (classOf(c)) {
        case Blank:
            while (++p < end && classOf(*p) == Blank) {
            }
            break;
        case LineFeed:
            ++p;
            emitLineEnd();
            break;
        case IdentifierStart: {
            const char* wordEnd = skipIdentifierChars(p + 1, end);
            // A word that touches the end of the piece may go on in the next, so it is copied and
            // held back.
            if (wordEnd == end) {
                if (!m_skipping)
                    m_word.assign(p, static_cast<std::size_t>(end - p));
                m_state = State::Word;
                return end;
            }
            emitWord(std::string_view(p, static_cast<std::size_t>(wordEnd - p)));
            p = wordEnd;
            break;
        }
        case Digit:
            m_numberLast = c;
            m_state = State::Number;
            return p + 1;
        case Special:
            if (c == '"' || c == '\'') {
                m_quote = c;
                m_state = State::Literal;
                return p + 1;
            }
            // The next character decides what this one is, and it is in the next piece.
            if (p + 1 == end) {
                m_state = State::Punctuator;
                m_punctuator = c;
                return end;
            }
            p += 1 + joinPunctuator(c, p[1]);
            // A comment or a number has begun, which read() must pass to its own handler.
            if (m_state != State::Code)
                return p;
            break;
        case Other:
            emitPunctuator(c);
            ++p;
            break;
        }
    }
    return p;
}

// An identifier cut by the end of the last piece.
const char* HeaderLexer::word(const char* p, const char* end)
{
    const char* wordEnd = skipIdentifierChars(p, end);
    if (!m_skipping)
        m_word.append(p, static_cast<std::size_t>(wordEnd - p));
    // With wordEnd == p the word had ended exactly with the last piece, and is handed on below as
    // it stands.
    if (wordEnd == end)
        return end;
    m_state = State::Code;
    emitWord(m_word);
    // Only after the call, as the sink is given a view of m_word.
    m_word.clear();
    return wordEnd;
}

const char* HeaderLexer::number(const char* p, const char* end)
{
    for (; p < end; ++p) {
        const char c = *p;
        // In "1e+5" the '+' follows 'e' and is taken; in "1+5" it ends the number and is left for
        // code() to read.
        const bool sign = (c == '+' || c == '-') && isExponentLetter(m_numberLast);
        if (!isNumberChar(c) && !sign) {
            m_state = State::Code;
            emitNumber();
            return p;
        }
        m_numberLast = c;
    }
    return p;
}

// A character that may begin a comment, a digraph or a number, with the character
// after it: how many of that character it takes (0 or 1).
std::size_t HeaderLexer::joinPunctuator(char first, char next)
{
    switch (first) {
    case '/':
        if (next != '*' && next != '/')
            break;
        m_state = next == '*' ? State::BlockComment : State::LineComment;
        return 1;
    case '<':
        if (next == '%' || next == ':') {
            emitPunctuator(next == '%' ? '{' : '[');
            return 1;
        }
        if (next != '<')
            break;
        // "<<" is one token: its second '<' begins no digraph.
        emitPunctuator('<');
        emitPunctuator('<');
        return 1;
    case '%':
        if (next != ':' && next != '>')
            break;
        emitPunctuator(next == ':' ? '#' : '}');
        return 1;
    case ':':
        if (next != '>')
            break;
        emitPunctuator(']');
        return 1;
    // Only '.' gets here, as code() deals with quotes itself. For ".5" the digit is not taken, so
    // number() reads it; "..." gives three punctuators.
    default:
        if (classOf(next) != Digit)
            break;
        m_numberLast = '.';
        m_state = State::Number;
        return 0;
    }
    emitPunctuator(first);
    return 0;
}

const char* HeaderLexer::blockComment(const char* p, const char* end)
{
    while (p < end) {
        if (m_state == State::BlockCommentStar) {
            if (*p == '/') {
                m_state = State::Code;
                return p + 1;
            }
            if (*p != '*')
                m_state = State::BlockComment;
            else
                ++p;
            continue;
        }
        const void* star = std::memchr(p, '*', static_cast<std::size_t>(end - p));
        if (!star)
            return end;
        p = static_cast<const char*>(star) + 1;
        m_state = State::BlockCommentStar;
    }
    return p;
}

// A string or character literal ends at its quote, or unterminated at the line's end.
const char* HeaderLexer::literal(const char* p, const char* end)
{
    for (; p < end; ++p) {
        const char c = *p;
        // The character after a backslash is passed over unexamined, so \" does not end a string,
        // even when the two are in different pieces.
        if (m_state == State::LiteralEscape) {
            m_state = State::Literal;
        } else if (c == '\\') {
            m_state = State::LiteralEscape;
        } else if (c == m_quote) {
            m_state = State::Code;
            return p + 1;
        } else if (c == '\n') {
            m_state = State::Code;
            // The line feed is not taken: code() reads it next and reports the line end.
            return p;
        }
    }
    return p;
}

void HeaderLexer::emitWord(std::string_view word)
{
    if (!m_skipping)
        m_sink.identifier(word);
}

void HeaderLexer::emitNumber()
{
    if (!m_skipping)
        m_sink.number();
}

void HeaderLexer::emitPunctuator(char c)
{
    if (!m_skipping)
        m_sink.punctuator(c);
}

// Reported even for a skipped line. The flag is cleared after the call, so a skipRestOfLine() made
// from within lineEnd() does not carry over to the next line.
void HeaderLexer::emitLineEnd()
{
    m_sink.lineEnd();
    m_skipping = false;
}
