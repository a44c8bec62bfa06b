/*
 * Classifies and converts the UTF-8 bytes of XML text. A table built at compile time answers for
 * single bytes below 0x80; longer characters go through decodeUtf8, and their code points are then
 * tested by range. A text cut off inside a character is reported apart from a wrong one, so that a
 * reader can come back with more bytes.
 */
#include "model/XmlCharacters.h"

namespace XmlCharacters {

namespace {

constexpr std::array<quint8, 256> makeByteClasses()
{
    std::array<quint8, 256> classes{};
    for (int c = 0x20; c < 0x7F; ++c) {
        classes[c] |= TextByte | ValueByte;
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter || c == '_' || c == ':')
            classes[c] |= NameStartByte | NameByte;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.')
            classes[c] |= NameByte;
    }
    // Clears bits that the loop above has set, so it has to come after it: ']' loses only
    // TextByte, while '<' and '&' lose ValueByte too.
    for (int c : {'<', '&', ']'})
        classes[c] &= quint8(~TextByte);
    for (int c : {'<', '&', '"', '\''})
        classes[c] &= quint8(~ValueByte);
    for (int c : {' ', '\t', '\n', '\r'})
        classes[c] |= SpaceByte;
    // Tab and carriage return lie below 0x20, where the first loop does not reach; line feed stays
    // without TextByte.
    classes['\t'] |= TextByte;
    classes['\r'] |= TextByte;
    return classes;
}

bool inRange(quint32 code, quint32 low, quint32 high)
{
    return code >= low && code <= high;
}

} // namespace

constexpr std::array<quint8, 256> byteClasses = makeByteClasses();

Decoded decodeUtf8(const char* p, const char* end, quint32* code, int* length)
{
    const auto byte = [p](int i) { return static_cast<unsigned char>(p[i]); };
    const unsigned char lead = byte(0);
    int size = 0;
    quint32 value = 0;
    quint32 lowest = 0;
    if (lead < 0x80) {
        *code = lead;
        *length = 1;
        return Decoded::Character;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        value = lead & 0x1F;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        value = lead & 0x0F;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        value = lead & 0x07;
        lowest = 0x10000;
    } else {
        return Decoded::Invalid;
    }
    for (int i = 1; i < size; ++i) {
        if (p + i >= end)
            return Decoded::Incomplete;
        if ((byte(i) & 0xC0) != 0x80)
            return Decoded::Invalid;
        // Each continuation byte adds six bits: for E2 82 AC the value goes from 0x2 to 0x82 to
        // 0x20AC.
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // The lower bound refuses overlong forms: E0 80 80 decodes to 0, below 0x800. F4 90 80 80
    // gives 0x110000, past the last code point.
    if (value < lowest || value > 0x10FFFF || inRange(value, 0xD800, 0xDFFF))
        return Decoded::Invalid;
    *code = value;
    *length = size;
    return Decoded::Character;
}

bool isChar(quint32 code)
{
    return code == 0x9 || code == 0xA || code == 0xD || inRange(code, 0x20, 0xD7FF)
        || inRange(code, 0xE000, 0xFFFD) || inRange(code, 0x10000, 0x10FFFF);
}

bool isNameStartChar(quint32 code)
{
    if (code < 0x80)
        return is(static_cast<char>(code), NameStartByte);
    // Gaps between the ranges refuse single characters: 0xD7 falls between 0xD6 and 0xD8, 0x37E
    // between 0x37D and 0x37F.
    return inRange(code, 0xC0, 0xD6) || inRange(code, 0xD8, 0xF6) || inRange(code, 0xF8, 0x2FF)
        || inRange(code, 0x370, 0x37D) || inRange(code, 0x37F, 0x1FFF) || inRange(code, 0x200C, 0x200D)
        || inRange(code, 0x2070, 0x218F) || inRange(code, 0x2C00, 0x2FEF) || inRange(code, 0x3001, 0xD7FF)
        || inRange(code, 0xF900, 0xFDCF) || inRange(code, 0xFDF0, 0xFFFD) || inRange(code, 0x10000, 0xEFFFF);
}

bool isNameChar(quint32 code)
{
    if (code < 0x80)
        return is(static_cast<char>(code), NameByte);
    return isNameStartChar(code) || code == 0xB7 || inRange(code, 0x300, 0x36F) || inRange(code, 0x203F, 0x2040);
}

NameRead readNameSlowly(const char* p, const char* end, bool textEnds, const char** nameEnd)
{
    const char* q = p;
    while (q < end) {
        quint32 code = 0;
        int length = 0;
        const Decoded decoded = decodeUtf8(q, end, &code, &length);
        if (decoded == Decoded::Incomplete && !textEnds)
            return NameRead::Incomplete;
        if (decoded != Decoded::Character || !(q == p ? isNameStartChar(code) : isNameChar(code)))
            break;
        q += length;
    }
    // With textEnds false, "ab" at the end of the bytes is Incomplete, as "abc" may follow; with
    // it true the same bytes are a Name. An empty text gives Incomplete or None in the same way.
    if (q == end && !textEnds)
        return NameRead::Incomplete;
    *nameEnd = q;
    return q == p ? NameRead::None : NameRead::Name;
}

const char* findInvalid(const char* begin, const char* end, Problem* problem)
{
    for (const char* p = begin; p < end;) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        if (byte >= 0x20 && byte < 0x80) {
            ++p;
            continue;
        }
        quint32 code = 0;
        int length = 0;
        const Decoded decoded = decodeUtf8(p, end, &code, &length);
        // A zero byte decodes well but fails isChar and gives NotChar; a lone 0x80 gives
        // BadSequence.
        if (decoded != Decoded::Character || !isChar(code)) {
            *problem = decoded == Decoded::Incomplete ? Problem::Incomplete
                : decoded == Decoded::Invalid        ? Problem::BadSequence
                                                     : Problem::NotChar;
            return p;
        }
        p += length;
    }
    *problem = Problem::None;
    return end;
}

qint64 utf16Length(const char* begin, const char* end)
{
    qint64 units = 0;
    for (const char* c = begin; c < end; ++c) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        // A character counts once, at its first byte; one led by 0xF0 or more counts again for its
        // surrogate pair. 'a', U+20AC and U+1F600 take 8 bytes and give 1 + 1 + 2 = 4 units.
        units += (byte & 0xC0) != 0x80 ? 1 : 0;
        units += byte >= 0xF0 ? 1 : 0;
    }
    return units;
}

// Appends without checking the code, so the caller must keep out surrogates and values above
// 0x10FFFF. U+20AC takes the three-byte branch: 0xE2, 0x82, 0xAC.
void appendUtf8(std::string* text, quint32 code)
{
    if (code < 0x80) {
        text->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        text->push_back(static_cast<char>(0xC0 | (code >> 6)));
        text->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        text->push_back(static_cast<char>(0xE0 | (code >> 12)));
        text->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        text->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        text->push_back(static_cast<char>(0xF0 | (code >> 18)));
        text->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        text->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        text->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

} // namespace XmlCharacters
