#pragma once

#include "editor/FlowLexer.h"

// The scanner of Ada sources. Its token kinds are the terminal numbers of the
// Ada parser tables (AdaParser_grammar). Literals, blanks and most operators
// follow the C scanner; comments, reserved words, dotted identifiers and a
// few delimiters are Ada's.
class AdaLexer : public FlowLexer
{
public:
    enum Kind {
        EndOfText = 0, Case = 2, Comment = 3, For = 4, While = 5, Reserved = 6, Identifier = 7,
        Dot = 9, Ellipsis = 10, Semicolon = 11, Colon = 12, Assignment = 13, LeftParen = 14,
        RightParen = 15, NewLine = 17, Blanks = 18, Operator = 19, Literal = 20,
        Function = 21, Procedure = 22, Is = 23, Begin = 24, End = 25, Package = 26, Body = 27,
        Loop = 28, Exception = 29, In = 30, Out = 31, Comma = 32, Return = 33, With = 34,
        Use = 35, If = 36, Then = 37, Else = 38, Elsif = 39, Others = 40, When = 41,
        Arrow = 42, Null = 43, DoubleDot = 44, Reverse = 45, Goto = 46, Range = 47,
        Array = 48, Of = 49, Declare = 50
    };

private:
    const QChar *matchToken(int *kind) const override;
    const QChar *matchComment() const;
    const QChar *matchWord(int *kind) const;
};
