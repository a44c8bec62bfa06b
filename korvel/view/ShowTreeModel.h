#pragma once

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QTreeView>

// Shows the model in the tree, or no model for null. The tree makes a new
// selection model each time and keeps the one before, which goes here.
inline void showTreeModel(QTreeView *tree, QAbstractItemModel *model)
{
    QItemSelectionModel *before = tree->selectionModel();
    tree->setModel(model);
    delete before;
}
