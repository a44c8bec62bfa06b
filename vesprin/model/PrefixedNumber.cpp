/*
 * Turns number texts into 32-bit integers in two steps: a shared reader yields sign and 64-bit
 * magnitude, then toInt and toUInt check the range of their own type. Plain decimals take a quick
 * path; white space, plus signs, prefixes and leading zeros go the longer way. Both write *value
 * only on success, and the slow OrZero functions turn a failure into 0.
 */
#include "model/PrefixedNumber.h"

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Above every base in use, so the caller's digit check refuses the character.
    return 99;
}

// Plain decimal digits with an optional minus, a single 0 or no leading zero, short
// enough not to overflow: the form nearly every value of a trace file has.
bool readPlainDecimal(std::string_view text, bool* negative, quint64* magnitude)
{
    const size_t size = text.size();
    const bool minus = size > 0 && text[0] == '-';
    const size_t first = minus ? 1 : 0;
    // Eighteen digits stay below 10^18, which 64 bits hold. A text such as "017" is left to the
    // prefix handling, which may read it as octal.
    if (size == first || size - first > 18 || text[first] < '0' || text[first] > '9'
        || (text[first] == '0' && size - first > 1))
        return false;
    quint64 value = 0;
    for (size_t i = first; i < size; ++i) {
        // A character below '0' wraps to a huge unsigned value, so one comparison refuses both
        // sides.
        const unsigned digit = unsigned(text[i]) - '0';
        if (digit > 9)
            return false;
        value = value * 10 + digit;
    }
    *negative = minus;
    *magnitude = value;
    return true;
}

// Reads sign and magnitude; the magnitude is limited to what fits 33 bits.
bool readMagnitude(std::string_view text, int base, bool* negative, quint64* magnitude)
{
    *negative = false;
    // Up to 18 digits can come back from here, past the limit below, so callers must check the
    // range themselves.
    if (readPlainDecimal(text, negative, magnitude))
        return true;
    text = trimmed(text);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        *negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (base == 0) {
        // In base 0, "0x1F" gives 31 and "017" gives 15, while a lone 0 stays decimal.
        if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            base = 16;
            text.remove_prefix(2);
        } else if (text.size() >= 2 && text[0] == '0') {
            base = 8;
            text.remove_prefix(1);
        } else {
            base = 10;
        }
    }
    if (text.empty())
        return false;
    quint64 value = 0;
    for (char c : text) {
        const int digit = digitValue(c);
        if (digit >= base)
            return false;
        value = value * static_cast<quint64>(base) + static_cast<quint64>(digit);
        // Checked after each digit, so the next multiplication starts from at most 2^33 and cannot
        // overflow 64 bits.
        if (value > (quint64(1) << 33))
            return false;
    }
    *magnitude = value;
    return true;
}

} // namespace

namespace PrefixedNumber {

bool toInt(std::string_view text, int base, qint32* value)
{
    bool negative = false;
    quint64 magnitude = 0;
    if (!readMagnitude(text, base, &negative, &magnitude))
        return false;
    // Negated in 64 bits, so that -2147483648 passes while 2147483648 is refused.
    const qint64 signedValue = negative ? -static_cast<qint64>(magnitude) : static_cast<qint64>(magnitude);
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return false;
    *value = static_cast<qint32>(signedValue);
    return true;
}

bool toUInt(std::string_view text, quint32* value)
{
    bool negative = false;
    quint64 magnitude = 0;
    if (!readMagnitude(text, 0, &negative, &magnitude) || negative || magnitude > UINT32_MAX)
        return false;
    *value = static_cast<quint32>(magnitude);
    return true;
}

qint32 intOrZeroSlowly(std::string_view text, int base)
{
    qint32 value = 0;
    return toInt(text, base, &value) ? value : 0;
}

quint32 uintOrZeroSlowly(std::string_view text)
{
    quint32 value = 0;
    return toUInt(text, &value) ? value : 0;
}

} // namespace PrefixedNumber
