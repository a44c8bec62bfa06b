/*
 * Scans C text into the numbers that a parser's tables expect: after the common tokens, matchToken
 * chooses a matcher by the token's first character, and the matcher returns where the token ends.
 */
#pragma once

#include "editor/FlowLexer.h"

#include <QStringView>

// The scanner of C sources. Its token kinds are the terminal numbers of the
// C parser tables (CParser_grammar).
class CLexer : public FlowLexer
{
public:
    enum Kind {
        EndOfText = 0, Preprocessor = 1, Case = 2, Comment = 3, Do = 5, Else = 6, Enum = 7,
        For = 8, If = 9, Struct = 10, Switch = 11, Union = 12, While = 13, Identifier = 14,
        Ellipsis = 16, Semicolon = 17, Colon = 18, LeftBrace = 19, RightBrace = 20,
        Assign = 21, LeftParen = 22, RightParen = 23, NewLine = 25, Blanks = 26,
        Operator = 27, Literal = 28
    };

    CLexer() : FlowLexer(Blanks, NewLine, Comment) {}

private:
    const QChar *matchToken(int *kind) const override;
    const QChar *matchSlash(int *kind) const;
    const QChar *matchLineCommentEnd(const QChar *q) const;
    const QChar *matchPreprocessorLine() const;
    const QChar *directiveLineEnd(const QChar *hash) const;
    QStringView directiveName(const QChar *hash) const;
    bool isFalseCondition(const QChar *hash) const;
    // `from` has to be where a directive line ends, as directiveLineEnd returns it, because the
    // search starts with the character after it.
    const QChar *skipBranches(const QChar *from, bool toNextBranch) const;
    const QChar *matchWord(int *kind) const;
};
