#pragma once

#include "project/PXSourceTrash.h"

#include <QHash>
#include <QList>
#include <QUndoCommand>

class DiagramLink;
class DiagramNode;
class PXLink;
class PXNode;
class PXSystem;
class TopologyScene;

// Deletes nodes and links from the topology ("Delete"): the nodes and links
// leave the system and their items the diagram, and each node's main source
// file goes to the trash folder. Undo brings back the same objects, in their
// places in the system, with their items and files. The files stay in the trash while the command can be undone, saves
// included, and are removed when it leaves the stack. Dropped while done, it
// frees the objects and items it took out.
class DeleteNodesLinks : public QUndoCommand, public PXSourceTrashHolder
{
public:
    DeleteNodesLinks(TopologyScene *scene, const QList<DiagramNode *> &nodes, const QList<DiagramLink *> &links);
    ~DeleteNodesLinks() override;

    void undo() override;
    void redo() override;

    QStringList heldTrashFiles() const override;
    void systemSaved() override;
    QStringList savedTrashFiles() const override;

protected:
    // Nodes and links of the model; the items are those the objects record.
    DeleteNodesLinks(TopologyScene *scene, const QList<PXNode *> &nodes, const QList<PXLink *> &links,
                     const QString &text);
    PXSystem *system() const;
    bool isDone() const { return m_done; }

private:
    void removeNodes();
    void removeLinks();
    void restoreNodes();
    void restoreLinks();

    TopologyScene *m_scene;
    QList<PXNode *> m_nodes;
    // Each once.
    QList<PXLink *> m_links;
    // The places the nodes and links had in the system, in the order of the lists.
    QList<int> m_nodePlaces;
    QList<int> m_linkPlaces;
    // The trash path of every node whose file this command moved there.
    QHash<const PXNode *, QString> m_trashed;
    bool m_done = false;
    // Whether the command was done when the system was last saved.
    bool m_savedDone = false;
};
