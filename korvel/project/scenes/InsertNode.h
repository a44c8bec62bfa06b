#pragma once

#include <QUndoCommand>

class TopologyNode;
class TopologyScene;

// Puts a new node item into the topology diagram and its node into the system
// ("insert node"); undo takes both out again. Dropped from the stack while
// undone, it frees the item, and the node unless a node group holds it.
class InsertNode : public QUndoCommand
{
public:
    InsertNode(TopologyScene *scene, TopologyNode *item);
    ~InsertNode() override;

    void undo() override;
    void redo() override;

private:
    TopologyScene *m_scene;
    TopologyNode *m_item;
    bool m_inModel = false;
    bool m_undone = false;
    // The node's place in the system when undo took it out.
    int m_place = -1;
};
