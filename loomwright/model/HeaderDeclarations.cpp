#include "model/HeaderDeclarations.h"

#include <algorithm>
#include <cstdint>

const char* kindText(NameKind kind)
{
    static const char* const texts[] = {"macro", "header guard", "type", "tag", "enumerator", "function", "object"};
    return texts[static_cast<unsigned>(kind)];
}

HeaderDeclarations::HeaderDeclarations(Output output)
    : m_output(std::move(output))
{
}

void HeaderDeclarations::finish()
{
    // Two tokens that are none.
    for (int i = 0; i < 2; ++i)
        if (m_waiting != 0)
            resolve(None, {});
}

void HeaderDeclarations::conclude(Judgement& judgement, Token after)
{
    using Wait = Judgement::Wait;
    if (judgement.wait == Wait::Output || !is(after, Punctuator::Star))
        m_output(judgement.name(), judgement.kind);
    judgement.wait = Wait::Nothing;
    --m_waiting;
}

void HeaderDeclarations::judgeDeclarator(Token word, std::string_view text)
{
    const auto bit = [](Punctuator p) { return 1u << static_cast<unsigned>(p); };
    const bool outsideParens = m_scope.parens == 0;
    const bool pointerInParens = m_scope.parens == 1 && is(m_previous[0], Punctuator::Star)
        && is(m_previous[1], Punctuator::OpenParen);
    if (!outsideParens && !pointerInParens)
        return;
    Judgement& judgement = newest();
    judgement.wait = Judgement::Wait::Declarator;
    judgement.kind = m_scope.typedefStatement ? NameKind::Type : NameKind::Object;
    judgement.functionKind = m_scope.typedefStatement ? NameKind::Type : NameKind::Function;
    judgement.declaredBefore = outsideParens ? bit(Punctuator::Semicolon) | bit(Punctuator::Comma)
            | bit(Punctuator::Equals) | bit(Punctuator::OpenBracket)
                                             : bit(Punctuator::CloseParen);
    judgement.functionBeforeParen = outsideParens && word != NotFunction;
    judgement.setName(text);
    ++m_waiting;
}

// A brace after `extern` at file scope opens a linkage block; one after `enum` (and
// its tag) the body of an enumeration.
void HeaderDeclarations::openSpecialBrace()
{
    if (m_scope.atFileScope() && m_previous[0] == Extern)
        return;
    if (m_enumPending) {
        m_enumerations.push_back(m_scope.braces + 1);
        m_scope.enumeration = m_scope.braces + 1;
        m_enumPending = false;
    }
    ++m_scope.braces;
}

// Deep in braces and parentheses a block of punctuators only adds to the counts,
// whatever their order, without a branch that the punctuators decide, since hostile
// text may be punctuation alone; near file scope each one is stepped through.
void HeaderDeclarations::Scope::read(const Punctuator* run, std::size_t count, Enumerations& enumerations)
{
    const std::size_t blockSize = 16;
    Scope scope = *this;
    for (std::size_t at = 0; at < count; at += blockSize) {
        const std::size_t block = std::min(blockSize, count - at);
        if (scope.deeperThan(block)) {
            scope.addCounts(run + at, block);
            continue;
        }
        for (std::size_t i = at; i < at + block; ++i)
            scope.step(run[i], enumerations);
    }
    *this = scope;
}

bool HeaderDeclarations::Scope::deeperThan(std::size_t count) const
{
    return braces > enumeration + count && parens >= 0 && static_cast<std::size_t>(parens) >= count;
}

// The braces in the high half of a sum, the parentheses in the low one.
void HeaderDeclarations::Scope::addCounts(const Punctuator* run, std::size_t count)
{
    static const std::int64_t brace = std::int64_t(1) << 32;
    static const std::int64_t counts[] = {0, brace, -brace, 1, -1, 0, 0, 0, 0, 0, 0};
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += counts[static_cast<unsigned char>(run[i])];
    const auto parensAdded = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum));
    parens += parensAdded;
    braces += static_cast<std::size_t>((sum - parensAdded) >> 32);
}

void HeaderDeclarations::Scope::closeEnumeration(Enumerations& enumerations)
{
    enumerations.pop_back();
    enumeration = enumerations.empty() ? 0 : enumerations.back();
}
