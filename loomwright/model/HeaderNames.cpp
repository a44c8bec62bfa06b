/*
 * Turns the bytes of a C header into the names it defines, in one pass. Bytes go through m_lines
 * into m_lexer, which calls back with words, runs of punctuators and line ends; m_directive then
 * decides whether a word belongs to a directive or goes on to m_declarations. Both routes report
 * to the same output, and finish must follow the last piece.
 */
#include "model/HeaderNames.h"

namespace headerNames {

// m_output is declared first, so it copies the parameter before m_declarations moves from it.
Reader::Reader(Output output)
    : m_output(output)
    , m_declarations(std::move(output))
    , m_lexer(*this)
    , m_lines([this](const char* text, std::size_t size) { m_lexer.read(text, size); })
{
}

void Reader::read(const char* data, std::size_t size)
{
    m_lines.read(data, size);
}

void Reader::finish()
{
    // The stages end in the order the text flows, so that what m_lines held back still reaches the
    // lexer.
    m_lines.finish();
    m_lexer.finish();
    lineEnd();
    m_declarations.finish();
}

[[gnu::always_inline]] inline void Reader::identifier(std::string_view word)
{
    m_lineStart = false;
    if (m_directive == Directive::None)
        m_declarations.identifier(word);
    else
        directiveWord(word);
}

// A '#' that begins a line (after blanks and comments) begins a directive.
[[gnu::always_inline]] inline void Reader::punctuators(const Punctuator* run, std::size_t count)
{
    const bool lineStart = m_lineStart;
    m_lineStart = false;
    if (m_directive != Directive::None) {
        endDirective({});
    } else if (run[0] == Punctuator::Hash && lineStart) {
        m_directive = Directive::Name;
        m_define = m_ifndef = false;
        // More punctuators right behind the '#', as in `#(`, leave no place for a name.
        if (count > 1)
            endDirective({});
    } else {
        m_declarations.punctuators(run, count);
    }
}

void Reader::lineEnd()
{
    if (m_directive != Directive::None)
        endDirective({});
    m_lineStart = true;
}

void Reader::directiveWord(std::string_view word)
{
    if (m_directive == Directive::Operand) {
        endDirective(word);
        return;
    }
    m_define = word == "define";
    m_ifndef = word == "ifndef";
    if (m_define || m_ifndef)
        m_directive = Directive::Operand;
    else
        endDirective({});
}

// The directive's name is read, and its operand when it has one that matters: the
// rest of its line is not, and the lexer hands on none of it.
void Reader::endDirective(std::string_view operand)
{
    if (m_define && !operand.empty())
        m_output(operand, operand == m_testedName ? NameKind::HeaderGuard : NameKind::Macro);
    // The name lasts only until the next directive: after `#ifndef A`, `#define B`, `#define A`, A
    // is reported as a plain macro.
    if (m_ifndef)
        m_testedName.assign(operand.data(), operand.size());
    else
        m_testedName.clear();
    m_directive = Directive::None;
    m_define = m_ifndef = false;
    m_lexer.skipRestOfLine();
}

std::vector<Defined> read(const std::string& text)
{
    std::vector<Defined> defined;
    Reader reader([&defined](std::string_view name, NameKind kind) {
        defined.push_back({std::string(name), kindText(kind)});
    });
    reader.read(text.data(), text.size());
    reader.finish();
    return defined;
}

} // namespace headerNames
