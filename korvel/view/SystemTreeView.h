#pragma once

#include "workbench/DockTreeView.h"

#include <QPointer>

class PXSystem;
class QAbstractItemModel;
class QModelIndex;
class QUndoCommand;

// A dock view of the open system: the frame's tool bar over a tree that shows a
// model the view makes for each system it is bound to and deletes when it lets
// go. While it is the active view, Undo and Redo act on the system's undo stack,
// on which the view pushes its removals; it offers no clipboard commands and no
// Select All, and leaves Save as it is.
class SystemTreeView : public DockTreeView
{
    Q_OBJECT
public:
    SystemTreeView(MainWindow *mainWindow, QWidget *parent, const QString &toolBarTitle);
    ~SystemTreeView() override;

    // Binds the view to the system with a fresh model of it; null lets go and
    // empties the tree.
    void setSystem(PXSystem *system);
    PXSystem *system() const { return m_system; }

    void activate() override;
    void undo() override;
    void redo() override;

protected:
    // The model of the system, made when the view is bound to it.
    virtual QAbstractItemModel *createModel(PXSystem *system) = 0;
    QAbstractItemModel *model() const { return m_model; }
    // The selected rows, in the selection model's order, kept valid while
    // commands for the earlier ones change the tree.
    QList<QPersistentModelIndex> selectedRows() const;
    // Pushes the command on the bound system's undo stack, which runs it.
    void push(QUndoCommand *command);
    // Lets the main window's Delete act, or not.
    void enableDelete(bool enabled);

private:
    PXSystem *m_system = nullptr;
    QPointer<QAbstractItemModel> m_model;
};
