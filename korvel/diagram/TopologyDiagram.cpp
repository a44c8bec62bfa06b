#include "diagram/TopologyDiagram.h"

#include "MainWindow.h"
#include "diagram/DiagramView.h"
#include "project/KDMetaNodeGroup.h"
#include "project/PXPlatform.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"
#include "project/scenes/TopologyScene.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QLabel>
#include <QToolBar>
#include <QUndoStack>
#include <algorithm>

TopologyDiagram::TopologyDiagram(PXSystem *system, MainWindow *mainWindow)
    : MainWindowPage(mainWindow)
    , m_system(system)
    , m_scene(system->topologyScene())
    , m_view(new DiagramView(this))
    , m_tools(new QActionGroup(this))
    , m_toolBar(new QToolBar(tr("Topology"), this))
    , m_showAction(mainWindow->action(MainWindow::ShowNodeDiagram))
{
    setWindowTitle(tr("Topology"));
    auto *layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view->setCacheMode(QGraphicsView::CacheBackground);
    m_view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    m_view->setDragMode(QGraphicsView::NoDrag);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setScene(m_scene);
    layout->addWidget(m_view, 0, 0, 1, 1);
    m_view->installEventFilter(this);
    setFocusProxy(m_view);

    buildToolBar();
    m_toolBars << m_toolBar << m_view->scaleToolBar();
    connectToWindow();
}

TopologyDiagram::~TopologyDiagram()
{
    // Through the pointer taken at construction: when the main window itself goes,
    // it is no longer a main window here, and its action may be gone before the page.
    if (m_showAction)
        m_showAction->setEnabled(true);
}

MainWindowPage *TopologyDiagram::create(PXSystem *system, MainWindow *mainWindow)
{
    return new TopologyDiagram(system, mainWindow);
}

void TopologyDiagram::buildToolBar()
{
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_arrowAction = addTool(QStringLiteral(":/icons/arrow.svg"), QString(), DiagramScene::Selection);
    m_arrowAction->setChecked(true);
    addTool(QStringLiteral(":/icons/uni_link.svg"), QString(), DiagramScene::UnidirectionalLink);
    addTool(QStringLiteral(":/icons/bi_link.svg"), QString(), DiagramScene::BidirectionalLink);

    // Sorted, so that the tools keep their places from one run to the next.
    const PXSystemMetamodel *metamodel = m_system->metamodel();
    QStringList platforms;
    for (auto it = metamodel->platforms.cbegin(); it != metamodel->platforms.cend(); ++it) {
        if (!it.value()->hidden)
            platforms << it.key();
    }
    std::sort(platforms.begin(), platforms.end());
    for (const QString &platform : qAsConst(platforms))
        addInsertTool(platform, &TopologyScene::setPlatformMode);
    QStringList groupTypes = metamodel->metaNodeGroups.keys();
    std::sort(groupTypes.begin(), groupTypes.end());
    for (const QString &type : qAsConst(groupTypes))
        addInsertTool(type, &TopologyScene::setMetaNodeGroupMode);
}

QAction *TopologyDiagram::addTool(const QString &icon, const QString &text, int mode)
{
    QAction *tool = m_toolBar->addAction(QIcon(icon), text);
    tool->setCheckable(true);
    m_tools->addAction(tool);
    TopologyScene *scene = m_scene;
    connect(tool, &QAction::triggered, scene, [scene, mode] { scene->setMode(mode); });
    return tool;
}

QAction *TopologyDiagram::addInsertTool(const QString &text, void (TopologyScene::*setInsertMode)(const QString &))
{
    QAction *tool = m_toolBar->addAction(QIcon(QStringLiteral(":/icons/node.svg")), text);
    tool->setCheckable(true);
    m_tools->addAction(tool);
    TopologyScene *scene = m_scene;
    connect(tool, &QAction::triggered, scene, [scene, setInsertMode, text] { (scene->*setInsertMode)(text); });
    return tool;
}

void TopologyDiagram::connectToWindow()
{
    QUndoStack *stack = m_system->undoStack();
    connect(stack, &QUndoStack::canUndoChanged, m_mainWindow->action(MainWindow::Undo), &QAction::setEnabled);
    connect(stack, &QUndoStack::canRedoChanged, m_mainWindow->action(MainWindow::Redo), &QAction::setEnabled);
    connect(stack, &QUndoStack::cleanChanged, m_mainWindow->action(MainWindow::Save), &QAction::setDisabled);
    connect(stack, &QUndoStack::cleanChanged, this, &MainWindowPage::setUnModified);
    connect(m_scene, &DiagramScene::selectedChanged, m_mainWindow->action(MainWindow::Delete), &QAction::setEnabled);
    connect(m_scene, &TopologyScene::objectSelected, m_mainWindow, &MainWindow::selectObject);
    connect(m_mainWindow, &MainWindow::objectSelected, m_scene, &TopologyScene::selectObject);
    connect(m_scene, &DiagramScene::resetInstrument, this, &TopologyDiagram::checkArrow);
}

void TopologyDiagram::activate()
{
    const QUndoStack *stack = m_system->undoStack();
    m_mainWindow->action(MainWindow::Undo)->setEnabled(stack->canUndo());
    m_mainWindow->action(MainWindow::Redo)->setEnabled(stack->canRedo());
    m_mainWindow->action(MainWindow::Save)->setEnabled(!stack->isClean());
    for (MainWindow::Action action : {MainWindow::Cut, MainWindow::Copy, MainWindow::Paste, MainWindow::SelectAll})
        m_mainWindow->action(action)->setEnabled(false);
    m_mainWindow->statusLabel()->setText(QString());
}

void TopologyDiagram::undo()
{
    m_system->undoStack()->undo();
}

void TopologyDiagram::redo()
{
    m_system->undoStack()->redo();
}

void TopologyDiagram::deleteSelected()
{
    m_scene->deleteSelected();
}

void TopologyDiagram::save()
{
    m_system->saveSystem(false);
}

void TopologyDiagram::contextHelp()
{
    m_scene->contextHelp();
}

void TopologyDiagram::checkArrow()
{
    m_arrowAction->setChecked(true);
    m_scene->setMode(DiagramScene::Selection);
}
