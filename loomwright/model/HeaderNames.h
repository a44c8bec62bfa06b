#pragma once

#include "model/HeaderDeclarations.h"
#include "model/HeaderLexer.h"
#include "model/HeaderLines.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The names that a C header defines at file scope: its macros (its guard among
// them), type names and tags, enumerators, functions and objects. Read from the
// text as the compiler reads it (HeaderLines, HeaderLexer), without running the
// preprocessor: every `#define`, whether its condition holds or not, and every
// declaration outside function bodies (HeaderDeclarations).
namespace headerNames {

struct Defined
{
    std::string name;
    // "macro", "header guard", "type", "tag", "enumerator", "function" or "object".
    const char* kind;
};

// Receives each name as it is read; the name is valid only during the call.
using Output = std::function<void(std::string_view name, NameKind kind)>;

// Reads one header piece by piece, in one pass and in little space: the longest
// identifier, and a bit for each open brace up to the innermost enumeration body.
class Reader
{
public:
    explicit Reader(Output output);
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The next bytes of the header.
    void read(const char* data, std::size_t size);
    // The end of the header.
    void finish();

private:
    friend class HeaderLexer<Reader>;

    // Where the reader stands in a line that begins with '#'.
    enum class Directive { None, Name, Operand };

    void identifier(std::string_view word);
    void punctuators(const Punctuator* run, std::size_t count);
    void lineEnd();
    void directiveWord(std::string_view word);
    void endDirective(std::string_view operand);

    Output m_output;
    HeaderDeclarations m_declarations;
    HeaderLexer<Reader> m_lexer;
    HeaderLines m_lines;
    bool m_lineStart = true;
    Directive m_directive = Directive::None;
    bool m_define = false;
    bool m_ifndef = false;
    // The name of the `#ifndef` just read: a `#define` of it is the header's guard.
    std::string m_testedName;
};

// The names of a whole header text.
std::vector<Defined> read(const std::string& text);

} // namespace headerNames
