#pragma once

#include "view/SystemTreeView.h"

class EntitiesModel;

// The Entities dock: the system's entities by type. A click shows an entity in
// the Properties dock; a double click also brings the application diagram
// forward, and on any row slides the Properties dock in. It edits nothing: as
// the active view it disables Save and every edit command.
class EntitiesView : public SystemTreeView
{
    Q_OBJECT
public:
    EntitiesView(MainWindow *mainWindow, QWidget *parent);

    EntitiesModel *entitiesModel() const;

    void activate() override;
    void undo() override {}
    void redo() override {}

protected:
    QAbstractItemModel *createModel(PXSystem *system) override;

private slots:
    void clicked(const QModelIndex &index);
    void doubleClicked(const QModelIndex &index);
};
