#pragma once

class QAbstractButton;
class QToolBar;
class QWidget;

// The source editor's find widgets as the window frame places and drives them: the
// find bar, its replace bar, the project-wide search bar, the pane that lists the
// hits of a project-wide search, and the find bar's scope button. The source
// editor supplies them (TabMainWindow::installFindBars); until it does, the find
// commands do nothing.
class PageFindBars
{
public:
    virtual ~PageFindBars() = default;

    virtual QToolBar *findBar() const = 0;
    virtual QToolBar *replaceBar() const = 0;
    virtual QToolBar *projectBar() const = 0;
    virtual QWidget *resultPane() const = 0;
    // Checkable; toggling it switches the find bar between file and project scope.
    virtual QAbstractButton *scopeButton() const = 0;

    // Attaches the find bar to the current source page's editor, if any, and shows it.
    virtual void showFor() = 0;
    // Lets go of the editor the find bar follows, if any.
    virtual void detachEditor() = 0;
    virtual void findNext() = 0;
    virtual void findPrevious() = 0;
    // Deletes the listed hits and hides the result pane.
    virtual void clearResults() = 0;
};
