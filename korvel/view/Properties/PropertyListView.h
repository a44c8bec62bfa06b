#pragma once

#include "workbench/MainWindowView.h"

#include <QPointer>

class ElidedLabel;
class PropertyTreeView;
class PXObject;
class QUndoStack;

// The Properties dock: a header with the shown object's tool tip above the
// object's property list; a long name in the header is elided, never widening
// the dock. Its edits go to the undo stack of the object's system
// as they are settled; an edit that leaves the object invalid is reverted when
// its editor closes.
class PropertyListView : public MainWindowView
{
    Q_OBJECT
public:
    PropertyListView(MainWindow *mainWindow, QWidget *parent);
    ~PropertyListView() override;

    // Puts a new view into the main window's Properties dock: it shows every
    // object the window selects, lets go of the object when the project closes
    // and settles its open edit whenever the window asks for pending edits.
    static PropertyListView *install(MainWindow *mainWindow);

    PXObject *object() const;
    ElidedLabel *header() const { return m_header; }
    PropertyTreeView *tree() const { return m_tree; }

    void activate() override;
    void undo() override;
    void redo() override;
    void cut() override {}
    void copy() override {}
    void paste() override {}
    void deleteSelected() override {}
    void selectAll() override {}

public slots:
    // Shows the object's properties, or nothing for null; an edit still open on
    // the object shown before is settled first.
    void setObject(PXObject *object);
    // Commits the open editor's value and closes it, settling its edit.
    void commitPendingEdit();

private:
    void showHeader();
    void showNothing();
    QUndoStack *systemUndoStack() const;

    ElidedLabel *m_header;
    PropertyTreeView *m_tree;
    QPointer<PXObject> m_object;
};
