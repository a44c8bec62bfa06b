/*
 * Deletes nodes and links from the model and the diagram as one step, and moves the nodes' source
 * files to a trash so that undo can bring them back. Nodes go before links in both directions, and
 * the place of each object is noted by its index. Trashed files are tracked by node until they are
 * moved back or the command is destroyed. The save notice lets the command tell which of them
 * belong to a deletion that the saved system already contains.
 */
#include "project/scenes/DeleteNodesLinks.h"

#include "project/PXLink.h"
#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "project/scenes/TopologyLink.h"
#include "project/scenes/TopologyNode.h"
#include "project/scenes/TopologyScene.h"

#include <QFile>

namespace {

QList<PXNode *> nodesOf(const QList<DiagramNode *> &items)
{
    QList<PXNode *> nodes;
    for (DiagramNode *item : items)
        nodes << static_cast<TopologyNode *>(item)->node();
    return nodes;
}

// Each link is taken once, as a second entry would have it removed and later freed twice.
QList<PXLink *> linksOf(const QList<DiagramLink *> &items)
{
    QList<PXLink *> links;
    for (DiagramLink *item : items) {
        PXLink *link = static_cast<TopologyLink *>(item)->link();
        if (!links.contains(link))
            links << link;
    }
    return links;
}

} // namespace

DeleteNodesLinks::DeleteNodesLinks(TopologyScene *scene, const QList<DiagramNode *> &nodes,
                                   const QList<DiagramLink *> &links)
    : DeleteNodesLinks(scene, nodesOf(nodes), linksOf(links), QStringLiteral("Delete"))
{
}

DeleteNodesLinks::DeleteNodesLinks(TopologyScene *scene, const QList<PXNode *> &nodes, const QList<PXLink *> &links,
                                   const QString &text)
    : QUndoCommand(text)
    , m_scene(scene)
    , m_nodes(nodes)
    , m_links(links)
{
}

DeleteNodesLinks::~DeleteNodesLinks()
{
    // This comes before the check of m_done because a file can still be held after an undo, when
    // it could not be moved back.
    for (const QString &file : qAsConst(m_trashed))
        QFile::remove(file);
    if (!m_done)
        return;
    // The diagram item is reached through its model object, so it is deleted first; an object
    // without an item gives null, which delete ignores.
    for (PXLink *link : qAsConst(m_links)) {
        delete link->diagramItem();
        delete link;
    }
    for (PXNode *node : qAsConst(m_nodes)) {
        delete node->diagramItem();
        delete node;
    }
}

PXSystem *DeleteNodesLinks::system() const
{
    return m_scene->system();
}

void DeleteNodesLinks::redo()
{
    removeNodes();
    removeLinks();
    m_done = true;
}

void DeleteNodesLinks::undo()
{
    // The nodes return first, so that the links find their ends in the system again.
    restoreNodes();
    restoreLinks();
    m_done = false;
    m_scene->nothingClicked();
}

void DeleteNodesLinks::removeNodes()
{
    const PXSourceTrash trash(system());
    m_nodePlaces.clear();
    for (PXNode *node : qAsConst(m_nodes)) {
        if (TopologyNode *item = node->diagramItem())
            m_scene->removeItem(item);
        m_nodePlaces.append(system()->removeNode(node));
        // An empty result means that no file is held for this node, and undo then has nothing to
        // move back for it.
        const QString trashed = trash.moveIn(node);
        if (!trashed.isEmpty())
            m_trashed.insert(node, trashed);
    }
}

void DeleteNodesLinks::removeLinks()
{
    m_linkPlaces.clear();
    for (PXLink *link : qAsConst(m_links)) {
        TopologyLink *item = link->diagramItem();
        if (item)
            item->detach();
        m_linkPlaces.append(system()->removeLink(link));
        if (item)
            m_scene->removeItem(item);
        // The ends can still be asked for although their nodes may have left the system, because
        // the command keeps removed nodes alive.
        m_scene->spreadLinks(link->sourceNode(), link->targetNode());
    }
}

void DeleteNodesLinks::restoreNodes()
{
    const PXSourceTrash trash(system());
    // Each place was taken with the objects before it out: the last goes back first.
    for (int i = m_nodes.size() - 1; i >= 0; --i) {
        PXNode *node = m_nodes.at(i);
        node->registerUniqueProperties();
        // The fallback of -1 is used when no place was noted for the index.
        system()->addNode(node, m_nodePlaces.value(i, -1));
        if (TopologyNode *item = node->diagramItem()) {
            m_scene->addItem(item);
            item->setSelected(false);
        }
        // A file that exists again is left alone; the trashed one stays held.
        if (m_trashed.contains(node) && trash.moveOut(node))
            m_trashed.remove(node);
    }
}

void DeleteNodesLinks::restoreLinks()
{
    // Into the system the last first, as for the nodes; onto the items in
    // their order, which the items' lists of links keep.
    for (int i = m_links.size() - 1; i >= 0; --i)
        system()->addLink(m_links.at(i), m_linkPlaces.value(i, -1));
    for (PXLink *link : qAsConst(m_links)) {
        if (TopologyLink *item = link->diagramItem()) {
            item->attach();
            item->updatePosition();
            m_scene->addItem(item);
            item->setSelected(false);
        }
        m_scene->spreadLinks(link->sourceNode(), link->targetNode());
    }
}

QStringList DeleteNodesLinks::heldTrashFiles() const
{
    return m_trashed.values();
}

void DeleteNodesLinks::systemSaved()
{
    m_savedDone = m_done;
}

QStringList DeleteNodesLinks::savedTrashFiles() const
{
    // After a deletion, a save and an undo the list is empty, as the node is back; a redo without
    // another save lists the held files again. A deletion made after the last save gives nothing.
    return m_savedDone && m_done ? heldTrashFiles() : QStringList();
}
