#include "cgcore/ShownText.h"

namespace {

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::string shown(std::string_view text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return std::string(text);
    // The cut falls before a character, never inside one.
    std::size_t end = bytes;
    while (end > 0 && isContinuationByte(text[end]))
        --end;
    return std::string(text.substr(0, end)) + "\u2026";
}
