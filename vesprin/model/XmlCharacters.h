#pragma once

#include <QtGlobal>

#include <array>
#include <string>

// The characters of XML 1.0 (fifth edition) as UTF-8 text: which code points a document
// may hold, which may start or continue a name, and the byte classes the reader's
// loops test first, leaving only the rare bytes to a closer look.
namespace XmlCharacters {

// Classes of the bytes below 0x80; the bytes of longer characters (0x80 and up) have none.
enum ByteClass : quint8 {
    NameStartByte = 1, // letters, '_' and ':'
    NameByte = 2,      // the name starts, digits, '-' and '.'
    SpaceByte = 4,     // ' ', '\t', '\n' and '\r'
    TextByte = 8,      // character data that needs no closer look: printable, '\t', '\r'; not '<', '&', ']'
    ValueByte = 16,    // attribute value text that needs no closer look: printable; not '<', '&', quotes
};
extern const std::array<quint8, 256> byteClasses;

inline bool is(char c, ByteClass byteClass)
{
    return (byteClasses[static_cast<unsigned char>(c)] & byteClass) != 0;
}

enum class Decoded { Character, Incomplete, Invalid };

// Reads the character that starts at `p` (before `end`), `*length` bytes long. Incomplete
// when the bytes end inside it; Invalid for bytes that are no UTF-8 character: a stray
// continuation byte, an overlong form, an encoded surrogate, a value above U+10FFFF.
Decoded decodeUtf8(const char* p, const char* end, quint32* code, int* length);

// Code points a document may hold: tab, line feed, carriage return, U+0020..U+D7FF,
// U+E000..U+FFFD, U+10000..U+10FFFF.
bool isChar(quint32 code);
bool isNameStartChar(quint32 code);
bool isNameChar(quint32 code);

enum class NameRead { Name, None, Incomplete };

NameRead readNameSlowly(const char* p, const char* end, bool textEnds, const char** nameEnd);

// Reads the XML name that starts at `p`: Name with *nameEnd just after it, None when
// no name starts there, Incomplete when the text ends inside one of its characters or
// right after it, where it might go on, unless `textEnds`.
inline NameRead readName(const char* p, const char* end, bool textEnds, const char** nameEnd)
{
    if (p < end && is(*p, NameStartByte)) {
        const char* q = p + 1;
        while (q < end && is(*q, NameByte))
            ++q;
        if (q < end && static_cast<unsigned char>(*q) < 0x80) {
            *nameEnd = q;
            return NameRead::Name;
        }
    }
    return readNameSlowly(p, end, textEnds, nameEnd);
}

enum class Problem { None, Incomplete, BadSequence, NotChar };

// The first byte of [begin, end) that does not start a whole XML character, or end;
// *problem says why (None at end).
const char* findInvalid(const char* begin, const char* end, Problem* problem);

// Length in UTF-16 units of valid UTF-8 text.
qint64 utf16Length(const char* begin, const char* end);

void appendUtf8(std::string* text, quint32 code);

} // namespace XmlCharacters
