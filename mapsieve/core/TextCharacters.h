#ifndef MAPSIEVE_TEXTCHARACTERS_H
#define MAPSIEVE_TEXTCHARACTERS_H

#include <cstddef>
#include <string>
#include <string_view>

// Symbol and file names are bytes that nm and the command line pass on as they are;
// these read them as UTF-8 text.

// The length of the UTF-8 character at position, with its code point; 0 when the bytes
// there are no UTF-8 character (a stray continuation byte, an overlong or cut-short
// sequence, a surrogate, a code point above U+10FFFF).
size_t utf8Character(std::string_view text, size_t position, char32_t& codePoint);

// The text as it may be printed: control characters (C0, DEL, C1) and bytes that are
// no UTF-8 character are written as \xNN, one per byte, so that no name can move the
// cursor, change colours or otherwise drive the terminal. Other text is unchanged.
std::string visibleText(std::string_view text);

// A name of the listing in a warning or an error line: visible as visibleText
// writes it, and at most its first 256 bytes, followed by "…", so that a huge
// symbol cannot flood standard error. (The report shows names whole.)
std::string shownText(std::string_view text);

#endif
