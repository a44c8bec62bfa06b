#include "model/HeaderDeclarations.h"

#include <cstring>

const char* kindText(NameKind kind)
{
    static const char* const texts[] = {"macro", "header guard", "type", "tag", "enumerator", "function", "object"};
    return texts[static_cast<unsigned>(kind)];
}

HeaderDeclarations::HeaderDeclarations(Output output)
    : m_output(std::move(output))
{
}

void HeaderDeclarations::identifier(std::string_view word)
{
    m_othersInARow = 0;
    Token& token = push();
    token.punctuator = 0;
    token.word = wordOf(word);
    token.setText(word);
    judgeReady();
}

// A punctuator that no judgement looks for, after two such in a row, is dropped: a
// token is judged by the two tokens before and the two after it, and a third such
// punctuator in a row changes no judgement.
void HeaderDeclarations::punctuator(char c)
{
    const bool judging = isJudging(c);
    if (!judging && m_othersInARow >= margin)
        return;
    m_othersInARow = judging ? 0 : m_othersInARow + 1;
    Token& token = push();
    token.punctuator = c;
    token.word = Word::None;
    judgeReady();
}

bool HeaderDeclarations::isJudging(char c)
{
    switch (c) {
    case '{':
    case '}':
    case '(':
    case ')':
    case ';':
    case ',':
    case '=':
    case '[':
    case '*':
        return true;
    default:
        return false;
    }
}

void HeaderDeclarations::finish()
{
    const std::size_t end = m_count;
    for (std::size_t i = 0; i < margin; ++i) {
        Token& none = push();
        none.punctuator = ' ';
        none.word = Word::None;
    }
    while (m_next < end)
        judge(m_next++);
}

// The words that begin declarations, and those followed by parentheses at file scope
// without being functions; looked for among the words of their first letter.
HeaderDeclarations::Word HeaderDeclarations::wordOf(std::string_view word)
{
    const auto among = [word](std::initializer_list<std::string_view> words) {
        for (std::string_view w : words)
            if (w == word)
                return true;
        return false;
    };
    switch (word[0]) {
    case 's':
        return word == "struct" ? Word::Struct
            : among({"sizeof", "static_assert"}) ? Word::NotFunction
                                                 : Word::Name;
    case 'u':
        return word == "union" ? Word::Union : Word::Name;
    case 'e':
        return word == "enum" ? Word::Enum : word == "extern" ? Word::Extern : Word::Name;
    case 't':
        return word == "typedef" ? Word::Typedef : word == "typeof" ? Word::NotFunction : Word::Name;
    case 'a':
        return among({"asm", "alignas"}) ? Word::NotFunction : Word::Name;
    case '_':
        return among({"__attribute__", "__attribute", "__declspec", "__asm__", "__asm", "_Alignas", "_Static_assert",
                      "__typeof__", "__typeof", "_Pragma", "__extension__", "_Atomic"})
            ? Word::NotFunction
            : Word::Name;
    default:
        return Word::Name;
    }
}

void HeaderDeclarations::Token::setText(std::string_view text)
{
    if (room.size() < text.size())
        room.resize(text.size());
    std::memcpy(room.data(), text.data(), text.size());
    size = text.size();
}

HeaderDeclarations::Token& HeaderDeclarations::push()
{
    return m_tokens[m_count++ & (window - 1)];
}

// Judges every token that has its two tokens after it.
void HeaderDeclarations::judgeReady()
{
    while (m_next + margin < m_count)
        judge(m_next++);
}

void HeaderDeclarations::judge(std::size_t index)
{
    const Token& t = at(index);
    const bool fileScope = m_braceDepth == 0;
    if (t.isWord()) {
        judgeIdentifier(index, fileScope);
    } else if (t.is('{') && fileScope && at(index - 1).word == Word::Extern) {
        ++m_linkageBlocks;
    } else if (t.is('{')) {
        m_braces.push_back(m_enumPending);
        ++m_braceDepth;
        m_inEnumeration = m_enumPending;
        m_enumPending = false;
    } else if (t.is('}') && fileScope && m_linkageBlocks > 0) {
        --m_linkageBlocks;
    } else if (t.is('}') && !fileScope) {
        m_braces.pop_back();
        --m_braceDepth;
        m_inEnumeration = m_braceDepth > 0 && m_braces.back();
    } else if (t.is('(')) {
        ++m_parens;
    } else if (t.is(')')) {
        m_parens = m_parens > 0 ? m_parens - 1 : 0;
    } else if (t.is(';')) {
        m_enumPending = false;
        if (fileScope) {
            m_typedefStatement = false;
            m_parens = 0;
        }
    }
}

void HeaderDeclarations::judgeIdentifier(std::size_t index, bool fileScope)
{
    const Token& t = at(index);
    const Token& next = at(index + 1);
    if (t.word == Word::Struct || t.word == Word::Union || t.word == Word::Enum) {
        m_enumPending = t.word == Word::Enum;
        if (next.isWord()) {
            m_output(next.text(), NameKind::Tag);
            // The tag is no declaration of its own.
            ++m_next;
        }
        return;
    }
    if (m_inEnumeration) {
        const Token& previous = at(index - 1);
        if (m_parens == 0 && (previous.is('{') || previous.is(',')))
            m_output(t.text(), NameKind::Enumerator);
        return;
    }
    if (!fileScope)
        return;
    if (t.word == Word::Typedef) {
        m_typedefStatement = true;
        return;
    }
    const NameKind declared = m_typedefStatement ? NameKind::Type : NameKind::Object;
    // "(" then "*" opens a declarator of a pointer to a function, after its type.
    if (m_parens == 0 && next.is('(') && !at(index + 2).is('*') && t.word != Word::NotFunction)
        m_output(t.text(), m_typedefStatement ? NameKind::Type : NameKind::Function);
    else if (m_parens == 0 && (next.is(';') || next.is(',') || next.is('=') || next.is('[')))
        m_output(t.text(), declared);
    else if (m_parens == 1 && at(index - 1).is('*') && at(index - 2).is('(') && next.is(')'))
        m_output(t.text(), declared);
}
