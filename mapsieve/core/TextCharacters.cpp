/*
 * Decodes UTF-8 one character at a time and uses that to make text printable. The decoder returns
 * the character's length, or 0 where the bytes form no valid character; the escaping loop advances
 * by that length and writes control characters and invalid bytes as escapes.
 */
#include "core/TextCharacters.h"

#include "cgcore/ShownText.h"

#include <cstdio>

namespace {

bool isContinuationByte(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

bool isControlCharacter(char32_t codePoint)
{
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

void appendEscapedByte(std::string& text, unsigned char byte)
{
    // Room for four characters, such as \x1b, and the terminating null.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    text += escaped;
}

} // namespace

// The position must lie inside the text. After a return of 0 the code point may be unset or half
// built, so it must not be used.
size_t utf8Character(std::string_view text, size_t position, char32_t& codePoint)
{
    const unsigned char lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    // The sequence's length, the bits its lead byte carries, and the smallest code
    // point that needs that length (a smaller one would be an overlong form).
    size_t length;
    char32_t smallest;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        smallest = 0x80;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        smallest = 0x800;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        smallest = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() - position < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[position + i]);
        if (!isContinuationByte(byte))
            return 0;
        // Each further byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 0x29 = 0xE9.
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < smallest || surrogate || codePoint > 0x10FFFF)
        return 0;
    return length;
}

std::string visibleText(std::string_view text)
{
    std::string visible;
    visible.reserve(text.size());
    for (size_t position = 0; position < text.size();) {
        char32_t codePoint;
        const size_t length = utf8Character(text, position, codePoint);
        // An invalid byte is escaped alone, so decoding resumes at the very next byte.
        const size_t step = length ? length : 1;
        if (length == 0 || isControlCharacter(codePoint)) {
            // A control character can take two bytes: U+0085 comes out as \xc2\x85.
            for (size_t i = 0; i < step; ++i)
                appendEscapedByte(visible, static_cast<unsigned char>(text[position + i]));
        } else {
            visible.append(text, position, step);
        }
        position += step;
    }
    return visible;
}

std::string shownText(std::string_view text)
{
    // Escaping comes last, so control characters in the result of shown are made visible too.
    return visibleText(shown(text));
}
