#pragma once

#include "workbench/MainWindow.h"
#include "workbench/MainWindowPage.h"

#include <QPainter>
#include <QPointer>

class DiagramScene;
class DiagramView;
class PXSystem;
class QAction;
class QActionGroup;

// What both diagram pages share: one of the system's scenes in a view over the
// whole page, a tool bar of exclusive tools that set the scene's mode, beginning
// with the arrow, and the main window's Undo, Redo, Save and Delete following the
// system's undo stack and the scene's selection. The page's tab is marked while
// the stack is not clean. The scene belongs to the system and outlives the page;
// the page's going enables the main window's action that opens it again.
class DiagramPage : public MainWindowPage
{
    Q_OBJECT
public:
    ~DiagramPage() override;

    DiagramView *view() const { return m_view; }
    QToolBar *toolBar() const { return m_toolBar; }
    QAction *arrowAction() const { return m_arrowAction; }

    void activate() override;
    void undo() override;
    void redo() override;
    void cut() override {}
    void copy() override {}
    void paste() override {}
    void selectAll() override {}
    void save() override;
    // The system, which both diagram pages save.
    const QObject *savedDocument() const override;

protected:
    DiagramPage(PXSystem *system, MainWindow *mainWindow, DiagramScene *scene, const QString &title,
                MainWindow::Action showAction, QPainter::RenderHints viewHints);

    // A checkable tool of the group, added to the tool bar.
    QAction *addTool(const QIcon &icon, const QString &text);
    // The arrow: the first tool, checked.
    void addArrowTool(const QString &text);

    PXSystem *m_system;
    DiagramView *m_view;
    QToolBar *m_toolBar;

private slots:
    void checkArrow();

private:
    void connectToWindow();

    DiagramScene *m_scene;
    QActionGroup *m_tools;
    QAction *m_arrowAction = nullptr;
    QPointer<QAction> m_showAction;
};
