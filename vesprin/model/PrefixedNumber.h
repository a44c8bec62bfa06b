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

// Up to nine decimal digits, without a leading zero unless the 0 stands alone, after
// an optional minus: the form of nearly every value in a trace file, which every base
// and type reads alike. False for any other text.
inline bool readShortDecimal(std::string_view text, bool* negative, quint32* magnitude)
{
    const char* p = text.data();
    const char* end = p + text.size();
    *negative = p < end && *p == '-';
    p += *negative ? 1 : 0;
    if (end - p < 1 || end - p > 9 || (*p == '0' && end - p > 1))
        return false;
    quint32 value = 0;
    for (; p < end; ++p) {
        const quint32 digit = quint32(static_cast<unsigned char>(*p)) - '0';
        if (digit > 9)
            return false;
        value = value * 10 + digit;
    }
    *magnitude = value;
    return true;
}

qint32 intOrZeroSlowly(std::string_view text, int base);
quint32 uintOrZeroSlowly(std::string_view text);

// The same, reading anything that is not a number as 0.
inline qint32 intOrZero(std::string_view text, int base = 0)
{
    bool negative = false;
    quint32 magnitude = 0;
    if (readShortDecimal(text, &negative, &magnitude))
        return negative ? -qint32(magnitude) : qint32(magnitude);
    return intOrZeroSlowly(text, base);
}

inline quint32 uintOrZero(std::string_view text)
{
    bool negative = false;
    quint32 magnitude = 0;
    if (readShortDecimal(text, &negative, &magnitude) && !negative)
        return magnitude;
    return uintOrZeroSlowly(text);
}

} // namespace PrefixedNumber
