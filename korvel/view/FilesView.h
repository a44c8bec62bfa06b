#pragma once

#include "workbench/DockTreeView.h"

#include <memory>

class PXProject;
class QFileSystemModel;

// The Files dock: the folders and files of the open project's folder as found
// on disk, by name only. A double click opens a file in the page that suits it.
// It edits nothing: as the active view it disables Save and every edit command.
class FilesView : public DockTreeView
{
    Q_OBJECT
public:
    FilesView(MainWindow *mainWindow, QWidget *parent);
    ~FilesView() override;

    // Shows the project's folder; null lets go and empties the tree.
    void setProject(PXProject *project);
    QFileSystemModel *fileSystemModel() const { return m_model.get(); }

private slots:
    void doubleClicked(const QModelIndex &index);

private:
    PXProject *m_project = nullptr;
    std::unique_ptr<QFileSystemModel> m_model;
};
