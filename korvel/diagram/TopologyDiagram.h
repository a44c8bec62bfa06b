#pragma once

#include "MainWindowPage.h"

#include <QPointer>

class DiagramView;
class PXSystem;
class QAction;
class QActionGroup;
class TopologyScene;

// The page "Topology": the system's topology scene in a view of its own, with a
// tool bar of exclusive tools (the arrow, the two link kinds, one tool per
// visible platform and per node-group type) that set the scene's mode. Undo, Redo,
// Save and Delete follow the system's undo stack and the scene's selection. The
// scene belongs to the system and outlives the page.
class TopologyDiagram : public MainWindowPage
{
    Q_OBJECT
public:
    TopologyDiagram(PXSystem *system, MainWindow *mainWindow);
    ~TopologyDiagram() override;

    // The factory the main window opens the page with.
    static MainWindowPage *create(PXSystem *system, MainWindow *mainWindow);

    DiagramView *view() const { return m_view; }
    QToolBar *toolBar() const { return m_toolBar; }
    QAction *arrowAction() const { return m_arrowAction; }

    void activate() override;
    void undo() override;
    void redo() override;
    void cut() override {}
    void copy() override {}
    void paste() override {}
    void deleteSelected() override;
    void selectAll() override {}
    void save() override;
    void contextHelp() override;

private slots:
    void checkArrow();

private:
    void buildToolBar();
    QAction *addTool(const QString &icon, const QString &text, int mode);
    QAction *addInsertTool(const QString &text, void (TopologyScene::*setInsertMode)(const QString &));
    void connectToWindow();

    PXSystem *m_system;
    TopologyScene *m_scene;
    DiagramView *m_view;
    QActionGroup *m_tools;
    QToolBar *m_toolBar;
    QAction *m_arrowAction = nullptr;
    QPointer<QAction> m_showAction;
};
