#pragma once

#include "model/TracerItem.h"

#include <QColor>
#include <QSharedPointer>
#include <QString>

class Node;
class QTreeWidgetItem;

// Common part of the tasks and hubs of a node.
class NodeItem : public TracerItem
{
public:
    NodeItem(int id, const QString& name, const QColor& color, TracerItemCategory category,
             Node* node);
    NodeItem(int id, int priority, const QString& name, const QColor& color,
             TracerItemCategory category, Node* node);
    ~NodeItem() override;

    // A light colour from the unseeded standard generator: each channel in 191..255.
    static QColor randomLightColor();

    // The item's row of the item tree, made on the first call: a node makes the rows of
    // its tasks and hubs when the tree first shows them (Node::fillItemRows). Null for a
    // hub of another node, which the tree never shows.
    QTreeWidgetItem* makeTreeItem();

    QColor color;
    QSharedPointer<QTreeWidgetItem> treeItem; // null until made
    int id;
    int priority;
    QString name;
    Node* node;
};
