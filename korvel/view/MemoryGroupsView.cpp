/*
 * Connects the tree of memory groups to the main window and to the undoable commands. The base
 * class gets its model from createModel, and memoryGroupsModel hands that model back in its own
 * type. A click sets whether Delete is available, and a double click leads to a member's entity.
 * Delete and the context menu both end in deleteSelected, which turns the selected rows into
 * commands; it does not touch the rows itself, as the model follows the system's signals.
 */
#include "view/MemoryGroupsView.h"

#include "workbench/MainWindow.h"
#include "workbench/TabDockWidget.h"
#include "project/PXEntity.h"
#include "project/PXMemoryGroupCommands.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "view/MemoryGroupsModel.h"

#include <QMenu>
#include <QTreeView>

namespace {

const QString commandText = QStringLiteral("Remove member from group");

} // namespace

MemoryGroupsView::MemoryGroupsView(MainWindow *mainWindow, QWidget *parent)
    : SystemTreeView(mainWindow, parent, tr("Entry Points"))
{
    connect(treeView(), &QTreeView::clicked, this, &MemoryGroupsView::clicked);
    connect(treeView(), &QTreeView::doubleClicked, this, &MemoryGroupsView::doubleClicked);
    connect(treeView(), &QTreeView::customContextMenuRequested, this, &MemoryGroupsView::contextMenu);
}

MemoryGroupsModel *MemoryGroupsView::memoryGroupsModel() const
{
    return static_cast<MemoryGroupsModel *>(model());
}

QAbstractItemModel *MemoryGroupsView::createModel(PXSystem *system)
{
    return new MemoryGroupsModel(system);
}

void MemoryGroupsView::clicked(const QModelIndex &index)
{
    enableDelete(!MemoryGroupsModel::row(index)->isFolder());
}

void MemoryGroupsView::doubleClicked(const QModelIndex &index)
{
    PXEntity *entity = MemoryGroupsModel::row(index)->fields.entity;
    // A row without an entity, such as a member whose name matched none, has nothing to select.
    if (!entity)
        return;
    m_mainWindow->selectObject(entity);
    m_mainWindow->activateApplicationDiagram();
    m_mainWindow->showDock(m_mainWindow->dock(MainWindow::PropertiesDock));
}

// Both entries act on the selection, which the right click has moved to the row.
void MemoryGroupsView::contextMenu(const QPoint &position)
{
    const QModelIndex index = treeView()->indexAt(position);
    // A right click below the last row hits no index.
    if (!index.isValid())
        return;
    const MemoryGroupsRow::Role role = MemoryGroupsModel::row(index)->fields.role;
    if (role == MemoryGroupsRow::Members)
        return;
    QMenu menu;
    menu.addAction(role == MemoryGroupsRow::Group ? tr("Delete Group") : tr("Remove from Group"), this,
                   &MemoryGroupsView::deleteSelected);
    PXPrompt::instance()->menu(&menu, treeView()->viewport()->mapToGlobal(position));
}

void MemoryGroupsView::deleteSelected()
{
    if (!system())
        return;
    for (const QPersistentModelIndex &index : selectedRows()) {
        // An earlier command of this loop can take this row away, as when a group and one of its
        // members are both selected; the persistent index is then invalid.
        if (!index.isValid())
            continue;
        const MemoryGroupsModel::Row *row = MemoryGroupsModel::row(index);
        QUndoCommand *command = nullptr;
        // A member sits two levels below its group, so parent->parent steps over the "Members"
        // folder: for g1 > Members > task1 the command gets g1 and task1. A member without an
        // entity gets no command.
        if (row->fields.role == MemoryGroupsRow::Group)
            command = new RemoveMemoryGroup(system(), row->text);
        else if (row->fields.role == MemoryGroupsRow::Member && row->fields.entity)
            command = new MemoryGroupRemoveMember(system(), row->parent->parent->text, row->text);
        if (!command)
            continue;
        command->setText(commandText);
        push(command);
    }
}
