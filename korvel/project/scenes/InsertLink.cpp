/*
 * Moves one link item and its link into the scene and the system and out again, noting which side
 * holds them. The destructor frees them only while they are out.
 */
#include "project/scenes/InsertLink.h"

#include "project/PXLink.h"
#include "project/PXSystem.h"
#include "project/scenes/TopologyLink.h"
#include "project/scenes/TopologyScene.h"

InsertLink::InsertLink(TopologyScene *scene, TopologyLink *item)
    : QUndoCommand(QStringLiteral("insert TopologyLink"))
    , m_scene(scene)
    , m_item(item)
{
}

InsertLink::~InsertLink()
{
    if (m_inModel)
        return;
    // Fetched first, because the item that leads to the link is deleted next.
    PXLink *link = m_item->link();
    delete m_item;
    link->setDiagramItem(nullptr);
    if (!link->nodeGroup())
        delete link;
}

void InsertLink::redo()
{
    m_item->attach();
    m_item->updatePosition();
    m_scene->addItem(m_item);
    // The first redo passes -1, later ones the place that undo noted.
    m_scene->system()->addLink(m_item->link(), m_place);
    m_scene->spreadLinks(m_item);
    m_inModel = true;
}

void InsertLink::undo()
{
    m_item->detach();
    m_place = m_scene->system()->removeLink(m_item->link());
    m_scene->removeItem(m_item);
    m_scene->spreadLinks(m_item);
    m_inModel = false;
    m_scene->nothingClicked();
}
