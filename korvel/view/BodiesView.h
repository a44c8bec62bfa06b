#pragma once

#include "view/SystemTreeView.h"

class BodiesModel;

// The Bodies dock: the system's bodies with their source files and functions.
// A double click opens a source file; Delete takes the selected source file out
// of its body as an undoable command.
class BodiesView : public SystemTreeView
{
    Q_OBJECT
public:
    BodiesView(MainWindow *mainWindow, QWidget *parent);

    BodiesModel *bodiesModel() const;

    void deleteSelected() override;

protected:
    QAbstractItemModel *createModel(PXSystem *system) override;

private slots:
    void clicked(const QModelIndex &index);
    void doubleClicked(const QModelIndex &index);
};
