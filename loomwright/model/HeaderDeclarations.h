#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What a name is in the header that defines it.
enum class NameKind : unsigned char { Macro, HeaderGuard, Type, Tag, Enumerator, Function, Object };
// "macro", "header guard", "type", "tag", "enumerator", "function" or "object".
const char* kindText(NameKind kind);

// The names that a header's declarations define at file scope (inside `extern "C"`
// blocks too), read from the tokens outside its preprocessing directives as they
// come: type names and tags, enumerators, functions and objects. Parameter names and
// the names inside structures and function bodies are not defined by the header.
//
// A declaration is judged by its token, the two before and the two after it, so the
// state is that window, the open braces (one bit each) and a few counts.
class HeaderDeclarations
{
public:
    // Receives a name and its kind (a type, tag, enumerator, function or object);
    // the name is valid only during the call.
    using Output = std::function<void(std::string_view name, NameKind kind)>;

    explicit HeaderDeclarations(Output output);

    void identifier(std::string_view word);
    // A punctuator ('0' for a number).
    void punctuator(char c);
    // The end of the header: the last tokens are judged without tokens after them.
    void finish();

private:
    // What an identifier is to the judgement.
    enum class Word : unsigned char { None, Name, Struct, Union, Enum, Typedef, Extern, NotFunction };

    struct Token
    {
        // The punctuator, or 0 for an identifier.
        char punctuator = ' ';
        Word word = Word::None;
        // The identifier's bytes, in room that is kept from one token to the next.
        std::vector<char> room;
        std::size_t size = 0;

        bool is(char c) const { return punctuator == c; }
        bool isWord() const { return word != Word::None; }
        std::string_view text() const { return std::string_view(room.data(), size); }
        void setText(std::string_view text);
    };

    // The token judged, the two before it and the two after it, at most: a power
    // of two, so that a token's place is its index masked.
    static const std::size_t window = 8;
    // Before the first token and after the last stand two tokens that are none.
    static const std::size_t margin = 2;

    static Word wordOf(std::string_view word);
    // Whether the punctuator is one that the judgement of a token looks for.
    static bool isJudging(char c);
    Token& push();
    void judgeReady();
    const Token& at(std::size_t index) const { return m_tokens[index & (window - 1)]; }
    void judge(std::size_t index);
    void judgeIdentifier(std::size_t index, bool fileScope);

    Output m_output;
    // The last tokens, by their index modulo the window.
    Token m_tokens[window];
    std::size_t m_count = margin;
    std::size_t m_next = margin;
    // The punctuators that judge nothing pushed last, one after another.
    std::size_t m_othersInARow = 0;
    // For each open brace: whether it opens the body of an enumeration.
    std::vector<bool> m_braces;
    std::size_t m_braceDepth = 0;
    // Whether the innermost open brace opens the body of an enumeration.
    bool m_inEnumeration = false;
    int m_parens = 0;
    bool m_typedefStatement = false;
    bool m_enumPending = false;
    // The open `extern "C" {` blocks (the string is no token): what they hold stays at file scope.
    int m_linkageBlocks = 0;
};
