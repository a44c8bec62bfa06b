#pragma once

#include "editor/FlowLexer.h"

// The scanner of Ada sources. Its token kinds are the terminal numbers of the
// Ada parser tables (AdaParser_grammar). Numbers, blanks and most operators
// follow the C scanner; comments, reserved words, dotted identifiers, string
// and character literals, attribute marks and a few delimiters are Ada's.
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
        Array = 48, Of = 49, Declare = 50,
        // Reserved words that the grammar tells apart from the others (51 is
        // the grammar's recovered region, no token).
        Record = 52, Select = 53, Do = 54, Private = 55, Task = 56, Protected = 57, Entry = 58,
        Accept = 59, Separate = 60, New = 61, Renames = 62, Abstract = 63, Generic = 64,
        Type = 65, Subtype = 66, Overriding = 67, And = 68, Or = 69
    };

    // Whether the token that starts at `position` depends on the character
    // before it: an apostrophe after a name is an attribute mark, elsewhere
    // it opens a character literal.
    bool readsBefore(int position) const override;

    AdaLexer() : FlowLexer(Blanks, NewLine, Comment) {}

private:
    const QChar *matchToken(int *kind) const override;
    const QChar *matchComment() const;
    const QChar *matchWord(int *kind) const;
    const QChar *matchAdaString(const QChar *p) const;
};
