#pragma once

#include "workbench/MainWindowView.h"

#include <QList>
#include <QPointer>
#include <QToolBar>

// A view that lives in a tab of the main window: it brings its own tool bars
// (shown only while it is the current page), a modified mark shown as "*" in its
// tab, saving and context help. A page is deleted when it closes; its close event
// takes its tab and tool bars out of the main window. Its tool bars are its own:
// they go when it goes, however it goes.
class MainWindowPage : public MainWindowView
{
    Q_OBJECT
public:
    explicit MainWindowPage(MainWindow *mainWindow);
    ~MainWindowPage() override;

    // The page's own tool bars; the main window places, shows and hides them.
    QList<QToolBar *> toolBars() const;
    bool isModified() const { return m_modified; }

    // Writes the page's contents to their file (empty for a page with nothing to save).
    virtual void save() = 0;
    // What the page's save writes when other pages save it too (the two diagram
    // pages save one system), so that Save All saves it, and tells of a failure,
    // once; null for a page whose save is its own.
    virtual const QObject *savedDocument() const { return nullptr; }
    // Shows the help that fits the page's current context.
    virtual void contextHelp() = 0;

    // Makes the page the active view when a watched child gets the focus; a dock
    // slid in over the pages then slides out a second later.
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    // Marks or unmarks the page; reported to the main window only when it changes.
    void setModified(bool changed);
    // The inverse, for an undo stack's cleanChanged(bool): true unmarks the page.
    void setUnModified(bool changed);

protected:
    // Unmarks the page in the main window's count and removes its tab and tool
    // bars. A subclass that may refuse to close ignores the event instead of
    // calling this.
    void closeEvent(QCloseEvent *event) override;

    // Appended by the subclass's constructor, before the page is added. Whoever
    // holds them meanwhile (the main window, a view), the page deletes them.
    QList<QPointer<QToolBar>> m_toolBars;
    // Changed only through setModified and setUnModified.
    bool m_modified = false;
};
