#pragma once

#include "view/SystemTreeView.h"

class MemoryGroupsModel;

// The Mem-Groups dock: the system's memory groups with their members. Delete,
// or the context menu of a row, takes the selected member out of its group or
// removes the selected group, each as an undoable command; a double click on a
// member brings the application diagram and the Properties dock forward.
class MemoryGroupsView : public SystemTreeView
{
    Q_OBJECT
public:
    MemoryGroupsView(MainWindow *mainWindow, QWidget *parent);

    MemoryGroupsModel *memoryGroupsModel() const;

    void deleteSelected() override;

protected:
    QAbstractItemModel *createModel(PXSystem *system) override;

private slots:
    void clicked(const QModelIndex &index);
    void doubleClicked(const QModelIndex &index);
    void contextMenu(const QPoint &position);
};
