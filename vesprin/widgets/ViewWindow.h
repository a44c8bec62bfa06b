#pragma once

#include <QMdiSubWindow>

// A sub-window of the main window's view area that its entry in the view-list menu
// brings forward.
class ViewWindow : public QMdiSubWindow
{
    Q_OBJECT
public:
    using QMdiSubWindow::QMdiSubWindow;

public slots:
    virtual void on_action_View_triggered() {}
};
