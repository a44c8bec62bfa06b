/*
 * Shows the open project's folder through a QFileSystemModel that the view owns. setProject
 * creates a new model for each project and drops it when given null, and a double click passes the
 * file's path to the main window.
 */
#include "view/FilesView.h"

#include "workbench/MainWindow.h"
#include "project/PXProject.h"
#include "view/ShowTreeModel.h"

#include <QFileSystemModel>
#include <QToolBar>

FilesView::FilesView(MainWindow *mainWindow, QWidget *parent)
    : DockTreeView(mainWindow, parent)
{
    toolBar()->setWindowTitle(tr("Files"));
    treeView()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(treeView(), &QTreeView::doubleClicked, this, &FilesView::doubleClicked);
    m_mainWindow->action(MainWindow::Delete)->setEnabled(false);
}

FilesView::~FilesView()
{
    // The model is a member and dies before the base class does, so the tree has to let go of it
    // first.
    showTreeModel(treeView(), nullptr);
}

void FilesView::setProject(PXProject *project)
{
    m_project = project;
    // The old model is kept alive until the function returns, so the tree has moved to its new
    // model, or to none, before the old one is deleted.
    std::unique_ptr<QFileSystemModel> before = std::move(m_model);
    if (project) {
        m_model = std::make_unique<QFileSystemModel>();
        showTreeModel(treeView(), m_model.get());
        treeView()->setRootIndex(m_model->setRootPath(project->projectDirectory()));
        // Column 0 holds the name; the columns after it are hidden.
        for (int column = 1; column < m_model->columnCount(); ++column)
            treeView()->hideColumn(column);
    } else {
        showTreeModel(treeView(), nullptr);
    }
}

// A folder opens nothing: the tree itself expands or collapses it.
void FilesView::doubleClicked(const QModelIndex &index)
{
    if (m_model)
        m_mainWindow->openFile(m_model->filePath(index), true, QString());
}
