/*
 * Connects the entities tree with the main window's selection. createModel supplies an
 * EntitiesModel, and the click handlers take the entity out of the index to pass it on.
 */
#include "view/EntitiesView.h"

#include "workbench/MainWindow.h"
#include "workbench/TabDockWidget.h"
#include "project/PXEntity.h"
#include "project/PXSystem.h"
#include "view/EntitiesModel.h"

#include <QTreeView>

EntitiesView::EntitiesView(MainWindow *mainWindow, QWidget *parent)
    : SystemTreeView(mainWindow, parent, tr("Entities"))
{
    connect(treeView(), &QTreeView::clicked, this, &EntitiesView::clicked);
    connect(treeView(), &QTreeView::doubleClicked, this, &EntitiesView::doubleClicked);
}

EntitiesModel *EntitiesView::entitiesModel() const
{
    return static_cast<EntitiesModel *>(model());
}

QAbstractItemModel *EntitiesView::createModel(PXSystem *system)
{
    // The system becomes the model's QObject parent, so the model is destroyed with it at the
    // latest.
    return new EntitiesModel(system, system);
}

void EntitiesView::activate()
{
    // Calls DockTreeView's version by name, so an override in SystemTreeView would be passed over.
    DockTreeView::activate();
}

void EntitiesView::clicked(const QModelIndex &index)
{
    // A type row carries a null pointer, so clicking one leaves the selection as it is.
    if (PXEntity *entity = EntitiesModel::entity(index))
        m_mainWindow->selectObject(entity);
}

void EntitiesView::doubleClicked(const QModelIndex &index)
{
    if (PXEntity *entity = EntitiesModel::entity(index)) {
        m_mainWindow->selectObject(entity);
        m_mainWindow->activateApplicationDiagram();
    }
    m_mainWindow->showDock(m_mainWindow->dock(MainWindow::PropertiesDock));
}
