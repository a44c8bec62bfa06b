/*
 * Turns clicks and Delete in the Nodes tree into actions of the main window, of the objects behind
 * the rows and of undoable commands. createModel also gives the model to the main window, which
 * has to let go of it when it is destroyed. The handlers decide by the object in a row's fields:
 * entity, node or group; a row with none is a settings folder or one of its entries. For an entry,
 * the setting and its owner are read from the rows above it.
 */
#include "view/NodesView.h"

#include "workbench/MainWindow.h"
#include "workbench/TabDockWidget.h"
#include "project/KDNodeGroup.h"
#include "project/PXEntity.h"
#include "project/PXNode.h"
#include "project/PXProject.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "project/scenes/TopologyNode.h"
#include "view/NodesModel.h"
#include "view/RemoveSettingCommands.h"

#include <QTreeView>

NodesView::NodesView(MainWindow *mainWindow, QWidget *parent)
    : SystemTreeView(mainWindow, parent, tr("Nodes"))
{
    connect(treeView(), &QTreeView::clicked, this, &NodesView::clicked);
    connect(treeView(), &QTreeView::doubleClicked, this, &NodesView::doubleClicked);
    connect(treeView(), &QTreeView::customContextMenuRequested, this, &NodesView::contextMenu);
}

NodesModel *NodesView::nodesModel() const
{
    return static_cast<NodesModel *>(model());
}

// The main window hands the model out for as long as it lives.
QAbstractItemModel *NodesView::createModel(PXSystem *system)
{
    auto *model = new NodesModel(system);
    MainWindow *window = m_mainWindow;
    window->setNodesModel(model);
    // The window may hold a newer model by the time this one goes, and that one must stay. The
    // pointer is only compared here, not followed. With the window as context, the connection ends
    // if the window goes first.
    connect(model, &QObject::destroyed, window, [window, model] {
        if (window->nodesModel() == model)
            window->setNodesModel(nullptr);
    });
    return model;
}

void NodesView::clicked(const QModelIndex &index)
{
    const NodesModel::Row *row = NodesModel::row(index);
    const NodesRowObject &object = row->fields;
    // Only entries of the settings folders pass: groups, nodes and folders are folder rows, and
    // entities are excluded by the second test.
    enableDelete(!row->isFolder() && !object.entity);
    if (object.entity)
        m_mainWindow->selectObject(object.entity);
    else if (object.node)
        m_mainWindow->selectObject(object.node);
    else if (object.nodeGroup)
        m_mainWindow->selectObject(object.nodeGroup);
}

void NodesView::doubleClicked(const QModelIndex &index)
{
    const NodesModel::Row *row = NodesModel::row(index);
    if (PXEntity *entity = row->fields.entity) {
        m_mainWindow->selectObject(entity);
        m_mainWindow->activateApplicationDiagram();
        m_mainWindow->showDock(m_mainWindow->dock(MainWindow::PropertiesDock));
        return;
    }
    // The row's text is taken relative to the project directory: the entry src/main.c in
    // /work/demo opens /work/demo/src/main.c.
    if (const PXProject *project = system()->project())
        m_mainWindow->openFile(project->projectDirectory() + QLatin1Char('/') + row->text, true, QString());
}

void NodesView::contextMenu(const QPoint &position)
{
    const QModelIndex index = treeView()->indexAt(position);
    if (!index.isValid())
        return;
    const NodesRowObject &object = NodesModel::row(index)->fields;
    QMenu *menu = nullptr;
    // A node without a diagram item has no menu to offer, so the right click does nothing.
    if (object.node && object.node->diagramItem())
        menu = object.node->diagramItem()->menu();
    else if (object.nodeGroup)
        menu = object.nodeGroup->menu();
    if (menu)
        PXPrompt::instance()->menu(menu, treeView()->viewport()->mapToGlobal(position));
}

// Each selected build setting leaves its list through its own command, which
// takes its row out of the tree before the next one is looked at.
void NodesView::deleteSelected()
{
    if (!system())
        return;
    for (const QPersistentModelIndex &index : selectedRows()) {
        if (!index.isValid())
            continue;
        const NodesModel::Row *row = NodesModel::row(index);
        const NodesModel::Row *folderRow = row->parent;
        // What is left is an entry with a folder above it and an owner above that, which the steps
        // below need.
        if (row->isFolder() || row->fields.entity || !folderRow || !folderRow->parent)
            continue;
        // The entry's row knows only its text; the folder's label leads back to the setting it
        // belongs to.
        const NodesModel::Folder *folder = NodesModel::folder(folderRow->text);
        const NodesRowObject &owner = folderRow->parent->fields;
        // The cast gives both branches the common base type, without which the conditional would
        // not compile.
        KDAbstractNode *ownerNode = owner.node ? static_cast<KDAbstractNode *>(owner.node) : owner.nodeGroup;
        if (folder && ownerNode)
            push(createRemoveSetting(folder->setting, ownerNode, row->text));
    }
}
