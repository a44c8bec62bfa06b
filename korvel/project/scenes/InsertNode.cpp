/*
 * Adds a node item to the scene and its node to the system, and takes both out on undo. The flag
 * set by each step tells the destructor whether the pair is still in use.
 */
#include "project/scenes/InsertNode.h"

#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "project/scenes/TopologyNode.h"
#include "project/scenes/TopologyScene.h"

InsertNode::InsertNode(TopologyScene *scene, TopologyNode *item)
    : QUndoCommand(QStringLiteral("insert node"))
    , m_scene(scene)
    , m_item(item)
{
}

InsertNode::~InsertNode()
{
    if (m_inModel)
        return;
    PXNode *node = m_item->node();
    delete m_item;
    node->setDiagramItem(nullptr);
    if (!node->nodeGroup())
        delete node;
}

void InsertNode::redo()
{
    PXNode *node = m_item->node();
    // Undo gave the node's unique values back.
    if (m_undone)
        node->registerUniqueProperties();
    m_scene->addItem(m_item);
    m_scene->system()->addNode(node, m_place);
    m_inModel = true;
}

void InsertNode::undo()
{
    m_place = m_scene->system()->removeNode(m_item->node());
    // The scene gives up ownership of a removed item, so until the next redo the command must free
    // it.
    m_scene->removeItem(m_item);
    m_inModel = false;
    m_undone = true;
    m_scene->nothingClicked();
}
