#pragma once

#include <QString>

// One token as a scanner delivers it. The kind is the terminal number of the
// language's parser tables; 0 is the end of the text in every language.
struct Token
{
    int kind = 0;
    int start = 0;  // first UTF-16 code unit of the token in the scanned text
    int end = 0;    // one past its last code unit
    QString text;
};
