#pragma once

#include "workbench/MainWindowView.h"

class QToolBar;
class QTreeView;

// The frame that the dock views share: a small tool bar with Collapse and Expand
// above a tree view without header, the tree being the view's focus proxy and
// watched for focus. Until a dock's own view is built, its dock holds one of
// these with no model. As a view it offers no clipboard commands, Delete or
// Select All, and nothing to save or undo.
class DockTreeView : public MainWindowView
{
    Q_OBJECT
public:
    DockTreeView(MainWindow *mainWindow, QWidget *parent);

    QTreeView *treeView() const { return m_tree; }
    // Wide enough for the tabs of the left dock area when it is pinned.
    QSize sizeHint() const override { return QSize(380, 400); }
    QToolBar *toolBar() const { return m_toolBar; }

    void activate() override;
    void undo() override {}
    void redo() override {}
    void cut() override {}
    void copy() override {}
    void paste() override {}
    void deleteSelected() override {}
    void selectAll() override {}

private:
    QToolBar *m_toolBar;
    QTreeView *m_tree;
};
