#pragma once

#include <QUndoCommand>

class TopologyLink;
class TopologyScene;

// Puts a new link item between its end items and its link into the system
// ("insert TopologyLink"), spreading the links between the two nodes; undo takes
// both out and closes the others up. Dropped from the stack while undone, it
// frees the item, and the link unless a node group holds it.
class InsertLink : public QUndoCommand
{
public:
    InsertLink(TopologyScene *scene, TopologyLink *item);
    ~InsertLink() override;

    void undo() override;
    void redo() override;

private:
    TopologyScene *m_scene;
    TopologyLink *m_item;
    bool m_inModel = false;
    // The link's place in the system when undo took it out.
    int m_place = -1;
};
