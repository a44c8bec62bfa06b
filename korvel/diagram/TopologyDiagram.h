#pragma once

#include "diagram/DiagramPage.h"

class TopologyScene;

// The page "Topology": the system's topology scene, with a tool bar of the arrow,
// the two link kinds and one tool per visible platform and per node-group type.
class TopologyDiagram : public DiagramPage
{
    Q_OBJECT
public:
    TopologyDiagram(PXSystem *system, MainWindow *mainWindow);

    // How the page's view draws its scene.
    static constexpr QPainter::RenderHints viewRenderHints = QPainter::Antialiasing | QPainter::TextAntialiasing;

    // The factory the main window opens the page with.
    static MainWindowPage *create(PXSystem *system, MainWindow *mainWindow);

    // Also disables the clipboard actions, which the diagram has no use for.
    void activate() override;
    void deleteSelected() override;
    void contextHelp() override;

private:
    void buildToolBar();
    void addModeTool(const QString &icon, int mode);
    void addInsertTool(const QString &text, void (TopologyScene::*setInsertMode)(const QString &));

    TopologyScene *m_scene;
};
