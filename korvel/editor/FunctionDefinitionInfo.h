#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

class ParseNode;

// One call of a definition as the parser reads it: the operation, the target
// it names and where the target's text begins (a position in the source text,
// or an offset in the call's own text while the call is being split).
struct ParsedCall
{
    QString operation;
    QString target;
    int targetStart = 0;
};

// A place between two tokens of a definition's body where a statement may be
// put: between two statements of a sequence, or before its first or after its
// last statement. Positions in the source text.
struct StatementGap
{
    // The end of the token before the gap and the start of the token after it.
    int from = 0;
    int to = 0;
    // The start of the statement beside the gap: the one before it, else the
    // one after it.
    int neighbour = 0;
};

// The places for statements in a definition's own body, in the sequences of
// its statements at every depth, not in the definitions nested in it; in the
// order of the text.
struct StatementGaps
{
    QList<StatementGap> gaps;
    // The gap after the last statement of the body's outermost sequence, before
    // the end of the body or its exception handlers; -1 when there is none.
    int last = -1;
    // The gap right before the first loop among the body's statements, at any
    // depth, in the order of the text; -1 when the body holds none.
    int firstLoop = -1;
};

// A function definition that a parse built: its name, the calls made inside
// it that name a target, as (operation, target) pairs in the order the parser
// met them, and its rule node (valid until its removal is reported).
struct FunctionDefinitionInfo
{
    QString name;
    QList<QPair<QString, QString>> calls;
    ParseNode *node = nullptr;
};

Q_DECLARE_METATYPE(FunctionDefinitionInfo)
