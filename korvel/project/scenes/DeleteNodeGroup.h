#pragma once

#include <QList>
#include <QUndoCommand>

class KDNodeGroup;
class PXLink;
class PXNode;
class TopologyScene;

// Deletes a node group from the topology: the group, its member nodes and every
// link at their ports leave the system, and the members' main source files go
// to the trash folder. Undo brings back the same objects and files. The objects
// are kept while they are out of the model and freed with the command then.
class DeleteNodeGroup : public QUndoCommand
{
public:
    DeleteNodeGroup(TopologyScene *scene, KDNodeGroup *group);
    ~DeleteNodeGroup() override;

    void undo() override;
    void redo() override;

private:
    KDNodeGroup *m_group;
    TopologyScene *m_scene;
    // In the order of the group's member table.
    QList<PXNode *> m_nodes;
    // Each once; the internal links and those to nodes outside the group.
    QList<PXLink *> m_links;
    bool m_inModel = true;
};
