#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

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
// What is kept between two pieces is the state of the scan and an identifier cut
// by the end of a piece.
class HeaderLexer
{
public:
    class Sink
    {
    public:
        virtual ~Sink() = default;
        // The identifier is valid only during the call.
        virtual void identifier(std::string_view word) = 0;
        virtual void number() = 0;
        virtual void punctuator(char c) = 0;
        // The end of a line: a line feed outside comments, or a line comment's end.
        virtual void lineEnd() = 0;
    };

    explicit HeaderLexer(Sink& sink);

    // The next piece of the text.
    void read(const char* text, std::size_t size);
    // The end of the text: a token cut short there is handed on.
    void finish();
    // Hands on no token before the end of the current line. The line is still
    // scanned, as its comments and literals decide where it ends.
    void skipRestOfLine();

private:
    enum class State {
        Code,
        Word,
        Number,
        // After a character that may begin a comment, a digraph or a number, at
        // the end of a piece.
        Punctuator,
        BlockComment,
        BlockCommentStar,
        LineComment,
        Literal,
        LiteralEscape
    };

    const char* code(const char* p, const char* end);
    const char* word(const char* p, const char* end);
    const char* number(const char* p, const char* end);
    std::size_t joinPunctuator(char first, char next);
    const char* blockComment(const char* p, const char* end);
    const char* literal(const char* p, const char* end);
    void emitWord(std::string_view word);
    void emitNumber();
    void emitPunctuator(char c);
    void emitLineEnd();

    // Where the next bytes are in the piece that may end a skipped line ('\n') or
    // begin a comment or literal in it, which may hide its end: each is looked for
    // once and again only once passed, so skipping costs hardly more than a look
    // for the line end.
    class LineStops
    {
    public:
        const char* next(const char* p, const char* end);
        // A new piece: nothing found yet.
        void forget();

    private:
        static constexpr std::size_t stopCount = 4;
        static constexpr char stops[stopCount] = {'\n', '/', '"', '\''};
        std::array<const char*, stopCount> m_found{};
    };

    Sink& m_sink;
    LineStops m_lineStops;
    State m_state = State::Code;
    // The start of the identifier while it is cut by the end of a piece.
    std::string m_word;
    // The last character of the number being read: a sign after an exponent's letter belongs to it.
    char m_numberLast = 0;
    // The quote that ends the literal being read.
    char m_quote = 0;
    char m_punctuator = 0;
    bool m_skipping = false;
};
