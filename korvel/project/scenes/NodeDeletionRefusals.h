#pragma once

#include <QString>
#include <QStringList>

class PXNode;

// What the topology diagram and the node group's menu tell the user when they
// refuse to delete a node.
namespace NodeDeletionRefusals {

// The names of the entities mapped to the node, in the model's order.
QStringList mappedEntityNames(const PXNode *node);
// The refusal of a node that belongs to a node group.
QString groupMember(const PXNode *node);
// The refusal of a node with entities mapped to it.
QString mappedEntities(const PXNode *node, const QStringList &entityNames);

} // namespace NodeDeletionRefusals
