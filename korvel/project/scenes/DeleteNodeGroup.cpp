#include "project/scenes/DeleteNodeGroup.h"

#include "project/KDNodeGroup.h"
#include "project/PXLink.h"
#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "project/scenes/TopologyLink.h"
#include "project/scenes/TopologyNode.h"

namespace {

// Every link at a member, each once: those of the model and those drawn at its item.
QList<PXLink *> linksOfMembers(const KDNodeGroup *group)
{
    QList<PXLink *> links;
    const auto take = [&links](PXLink *link) {
        if (link && !links.contains(link))
            links << link;
    };
    for (const PXNode *member : group->nodesInSystem()) {
        for (PXLink *link : group->system()->linksAt(member))
            take(link);
        if (const TopologyNode *item = member->diagramItem()) {
            for (DiagramLink *drawn : item->links())
                take(static_cast<TopologyLink *>(drawn)->link());
        }
    }
    return links;
}

} // namespace

// Members whose insertion was undone are not the group's in the model: undoing
// the deletion leaves them out.
DeleteNodeGroup::DeleteNodeGroup(TopologyScene *scene, KDNodeGroup *group)
    : DeleteNodesLinks(scene, group->nodesInSystem(), linksOfMembers(group), QStringLiteral("Delete NodeGroup"))
    , m_group(group)
{
}

DeleteNodeGroup::~DeleteNodeGroup()
{
    if (isDone())
        delete m_group;
}

void DeleteNodeGroup::redo()
{
    m_place = system()->removeNodeGroup(m_group);
    DeleteNodesLinks::redo();
}

void DeleteNodeGroup::undo()
{
    m_group->registerUniqueProperties();
    system()->addNodeGroup(m_group, m_place);
    DeleteNodesLinks::undo();
}
