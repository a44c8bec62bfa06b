#include "project/scenes/DeleteNodeGroup.h"

#include "project/KDNodeGroup.h"
#include "project/PXSourceTrash.h"
#include "project/PXLink.h"
#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "project/scenes/TopologyScene.h"

DeleteNodeGroup::DeleteNodeGroup(TopologyScene *scene, KDNodeGroup *group)
    : QUndoCommand(QStringLiteral("Delete NodeGroup"))
    , m_group(group)
    , m_scene(scene)
    , m_nodes(group->nodes().values())
{
    for (const PXNode *node : qAsConst(m_nodes)) {
        for (PXLink *link : group->system()->linksAt(node)) {
            if (!m_links.contains(link))
                m_links.append(link);
        }
    }
}

DeleteNodeGroup::~DeleteNodeGroup()
{
    if (m_inModel)
        return;
    qDeleteAll(m_links);
    qDeleteAll(m_nodes);
    delete m_group;
}

// The members' diagram items leave the scene with their nodes and links, and
// come back with them, once the topology draws items.
void DeleteNodeGroup::redo()
{
    PXSystem *system = m_group->system();
    const PXSourceTrash trash(system);
    system->removeNodeGroup(m_group);
    for (PXNode *node : qAsConst(m_nodes)) {
        system->removeNode(node);
        trash.moveIn(node);
    }
    for (PXLink *link : qAsConst(m_links))
        system->removeLink(link);
    m_inModel = false;
}

void DeleteNodeGroup::undo()
{
    PXSystem *system = m_group->system();
    const PXSourceTrash trash(system);
    m_group->registerUniqueProperties();
    system->addNodeGroup(m_group);
    for (PXNode *node : qAsConst(m_nodes)) {
        node->registerUniqueProperties();
        system->addNode(node);
        trash.moveOut(node);
    }
    for (PXLink *link : qAsConst(m_links))
        system->addLink(link);
    m_inModel = true;
    m_scene->nothingClicked();
}
