#pragma once

#include <QString>

// One token as a scanner delivers it. The kind is the terminal number of the
// language's parser tables; 0 is the end of the text in every language.
struct Token
{
    int kind = 0;
    int start = 0;  // first UTF-16 code unit of the token in the scanned text
    int end = 0;    // one past its last code unit
    // How many characters from `end` on the scanner looked at to decide the
    // token: at least the one at its end, more when a longer attempt failed
    // or the token's extent depends on text after it (a branch of a
    // conditional that ends before the line that closes it). Looking for the
    // end of the text counts as looking at the character there.
    int lookahead = 1;
    QString text;
};
