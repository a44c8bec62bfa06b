/*
 * Puts one scene of the system into a page and ties that page to the main window. The constructor
 * shows the scene and connects the undo stack and the selection to the window's actions;
 * activate() then reads the stack's present state, because those signals report only changes. The
 * tools share one group, and each tool sets the scene's mode when triggered. A derived class has
 * to add the arrow tool before the scene can send resetInstrument, since checkArrow() uses the
 * arrow without testing it for null.
 */
#include "diagram/DiagramPage.h"

#include "diagram/DiagramView.h"
#include "project/PXSystem.h"
#include "project/scenes/DiagramScene.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QLabel>
#include <QToolBar>
#include <QUndoStack>

DiagramPage::DiagramPage(PXSystem *system, MainWindow *mainWindow, DiagramScene *scene, const QString &title,
                         MainWindow::Action showAction, QPainter::RenderHints viewHints)
    : MainWindowPage(mainWindow)
    , m_system(system)
    , m_view(new DiagramView(this))
    , m_toolBar(new QToolBar(title, this))
    , m_scene(scene)
    , m_tools(new QActionGroup(this))
    , m_showAction(mainWindow->action(showAction))
{
    setWindowTitle(title);
    auto *layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view->showScene(scene, viewHints);
    layout->addWidget(m_view, 0, 0, 1, 1);
    m_view->installEventFilter(this);
    setFocusProxy(m_view);
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBars << m_toolBar << m_view->scaleToolBar();
    connectToWindow();
}

DiagramPage::~DiagramPage()
{
    // Through the pointer taken at construction: when the main window itself goes,
    // it is no longer a main window here, and its action may be gone before the page.
    if (m_showAction)
        m_showAction->setEnabled(true);
}

QAction *DiagramPage::addTool(const QIcon &icon, const QString &text)
{
    QAction *tool = m_toolBar->addAction(icon, text);
    tool->setCheckable(true);
    // A QActionGroup is exclusive by default, so checking this tool unchecks the one chosen
    // before.
    m_tools->addAction(tool);
    return tool;
}

void DiagramPage::addArrowTool(const QString &text)
{
    m_arrowAction = addTool(QIcon(QStringLiteral(":/icons/arrow.svg")), text);
    // setChecked() does not emit triggered, so this marks the arrow without setting the scene's
    // mode.
    m_arrowAction->setChecked(true);
    DiagramScene *scene = m_scene;
    connect(m_arrowAction, &QAction::triggered, scene, [scene] { scene->setMode(DiagramScene::Selection); });
}

void DiagramPage::connectToWindow()
{
    QUndoStack *stack = m_system->undoStack();
    connect(stack, &QUndoStack::canUndoChanged, m_mainWindow->action(MainWindow::Undo), &QAction::setEnabled);
    connect(stack, &QUndoStack::canRedoChanged, m_mainWindow->action(MainWindow::Redo), &QAction::setEnabled);
    // cleanChanged carries true when the stack reaches its clean state, hence setDisabled here
    // where the lines above use setEnabled: a clean stack turns Save off, and leaving that state
    // turns it on.
    connect(stack, &QUndoStack::cleanChanged, m_mainWindow->action(MainWindow::Save), &QAction::setDisabled);
    connect(stack, &QUndoStack::cleanChanged, this, &MainWindowPage::setUnModified);
    connect(m_scene, &DiagramScene::selectedChanged, m_mainWindow->action(MainWindow::Delete), &QAction::setEnabled);
    connect(m_scene, &DiagramScene::resetInstrument, this, &DiagramPage::checkArrow);
}

void DiagramPage::activate()
{
    const QUndoStack *stack = m_system->undoStack();
    m_mainWindow->action(MainWindow::Undo)->setEnabled(stack->canUndo());
    m_mainWindow->action(MainWindow::Redo)->setEnabled(stack->canRedo());
    m_mainWindow->action(MainWindow::Save)->setEnabled(!stack->isClean());
    m_mainWindow->statusLabel()->setText(QString());
}

void DiagramPage::undo()
{
    m_system->undoStack()->undo();
}

void DiagramPage::redo()
{
    m_system->undoStack()->redo();
}

void DiagramPage::save()
{
    m_system->saveSystem(false);
}

const QObject *DiagramPage::savedDocument() const
{
    return m_system;
}

void DiagramPage::checkArrow()
{
    m_arrowAction->setChecked(true);
    // Checking the arrow in code does not trigger it, so the mode has to be set here as well, or
    // the scene would keep the last tool's mode.
    m_scene->setMode(DiagramScene::Selection);
}
