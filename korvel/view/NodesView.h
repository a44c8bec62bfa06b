#pragma once

#include "view/SystemTreeView.h"

class NodesModel;
class PXNode;
class QMenu;

// The Nodes dock: the tree of the system's node groups, nodes, build settings
// and mapped entities. A click shows a node, node group or entity in the
// Properties dock and lets Delete act on a build setting; a double click on an
// entity brings the application diagram and the Properties dock forward, on any
// other row it opens the file the row names; a right click on a node or node
// group runs its context menu. Delete removes the selected build setting as an
// undoable command.
class NodesView : public SystemTreeView
{
    Q_OBJECT
public:
    // The context menu of a node's row: that of the node's diagram item.
    using NodeMenu = QMenu *(*)(PXNode *node);

    NodesView(MainWindow *mainWindow, QWidget *parent);

    NodesModel *nodesModel() const;
    // Where node rows find their context menu; without one they have none.
    void setNodeMenu(NodeMenu nodeMenu) { m_nodeMenu = nodeMenu; }

    void deleteSelected() override;

protected:
    QAbstractItemModel *createModel(PXSystem *system) override;

private slots:
    void clicked(const QModelIndex &index);
    void doubleClicked(const QModelIndex &index);
    void contextMenu(const QPoint &position);

private:
    NodeMenu m_nodeMenu = nullptr;
};
