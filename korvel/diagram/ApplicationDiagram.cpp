/*
 * Sets up a page on the system's application scene and ties it to the main window in both
 * directions, so that an object selected in one is passed to the other. The entity and interaction
 * tools set the scene's mode; deletion and help are handed straight to the scene.
 */
#include "diagram/ApplicationDiagram.h"

#include "diagram/DiagramView.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"
#include "project/scenes/ApplicationScene.h"

#include <QAction>
#include <QToolBar>

ApplicationDiagram::ApplicationDiagram(PXSystem *system, MainWindow *mainWindow)
    : DiagramPage(system, mainWindow, system->applicationScene(), tr("Application"),
                  MainWindow::ShowApplicationDiagram, viewRenderHints)
    , m_scene(system->applicationScene())
{
    buildToolBar();
    connect(m_scene, &ApplicationScene::objectSelected, m_mainWindow, &MainWindow::selectObject);
    connect(m_mainWindow, &MainWindow::objectSelected, m_scene, &ApplicationScene::selectObject);
}

MainWindowPage *ApplicationDiagram::create(PXSystem *system, MainWindow *mainWindow)
{
    return new ApplicationDiagram(system, mainWindow);
}

void ApplicationDiagram::buildToolBar()
{
    // With their names: the pictures of several entity types are alike.
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addArrowTool(tr("Arrow"));
    // A local pointer lets the lambdas capture the scene and not the page; as the scene is also
    // their context object, the connections end with it.
    ApplicationScene *scene = m_scene;
    const PXSystemMetamodel *metamodel = m_system->metamodel();
    // The type is both the tool's label and the value for setEntityMode; the lambda copies it
    // because the loop's reference does not last until the click.
    for (const QString &type : scene->insertableTypes()) {
        connect(addTool(QIcon(metamodel->entityIconPath(type)), type), &QAction::triggered, scene,
                [scene, type] { scene->setEntityMode(type); });
    }
    m_interactionAction = addTool(QIcon(QStringLiteral(":/icons/uni_link.svg")), tr("Interaction"));
    connect(m_interactionAction, &QAction::triggered, scene,
            [scene] { scene->setMode(DiagramScene::UnidirectionalLink); });
}

void ApplicationDiagram::deleteSelected()
{
    m_scene->deleteSelected();
}

void ApplicationDiagram::contextHelp()
{
    m_scene->contextHelp();
}
