#include "project/scenes/DeleteNodeGroup.h"

#include "project/KDNodeGroup.h"
#include "project/PXLink.h"
#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "project/scenes/TopologyLink.h"
#include "project/scenes/TopologyNode.h"

#include <algorithm>

namespace {

// The members by name, so that they leave and come back in a steady order.
QList<PXNode *> membersOf(const KDNodeGroup *group)
{
    QList<PXNode *> members = group->nodes().values();
    std::sort(members.begin(), members.end(),
              [](const PXNode *a, const PXNode *b) { return a->name() < b->name(); });
    return members;
}

// Every link at a member, each once: those of the model and those drawn at its item.
QList<PXLink *> linksOfMembers(const KDNodeGroup *group)
{
    QList<PXLink *> links;
    const auto take = [&links](PXLink *link) {
        if (link && !links.contains(link))
            links << link;
    };
    for (const PXNode *member : membersOf(group)) {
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

DeleteNodeGroup::DeleteNodeGroup(TopologyScene *scene, KDNodeGroup *group)
    : DeleteNodesLinks(scene, membersOf(group), linksOfMembers(group), QStringLiteral("Delete NodeGroup"))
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
