#pragma once

#include <QString>

// The text of a source as it is saved: every tab replaced by `width` spaces,
// except the tabs inside string and character literals, which are part of the
// program's data. Literals are found by the language's own rules: in C,
// strings, character constants and raw strings, with backslash escapes and
// outside comments; in Ada, strings (a doubled quote stays inside) and
// character literals, outside comments.
class TabExpansion
{
public:
    enum Language { C, Ada };

    // The widest tab a source takes, in characters: wider ones are no
    // layout anyone keeps, and each tab typed or saved becomes that many
    // spaces.
    static constexpr int largestWidth = 32;

    static QString expand(const QString &text, int width, Language language);
};
