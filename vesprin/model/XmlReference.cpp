/*
 * Reads one reference at the start of a text and tells how many bytes it takes. read() yields
 * either a character code or a name that views the caller's text, and predefined() can then turn
 * such a name into its character. The result is written only for Complete, so a caller may try
 * again with more text.
 */
#include "model/XmlReference.h"

#include "model/XmlCharacters.h"

namespace {

int digitValue(char c, int base)
{
    // 99 lies above both bases in use, so a character that is no digit ends as -1, as does 'a' in
    // base 10.
    int digit = 99;
    if (c >= '0' && c <= '9')
        digit = c - '0';
    else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
    return digit < base ? digit : -1;
}

} // namespace

XmlReference::Status XmlReference::read(std::string_view text, bool textEnds, XmlReference* reference, char opener)
{
    const auto ranOut = [textEnds] { return textEnds ? Status::Malformed : Status::Incomplete; };
    if (text.size() < 2)
        return ranOut();
    if (opener == '&' && text[1] == '#') {
        size_t at = 2;
        int base = 10;
        if (at < text.size() && text[at] == 'x') {
            base = 16;
            ++at;
        }
        const size_t digitsAt = at;
        quint32 value = 0;
        for (; at < text.size() && text[at] != ';'; ++at) {
            const int digit = digitValue(text[at], base);
            if (digit < 0)
                return Status::Malformed;
            // Checked after each digit: value is at most 0x10FFFF before the next step, and that
            // times 16 plus 15 still fits 32 bits.
            value = value * quint32(base) + quint32(digit);
            if (value > 0x10FFFF)
                return Status::Malformed;
        }
        if (at == text.size())
            return ranOut();
        // &#; has no digits and fails here; &#65; gives length 5 and code 65.
        if (at == digitsAt || !XmlCharacters::isChar(value))
            return Status::Malformed;
        reference->length = at + 1;
        reference->name = {};
        reference->code = value;
        return Status::Complete;
    }
    const char* nameEnd = nullptr;
    switch (XmlCharacters::readName(text.data() + 1, text.data() + text.size(), textEnds, &nameEnd)) {
    case XmlCharacters::NameRead::Incomplete: return Status::Incomplete;
    case XmlCharacters::NameRead::None: return Status::Malformed;
    case XmlCharacters::NameRead::Name: break;
    }
    const size_t semicolon = size_t(nameEnd - text.data());
    if (semicolon == text.size())
        return ranOut();
    if (text[semicolon] != ';')
        return Status::Malformed;
    reference->length = semicolon + 1;
    // For &lt; the semicolon is at index 3, so the name is the 2 bytes from index 1.
    reference->name = text.substr(1, semicolon - 1);
    reference->code = 0;
    return Status::Complete;
}

bool XmlReference::predefined(quint32* character) const
{
    static const struct {
        std::string_view name;
        char character;
    } entities[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    for (const auto& entity : entities) {
        if (name == entity.name) {
            *character = quint32(static_cast<unsigned char>(entity.character));
            return true;
        }
    }
    return false;
}
