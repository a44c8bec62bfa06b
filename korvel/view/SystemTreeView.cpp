/*
 * Ties a dock's tree to one system: setSystem has createModel build the model and shows it, while
 * undo, redo and push go to that system's undo stack. Without a system there is no model, and undo
 * and redo do nothing.
 */
#include "view/SystemTreeView.h"

#include "workbench/MainWindow.h"
#include "project/PXSystem.h"
#include "view/ShowTreeModel.h"

#include <QAction>
#include <QToolBar>
#include <QUndoStack>

SystemTreeView::SystemTreeView(MainWindow *mainWindow, QWidget *parent, const QString &toolBarTitle)
    : DockTreeView(mainWindow, parent)
{
    toolBar()->setWindowTitle(toolBarTitle);
    treeView()->setContextMenuPolicy(Qt::CustomContextMenu);
}

SystemTreeView::~SystemTreeView()
{
    delete m_model;
}

void SystemTreeView::setSystem(PXSystem *system)
{
    // The old model is deleted last, once the tree has switched to the new one and its old
    // selection model is gone.
    QAbstractItemModel *before = m_model;
    m_system = system;
    m_model = system ? createModel(system) : nullptr;
    showTreeModel(treeView(), m_model);
    delete before;
}

void SystemTreeView::activate()
{
    if (!m_system)
        return;
    m_mainWindow->action(MainWindow::Undo)->setEnabled(m_system->undoStack()->canUndo());
    m_mainWindow->action(MainWindow::Redo)->setEnabled(m_system->undoStack()->canRedo());
    for (MainWindow::Action action :
         {MainWindow::Cut, MainWindow::Copy, MainWindow::Paste, MainWindow::Delete, MainWindow::SelectAll})
        m_mainWindow->action(action)->setEnabled(false);
}

void SystemTreeView::undo()
{
    if (m_system)
        m_system->undoStack()->undo();
}

void SystemTreeView::redo()
{
    if (m_system)
        m_system->undoStack()->redo();
}

QList<QPersistentModelIndex> SystemTreeView::selectedRows() const
{
    // Persistent indexes follow their rows, so a caller can remove one row and still use the rest.
    QList<QPersistentModelIndex> rows;
    if (QItemSelectionModel *selection = treeView()->selectionModel()) {
        for (const QModelIndex &index : selection->selectedIndexes())
            rows << index;
    }
    return rows;
}

void SystemTreeView::push(QUndoCommand *command)
{
    // Needs a system to be set; the stack takes ownership of the command and runs it at once.
    m_system->undoStack()->push(command);
}

void SystemTreeView::enableDelete(bool enabled)
{
    m_mainWindow->action(MainWindow::Delete)->setEnabled(enabled);
}
