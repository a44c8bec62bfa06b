/*
 * Shows the bodies tree in its dock and turns clicks and Delete into actions on source files.
 * createModel supplies a BodiesModel, and the handlers read its rows through the index. Removal
 * goes through an undo command and not through the model, whose rows follow the body's signals.
 */
#include "view/BodiesView.h"

#include "workbench/MainWindow.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "view/BodiesModel.h"
#include "view/BodyRemoveSourceFile.h"

#include <QTreeView>

BodiesView::BodiesView(MainWindow *mainWindow, QWidget *parent)
    : SystemTreeView(mainWindow, parent, tr("Entry Points"))
{
    connect(treeView(), &QTreeView::clicked, this, &BodiesView::clicked);
    connect(treeView(), &QTreeView::doubleClicked, this, &BodiesView::doubleClicked);
}

BodiesModel *BodiesView::bodiesModel() const
{
    return static_cast<BodiesModel *>(model());
}

QAbstractItemModel *BodiesView::createModel(PXSystem *system)
{
    return new BodiesModel(system);
}

void BodiesView::clicked(const QModelIndex &index)
{
    // Body rows are folders too, so this enables Delete on file and function rows; deleteSelected
    // then passes over the functions.
    enableDelete(!BodiesModel::row(index)->isFolder());
}

// A source file's row names its file; a folder or function row names none.
void BodiesView::doubleClicked(const QModelIndex &index)
{
    const BodiesModel::Row *row = BodiesModel::row(index);
    const PXProject *project = system()->project();
    if (!row->fields && project)
        m_mainWindow->openFile(project->projectDirectory() + QLatin1Char('/') + row->text, true, QString());
}

void BodiesView::deleteSelected()
{
    if (!system())
        return;
    // Persistent indexes are needed because a command can remove several rows. If a file is listed
    // twice and both rows are selected, the first command takes out both and the second index
    // turns invalid.
    for (const QPersistentModelIndex &index : selectedRows()) {
        if (!index.isValid())
            continue;
        const BodiesModel::Row *row = BodiesModel::row(index);
        const BodiesModel::Row *folder = row->parent;
        // The folder is recognised by its text, which must stay equal to the one createBodyRow
        // gives it. The row above the folder supplies the body.
        if (row->fields || !folder || folder->text != QLatin1String("Source Files") || !folder->parent
            || !folder->parent->fields)
            continue;
        auto *command = new BodyRemoveSourceFile(folder->parent->fields, row->text);
        command->setText(QStringLiteral("Remove source file"));
        push(command);
    }
}
