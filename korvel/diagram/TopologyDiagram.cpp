/*
 * Fills the shared diagram page with the system's topology scene and its tools. The base
 * constructor shows the scene and connects the window's actions; after that the tool bar is built,
 * and selection is linked in both directions between scene and main window. The insert tools come
 * from the system's metamodel as it is at construction, so platforms or group types added later do
 * not appear in an open page.
 */
#include "diagram/TopologyDiagram.h"

#include "diagram/DiagramView.h"
#include "project/KDMetaNodeGroup.h"
#include "project/PXPlatform.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"
#include "project/scenes/TopologyScene.h"

#include <QAction>
#include <QToolBar>

#include <algorithm>

TopologyDiagram::TopologyDiagram(PXSystem *system, MainWindow *mainWindow)
    : DiagramPage(system, mainWindow, system->topologyScene(), tr("Topology"), MainWindow::ShowNodeDiagram,
                  viewRenderHints)
    , m_scene(system->topologyScene())
{
    buildToolBar();
    connect(m_scene, &TopologyScene::objectSelected, m_mainWindow, &MainWindow::selectObject);
    connect(m_mainWindow, &MainWindow::objectSelected, m_scene, &TopologyScene::selectObject);
}

MainWindowPage *TopologyDiagram::create(PXSystem *system, MainWindow *mainWindow)
{
    return new TopologyDiagram(system, mainWindow);
}

void TopologyDiagram::buildToolBar()
{
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Comes before the other tools, because checkArrow() in the base class relies on the arrow's
    // existence.
    addArrowTool(QString());
    addModeTool(QStringLiteral(":/icons/uni_link.svg"), DiagramScene::UnidirectionalLink);
    addModeTool(QStringLiteral(":/icons/bi_link.svg"), DiagramScene::BidirectionalLink);

    // Sorted, so that the tools keep their places from one run to the next.
    const PXSystemMetamodel *metamodel = m_system->metamodel();
    QStringList platforms;
    for (auto it = metamodel->platforms.cbegin(); it != metamodel->platforms.cend(); ++it) {
        if (!it.value()->hidden)
            platforms << it.key();
    }
    // QString compares by character code, so upper case sorts before lower case: "Zeta" comes
    // before "alpha".
    std::sort(platforms.begin(), platforms.end());
    for (const QString &platform : qAsConst(platforms))
        addInsertTool(platform, &TopologyScene::setPlatformMode);
    QStringList groupTypes = metamodel->metaNodeGroups.keys();
    std::sort(groupTypes.begin(), groupTypes.end());
    for (const QString &type : qAsConst(groupTypes))
        addInsertTool(type, &TopologyScene::setMetaNodeGroupMode);
}

void TopologyDiagram::addModeTool(const QString &icon, int mode)
{
    TopologyScene *scene = m_scene;
    connect(addTool(QIcon(icon), QString()), &QAction::triggered, scene, [scene, mode] { scene->setMode(mode); });
}

void TopologyDiagram::addInsertTool(const QString &text, void (TopologyScene::*setInsertMode)(const QString &))
{
    TopologyScene *scene = m_scene;
    // The lambda holds its own copy of the text, since it runs long after the caller's string has
    // gone. With the scene as context object, the connection ends when the scene is destroyed.
    connect(addTool(QIcon(QStringLiteral(":/icons/node.svg")), text), &QAction::triggered, scene,
            [scene, setInsertMode, text] { (scene->*setInsertMode)(text); });
}

void TopologyDiagram::activate()
{
    DiagramPage::activate();
    // The page's cut, copy, paste and selectAll do nothing, so their actions are switched off each
    // time the page is activated.
    for (MainWindow::Action action : {MainWindow::Cut, MainWindow::Copy, MainWindow::Paste, MainWindow::SelectAll})
        m_mainWindow->action(action)->setEnabled(false);
}

void TopologyDiagram::deleteSelected()
{
    m_scene->deleteSelected();
}

void TopologyDiagram::contextHelp()
{
    m_scene->contextHelp();
}
