#pragma once

#include "view/SystemTreeView.h"

class NodesModel;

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
    NodesView(MainWindow *mainWindow, QWidget *parent);

    NodesModel *nodesModel() const;

    void deleteSelected() override;

protected:
    QAbstractItemModel *createModel(PXSystem *system) override;

private slots:
    void clicked(const QModelIndex &index);
    void doubleClicked(const QModelIndex &index);
    void contextMenu(const QPoint &position);
};
