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
