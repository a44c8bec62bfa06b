#pragma once

#include <QWidget>

class MainWindow;

// Base of every view that the main window's edit commands reach: the dock views
// and, through MainWindowPage, the tabbed pages. When a child widget that the view
// watches (it installs itself as that child's event filter) gets the keyboard
// focus, the view becomes the main window's active view and is told to activate();
// Undo, Redo, Cut, Copy, Paste, Delete and Select All then act on it.
class MainWindowView : public QWidget
{
    Q_OBJECT
public:
    MainWindowView(MainWindow *mainWindow, QWidget *parent);

    MainWindow *mainWindow() const { return m_mainWindow; }

    // The view has just become the active view: it sets the main window's edit and
    // save actions (and may set the status label) to fit itself.
    virtual void activate() = 0;
    // The main window's edit commands for this view; a view with nothing to do for
    // one of them gives it an empty body.
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void cut() = 0;
    virtual void copy() = 0;
    virtual void paste() = 0;
    virtual void deleteSelected() = 0;
    virtual void selectAll() = 0;

    // Makes the view active when a watched child gets the focus; every event
    // still reaches the child.
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    MainWindow *m_mainWindow;
};
