#pragma once

#include "model/TracerItem.h"

#include <QHash>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class Node;
class QTreeWidgetItem;

// One folder of trace files with the nodes opened from it, keyed by file name.
class Project : public QObject, public TracerItem
{
    Q_OBJECT
public:
    Project(const QString& folder, QTreeWidgetItem* parentItem);
    ~Project() override;

    bool containsNode(const QString& fileName) const;
    void addNode(Node* node);
    int removeNode(Node* node);
    Node* nodeById(int id) const;
    // A reference to one of the project's nodes that reads null once the node is
    // destroyed, whoever learns of its removal first; null for a node it does not hold.
    QWeakPointer<Node> guarded(const Node* node) const;
    bool containsNodeId(int id) const;
    void showInfo(TracerItemCategory category, QTableWidget* table, int data1, int data2) override;

    const QString folder;
    QSharedPointer<QTreeWidgetItem> treeItem;
    QHash<QString, QSharedPointer<Node>> nodes;

signals:
    void nodeUnderRemoving(Node* node);
    void nodeWasRemoved(QString nodeName);
    void projectUnderRemoving();
};
