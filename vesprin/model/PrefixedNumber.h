#pragma once

#include <QtGlobal>

#include <string_view>

// Integer texts of trace-file attributes, read the way Qt's string conversions read
// them: surrounding white space is ignored; base 0 takes an optional sign, then "0x"
// for hexadecimal, a leading 0 for octal, otherwise decimal. A text that is not such a
// number, or does not fit the type, gives no value.
namespace PrefixedNumber {

// Signed 32-bit, base 0 (prefixes) or 10.
bool toInt(std::string_view text, int base, qint32* value);
// Unsigned 32-bit, base 0; a minus sign is not a number.
bool toUInt(std::string_view text, quint32* value);

// The same, reading anything that is not a number as 0.
qint32 intOrZero(std::string_view text, int base = 0);
quint32 uintOrZero(std::string_view text);

} // namespace PrefixedNumber
