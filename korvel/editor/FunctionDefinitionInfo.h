#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

class ParseNode;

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
