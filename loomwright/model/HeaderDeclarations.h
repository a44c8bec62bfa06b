#pragma once

#include "model/HeaderPunctuator.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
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
// An identifier is judged by the two tokens before it and the two after it:
// - after `struct`, `union` or `enum` it is a tag;
// - in the braces of an enumeration, after '{' or ',' and outside parentheses, an
//   enumerator;
// - at file scope, followed by '(' (but not by "( *") a function, followed by ';',
//   ',', '=' or '[' an object, and as the "name" of "( * name )" an object; each of
//   them a type between `typedef` and the ';' that ends the statement.
// A name goes out once the second token after it is read (or at the end). Only
// braces, parentheses and ';' change where the tokens stand, so a run of
// punctuators away from identifiers is read as counts, without a judgement per
// punctuator. The state is the last two tokens, the judgements waiting for the next
// two, a few counts and a bit for each open brace up to the innermost
// enumeration body.
class HeaderDeclarations
{
public:
    // Receives a name and its kind (a type, tag, enumerator, function or object);
    // the name is valid only during the call.
    using Output = std::function<void(std::string_view name, NameKind kind)>;

    explicit HeaderDeclarations(Output output);

    void identifier(std::string_view word);
    void punctuators(const Punctuator* run, std::size_t count);
    // The end of the header: the last tokens are judged without tokens after them.
    void finish();

private:
    // A token as the judgements see it: a punctuator, or an identifier of one of the
    // kinds from `Name` on.
    enum Token : unsigned char {
        Name = 16,
        Struct,
        Union,
        Enum,
        Typedef,
        Extern,
        // A word followed by parentheses at file scope without being a function.
        NotFunction,
        // Before the first token and after the last.
        None
    };

    // The words that begin declarations, and those followed by parentheses at file
    // scope without being functions.
    struct Keyword
    {
        std::string_view word;
        Token token;
    };
    static constexpr Keyword keywords[] = {
        {"struct", Struct}, {"union", Union}, {"enum", Enum}, {"extern", Extern}, {"typedef", Typedef},
        {"sizeof", NotFunction}, {"static_assert", NotFunction}, {"typeof", NotFunction}, {"asm", NotFunction},
        {"alignas", NotFunction}, {"__attribute__", NotFunction}, {"__attribute", NotFunction},
        {"__declspec", NotFunction}, {"__asm__", NotFunction}, {"__asm", NotFunction}, {"_Alignas", NotFunction},
        {"_Static_assert", NotFunction}, {"__typeof__", NotFunction}, {"__typeof", NotFunction},
        {"_Pragma", NotFunction}, {"__extension__", NotFunction}, {"_Atomic", NotFunction}};
    // For each first character, the sizes of the keywords that begin with it, a bit each.
    static constexpr std::array<std::uint32_t, 256> keywordSizes = [] {
        std::array<std::uint32_t, 256> sizes{};
        for (const Keyword& keyword : keywords)
            sizes[static_cast<unsigned char>(keyword.word[0])] |= std::uint32_t(1) << keyword.word.size();
        return sizes;
    }();

    static Token tokenOf(Punctuator p) { return static_cast<Token>(p); }
    static bool is(Token token, Punctuator p) { return token == tokenOf(p); }
    static bool isWord(Token token) { return token >= Name && token != None; }

    // What an identifier's judgement waits for, with the name it may give.
    struct Judgement
    {
        enum class Wait : unsigned char {
            Nothing,
            // The next token: a tag when it is an identifier.
            Tag,
            // The next token: what follows the declarator.
            Declarator,
            // The token after the next, '(': a function unless it is '*'.
            NoPointer,
            // Only its time: the name is decided.
            Output
        };

        Wait wait = Wait::Nothing;
        NameKind kind = NameKind::Object;
        // Of a declarator: the punctuators after which it declares a name of `kind`
        // (one bit each), and whether after '(' it declares one of `functionKind`.
        unsigned declaredBefore = 0;
        bool functionBeforeParen = false;
        NameKind functionKind = NameKind::Function;
        // The name's bytes, in room kept from one judgement to the next.
        std::vector<char> room;
        std::size_t size = 0;

        void setName(std::string_view name);
        std::string_view name() const { return std::string_view(room.data(), size); }
    };

    // The depths of the open braces that begin an enumeration's body, the innermost
    // last.
    using Enumerations = std::vector<std::size_t>;

    // Where the tokens read stand, changed by braces, parentheses and ';' alone.
    struct Scope
    {
        // The open braces, but those of `extern "C"` blocks.
        std::size_t braces = 0;
        // The depth of the innermost open brace that begins an enumeration's body, or 0.
        std::size_t enumeration = 0;
        int parens = 0;
        bool typedefStatement = false;

        bool atFileScope() const { return braces == 0; }
        bool inEnumeration() const { return enumeration != 0 && enumeration == braces; }
        // Punctuators of which none opens an enumeration or a linkage block.
        void read(const Punctuator* run, std::size_t count, Enumerations& enumerations);
        void step(Punctuator p, Enumerations& enumerations);
        void closeBrace(Enumerations& enumerations);
        void closeEnumeration(Enumerations& enumerations);
        // Whether `count` punctuators, whatever they are, can neither reach file
        // scope, close an enumeration's body nor close more parentheses than are open.
        bool deeperThan(std::size_t count) const;
        void addCounts(const Punctuator* run, std::size_t count);
    };

    static Token wordOf(std::string_view word);
    void punctuator(Punctuator p);
    bool resolve(Token token, std::string_view text);
    bool advance(Judgement& judgement, Token next, std::string_view text);
    void conclude(Judgement& judgement, Token after);
    void judgeIdentifier(Token word, std::string_view text);
    void judgeDeclarator(Token word, std::string_view text);
    void judgePunctuator(Punctuator p);
    void openSpecialBrace();
    void push(Token token);
    Judgement& newest() { return m_judgements[m_older ^ 1]; }

    Output m_output;
    Scope m_scope;
    Enumerations m_enumerations;
    // An `enum` was read: the next brace opens its body.
    bool m_enumPending = false;
    // The last token read, and the one before it.
    Token m_previous[2] = {None, None};
    // The judgements of the last two tokens, the older one's at `m_older`, and how
    // many of them wait.
    Judgement m_judgements[2];
    unsigned m_older = 0;
    unsigned m_waiting = 0;
};

// What follows is read for every token, so it is where the callers can have it
// without a call.

inline void HeaderDeclarations::identifier(std::string_view text)
{
    const Token word = wordOf(text);
    if (!(m_waiting != 0 && resolve(word, text)))
        judgeIdentifier(word, text);
    push(word);
}

// The punctuators next to an identifier, or before a brace that opens a linkage
// block or an enumeration, are judged one by one; the rest of a long run only
// moves the scope.
inline void HeaderDeclarations::punctuators(const Punctuator* run, std::size_t count)
{
    const std::size_t longRun = 16;
    std::size_t judged = 0;
    if (count >= longRun)
        while (judged < count && (m_waiting != 0 || isWord(m_previous[0]) || m_enumPending))
            punctuator(run[judged++]);
    else
        while (judged < count)
            punctuator(run[judged++]);
    if (judged == count)
        return;
    m_scope.read(run + judged, count - judged, m_enumerations);
    m_previous[1] = count - judged >= 2 ? tokenOf(run[count - 2]) : m_previous[0];
    m_previous[0] = tokenOf(run[count - 1]);
}

inline void HeaderDeclarations::punctuator(Punctuator p)
{
    if (m_waiting != 0)
        resolve(tokenOf(p), {});
    judgePunctuator(p);
    push(tokenOf(p));
}

inline void HeaderDeclarations::judgePunctuator(Punctuator p)
{
    if (p == Punctuator::OpenBrace && (m_enumPending || m_previous[0] == Extern))
        openSpecialBrace();
    else
        m_scope.step(p, m_enumerations);
    m_enumPending = m_enumPending && p != Punctuator::Semicolon;
}

// Parentheses and an opening brace only move a count; a closing brace and a ';' at file
// scope may end more.
inline void HeaderDeclarations::Scope::step(Punctuator p, Enumerations& enumerations)
{
    static const signed char parenSteps[] = {0, 0, 0, 1, -1, 0, 0, 0, 0, 0, 0};
    parens = std::max(0, parens + parenSteps[static_cast<unsigned char>(p)]);
    if (p == Punctuator::CloseBrace) {
        closeBrace(enumerations);
        return;
    }
    braces += p == Punctuator::OpenBrace;
    if ((p == Punctuator::Semicolon) & (braces == 0)) {
        parens = 0;
        typedefStatement = false;
    }
}

inline void HeaderDeclarations::Scope::closeBrace(Enumerations& enumerations)
{
    // At file scope it closes an `extern "C" {` block (or nothing): what such a block
    // holds stays at file scope.
    if (braces == 0)
        return;
    if (braces == enumeration)
        closeEnumeration(enumerations);
    --braces;
}

// The token arrives: the judgement of the token two before it concludes, that of the
// token before it advances. Whether the token is a tag, which is judged no further.
[[gnu::always_inline]] inline bool HeaderDeclarations::resolve(Token token, std::string_view text)
{
    Judgement& older = m_judgements[m_older];
    if (older.wait != Judgement::Wait::Nothing)
        conclude(older, token);
    Judgement& newer = m_judgements[m_older ^ 1];
    m_older ^= 1;
    return newer.wait != Judgement::Wait::Nothing && advance(newer, token, text);
}

inline bool HeaderDeclarations::advance(Judgement& judgement, Token next, std::string_view text)
{
    using Wait = Judgement::Wait;
    if (judgement.wait == Wait::Output)
        return false;
    const Wait waited = judgement.wait;
    judgement.wait = Wait::Nothing;
    if (waited == Wait::Tag && isWord(next)) {
        judgement.wait = Wait::Output;
        judgement.setName(text);
        return true;
    }
    if (waited == Wait::Declarator && next < Name && (judgement.declaredBefore >> next & 1) != 0) {
        judgement.wait = Wait::Output;
    } else if (waited == Wait::Declarator && is(next, Punctuator::OpenParen) && judgement.functionBeforeParen) {
        judgement.wait = Wait::NoPointer;
        judgement.kind = judgement.functionKind;
    }
    m_waiting -= judgement.wait == Wait::Nothing;
    return false;
}

inline void HeaderDeclarations::push(Token token)
{
    m_previous[1] = m_previous[0];
    m_previous[0] = token;
}

// Most words have a first letter and a length that no keyword has: they are told
// apart without comparing their bytes.
[[gnu::always_inline]] inline HeaderDeclarations::Token HeaderDeclarations::wordOf(std::string_view word)
{
    const std::size_t size = word.size();
    if (size >= 32 || (keywordSizes[static_cast<unsigned char>(word[0])] >> size & 1) == 0)
        return Name;
    for (const Keyword& keyword : keywords)
        if (keyword.word == word)
            return keyword.token;
    return Name;
}

inline void HeaderDeclarations::judgeIdentifier(Token word, std::string_view text)
{
    if (word == Struct || word == Union || word == Enum) {
        m_enumPending = word == Enum;
        newest().wait = Judgement::Wait::Tag;
        newest().kind = NameKind::Tag;
        ++m_waiting;
        return;
    }
    if (m_scope.inEnumeration()) {
        if (m_scope.parens == 0 && (is(m_previous[0], Punctuator::OpenBrace) || is(m_previous[0], Punctuator::Comma))) {
            newest().wait = Judgement::Wait::Output;
            newest().kind = NameKind::Enumerator;
            newest().setName(text);
            ++m_waiting;
        }
        return;
    }
    if (!m_scope.atFileScope())
        return;
    if (word == Typedef)
        m_scope.typedefStatement = true;
    else
        judgeDeclarator(word, text);
}

inline void HeaderDeclarations::Judgement::setName(std::string_view name)
{
    if (room.size() < name.size())
        room.resize(name.size());
    std::memcpy(room.data(), name.data(), name.size());
    size = name.size();
}
