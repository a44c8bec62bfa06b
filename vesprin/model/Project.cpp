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

Project::~Project()
{
    emit projectUnderRemoving();
    const auto remaining = nodes;
    for (const auto& node : remaining)
        removeNode(node.data());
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
    nodes.remove(fileName);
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

bool Project::containsNodeId(int id) const
{
    return nodeById(id) != nullptr;
}
