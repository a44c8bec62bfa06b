#pragma once

#include <QtGlobal>

#include <string_view>

// A reference in XML text: &name; to a general entity, &#digits; or &#xhex; to a
// character, or %name; to a parameter entity.
struct XmlReference {
    enum class Status { Complete, Incomplete, Malformed };

    // Reads the reference that `text` starts with (at its `opener`, '&' or '%'). A
    // character reference to a code point that XML does not allow is Malformed;
    // Incomplete means the text ends before the ';' unless `textEnds`.
    static Status read(std::string_view text, bool textEnds, XmlReference* reference, char opener = '&');

    bool isCharacter() const { return name.empty(); }
    // The character of one of the five predefined entities (lt, gt, amp, apos, quot).
    bool predefined(quint32* character) const;

    size_t length = 0;     // bytes up to and with the ';'
    std::string_view name; // the entity's name; empty for a character reference
    quint32 code = 0;      // the character of a character reference
};
