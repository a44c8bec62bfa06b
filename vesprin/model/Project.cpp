#include "model/Project.h"

#include "model/Node.h"
#include "model/TracerTreeItem.h"

#include <QTreeWidgetItem>

Project::Project(const QString& folder, QTreeWidgetItem* parentItem)
    : TracerItem(PROJECT)
    , folder(folder)
    , treeItem(QSharedPointer<TracerTreeItem>::create(this, PROJECT, folder))
{
    if (parentItem)
        parentItem->addChild(treeItem.data());
}

// The nodes leave one at a time, each gone before the next is announced: nothing that
// learned of a node's removal can be handed the node again, by the item tree moving its
// current row to a node still waiting to leave, say.
Project::~Project()
{
    emit projectUnderRemoving();
    while (!nodes.isEmpty())
        removeNode(nodes.begin().value().data());
}

bool Project::containsNode(const QString& fileName) const
{
    return nodes.contains(fileName);
}

void Project::addNode(Node* node)
{
    if (node)
        nodes.insert(node->fileName, QSharedPointer<Node>(node));
}

int Project::removeNode(Node* node)
{
    if (!node)
        return nodes.size();
    const QString fileName = node->fileName;
    emit nodeUnderRemoving(node);
    // Out of the table before it is destroyed: its rows leave the item tree as it goes,
    // and whatever the tree's next current row tells reads a consistent table.
    nodes.take(fileName).reset();
    emit nodeWasRemoved(fileName);
    return nodes.size();
}

Node* Project::nodeById(int id) const
{
    for (const auto& node : nodes) {
        if (node->id == id)
            return node.data();
    }
    return nullptr;
}

QWeakPointer<Node> Project::guarded(const Node* node) const
{
    const QSharedPointer<Node> held = node ? nodes.value(node->fileName) : QSharedPointer<Node>();
    if (held.data() != node)
        return {};
    return held;
}

bool Project::containsNodeId(int id) const
{
    return nodeById(id) != nullptr;
}
