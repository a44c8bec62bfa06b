#pragma once

// The punctuators of a header that its directives and file-scope declarations turn
// on, as HeaderLexer hands them on (a digraph as the punctuator it stands for).
// Every other punctuator, and every number, is `Other`: none of them shapes a
// directive or a declaration, so they need not be told apart.
enum class Punctuator : unsigned char {
    Other,
    OpenBrace,
    CloseBrace,
    OpenParen,
    CloseParen,
    Semicolon,
    Comma,
    Equals,
    OpenBracket,
    Star,
    Hash
};
