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

    QColor color;
    QSharedPointer<QTreeWidgetItem> treeItem;
    int id;
    int priority;
    QString name;
    Node* node;
};
