/*
 * Looks up which entities are mapped to a node and words the refusals; checking and showing them
 * is left to the callers.
 */
#include "project/scenes/NodeDeletionRefusals.h"

#include "project/KDNodeGroup.h"
#include "project/PXEntity.h"
#include "project/PXNode.h"
#include "project/PXSystem.h"

namespace NodeDeletionRefusals {

QStringList mappedEntityNames(const PXNode *node)
{
    QStringList names;
    // The lookup goes by the node's full name. An empty result is what lets the callers go on with
    // the deletion.
    for (const PXEntity *entity : node->system()->entitiesOn(node->fullName()))
        names << entity->value(QStringLiteral("name"));
    return names;
}

QString groupMember(const PXNode *node)
{
    // The node must have a group, as it is used here unchecked.
    return QStringLiteral("The Node \"%1\" is part of the NodeGroup %2\n It can therefore not be deleted.")
        .arg(node->fullName(), node->nodeGroup()->value(QStringLiteral("name")));
}

QString mappedEntities(const PXNode *node, const QStringList &entityNames)
{
    return QStringLiteral("The following entities are mapped to this node:\n\n%1: %2\n\nPlease remove these entities first.")
        .arg(node->fullName(), entityNames.join(QStringLiteral(", ")));
}

} // namespace NodeDeletionRefusals
