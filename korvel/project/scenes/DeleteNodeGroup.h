#pragma once

#include "project/scenes/DeleteNodesLinks.h"

class KDNodeGroup;

// Deletes a node group from the topology ("Delete NodeGroup"): the group leaves
// the system first, then its member nodes with their items and every link at
// them (the internal links and those to nodes outside the group) go as a
// deletion of nodes and links does, the members' main source files to the
// trash. Undo puts the group back in its place before its members. Dropped
// while done, it frees the group with the rest.
class DeleteNodeGroup : public DeleteNodesLinks
{
public:
    DeleteNodeGroup(TopologyScene *scene, KDNodeGroup *group);
    ~DeleteNodeGroup() override;

    void undo() override;
    void redo() override;

private:
    KDNodeGroup *m_group;
    int m_place = -1;
};
