#include "model/HeaderNames.h"

#include <cctype>
#include <set>
#include <vector>

namespace headerNames {
namespace {

bool isIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool isIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The text with its continued lines joined and its comments, strings and character
// constants blanked; line ends stay where they were.
std::string plainText(const std::string& text)
{
    std::string joined;
    joined.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (text[i] == '\\' && i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
            i += 2;
            continue;
        }
        joined += text[i];
    }
    std::string plain(joined.size(), ' ');
    for (std::size_t i = 0; i < joined.size(); ++i) {
        const char c = joined[i];
        if (c == '/' && i + 1 < joined.size() && joined[i + 1] == '*') {
            const std::size_t end = joined.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? joined.size() : end + 2;
            for (; i < stop; ++i)
                if (joined[i] == '\n')
                    plain[i] = '\n';
            --i;
        } else if (c == '/' && i + 1 < joined.size() && joined[i + 1] == '/') {
            while (i < joined.size() && joined[i] != '\n')
                ++i;
            if (i < joined.size())
                plain[i] = '\n';
        } else if (c == '"' || c == '\'') {
            for (++i; i < joined.size() && joined[i] != c && joined[i] != '\n'; ++i)
                if (joined[i] == '\\')
                    ++i;
            if (i < joined.size() && joined[i] == '\n')
                plain[i] = '\n';
        } else {
            plain[i] = c;
        }
    }
    return plain;
}

// Words that are followed by parentheses at file scope without being functions.
const std::set<std::string> notFunctions = {
    "__attribute__", "__attribute", "__declspec", "__asm__", "__asm", "asm", "sizeof",
    "_Alignas", "alignas", "_Static_assert", "static_assert", "typeof", "__typeof__",
    "__typeof", "_Pragma", "__extension__", "_Atomic"};

class Reader
{
public:
    std::vector<Defined> read(const std::string& text)
    {
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            readLine(text.substr(start, end - start));
            start = end + 1;
        }
        readDeclarations();
        return m_defined;
    }

private:
    void readLine(const std::string& line)
    {
        std::size_t i = line.find_first_not_of(" \t\r\f\v");
        if (i == std::string::npos)
            return;
        if (line[i] != '#') {
            tokenize(line);
            return;
        }
        const std::string directive = wordAt(line, line.find_first_not_of(" \t", i + 1));
        const std::size_t after = line.find_first_not_of(" \t", line.find(directive, i) + directive.size());
        const std::string name = after == std::string::npos ? "" : wordAt(line, after);
        if (directive == "define" && !name.empty())
            m_defined.push_back({name, name == m_testedName ? "header guard" : "macro"});
        m_testedName = directive == "ifndef" ? name : "";
    }

    static std::string wordAt(const std::string& line, std::size_t i)
    {
        if (i == std::string::npos || i >= line.size() || !isIdentifierStart(line[i]))
            return "";
        std::size_t end = i;
        while (end < line.size() && isIdentifierChar(line[end]))
            ++end;
        return line.substr(i, end - i);
    }

    void tokenize(const std::string& line)
    {
        for (std::size_t i = 0; i < line.size();) {
            const char c = line[i];
            if (isIdentifierStart(c)) {
                const std::size_t start = i;
                while (i < line.size() && isIdentifierChar(line[i]))
                    ++i;
                m_tokens.push_back(line.substr(start, i - start));
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                while (i < line.size() && (isIdentifierChar(line[i]) || line[i] == '.'))
                    ++i;
                m_tokens.push_back("0");
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else {
                m_tokens.push_back(std::string(1, c));
                ++i;
            }
        }
    }

    const std::string& token(std::size_t i) const
    {
        static const std::string none;
        return i < m_tokens.size() ? m_tokens[i] : none;
    }

    void readDeclarations()
    {
        // For each open brace: whether it opens the body of an enumeration.
        std::vector<bool> braces;
        int parens = 0;
        bool typedefStatement = false;
        bool enumPending = false;
        // The open `extern "C" {` blocks (the string is blanked): what they hold stays at file scope.
        int linkageBlocks = 0;
        for (std::size_t i = 0; i < m_tokens.size(); ++i) {
            const std::string& t = m_tokens[i];
            const bool fileScope = braces.empty();
            if (t == "{" && fileScope && i > 0 && m_tokens[i - 1] == "extern") {
                ++linkageBlocks;
            } else if (t == "{") {
                braces.push_back(enumPending);
                enumPending = false;
            } else if (t == "}" && fileScope && linkageBlocks > 0) {
                --linkageBlocks;
            } else if (t == "}") {
                if (!braces.empty())
                    braces.pop_back();
            } else if (t == "(") {
                ++parens;
            } else if (t == ")") {
                parens = parens > 0 ? parens - 1 : 0;
            } else if (t == ";") {
                enumPending = false;
                if (fileScope) {
                    typedefStatement = false;
                    parens = 0;
                }
            } else if (isIdentifierStart(t[0])) {
                readIdentifier(i, fileScope, !braces.empty() && braces.back(), parens, typedefStatement,
                               enumPending);
            }
        }
    }

    void readIdentifier(std::size_t& i, bool fileScope, bool inEnumeration, int parens,
                        bool& typedefStatement, bool& enumPending)
    {
        const std::string& t = m_tokens[i];
        const std::string& next = token(i + 1);
        if (t == "struct" || t == "union" || t == "enum") {
            enumPending = t == "enum";
            if (!next.empty() && isIdentifierStart(next[0])) {
                m_defined.push_back({next, "tag"});
                ++i;
            }
            return;
        }
        if (inEnumeration) {
            const std::string previous = i > 0 ? m_tokens[i - 1] : std::string();
            if (parens == 0 && (previous == "{" || previous == ","))
                m_defined.push_back({t, "enumerator"});
            return;
        }
        if (!fileScope)
            return;
        if (t == "typedef") {
            typedefStatement = true;
            return;
        }
        const char* declared = typedefStatement ? "type" : "object";
        // "(" then "*" opens a declarator of a pointer to a function, after its type.
        if (parens == 0 && next == "(" && token(i + 2) != "*" && notFunctions.count(t) == 0)
            m_defined.push_back({t, typedefStatement ? "type" : "function"});
        else if (parens == 0 && (next == ";" || next == "," || next == "=" || next == "["))
            m_defined.push_back({t, declared});
        else if (parens == 1 && i >= 2 && m_tokens[i - 1] == "*" && m_tokens[i - 2] == "(" && next == ")")
            m_defined.push_back({t, declared});
    }

    std::vector<Defined> m_defined;
    std::vector<std::string> m_tokens;
    // The name of the `#ifndef` just read: a `#define` of it is the header's guard.
    std::string m_testedName;
};

} // namespace

std::vector<Defined> read(const std::string& text)
{
    return Reader().read(plainText(text));
}

} // namespace headerNames
