/*
 * Drives the topology page inside a real MainWindow and reads the effects from the scene, the
 * window's actions, the recorded prompts and the saved files. Qt Test calls init() before and
 * cleanup() after each test and each data row, so each starts with a new window and a new copy of
 * the sample project, its page already open. A test changes the page, the scene, the undo stack or
 * a window action and checks that the others follow.
 */
#include "ClickPicking.h"
#include "workbench/MainWindow.h"
#include "PromptRecorder.h"
#include "WorkbenchTestSupport.h"
#include "diagram/ApplicationDiagram.h"
#include "diagram/DiagramView.h"
#include "diagram/TopologyDiagram.h"
#include "project/KDMetaNodeGroup.h"
#include "project/PXNode.h"
#include "project/PXPlatform.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"
#include "project/scenes/TopologyNode.h"
#include "project/scenes/TopologyScene.h"

#include <QActionGroup>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QUndoStack>
#include <QtTest>

class TestTopologyDiagram : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showOpensThePageOnce();
    void toolBarHoldsDrawingAndVisibleInsertTools();
    void toolsSetTheSceneModeAndResetToArrow_data();
    void toolsSetTheSceneModeAndResetToArrow();
    void undoStackDrivesActionsAndModifiedMark();
    void activationDisablesClipboardActions();
    void selectionTravelsBothWays();
    void aFailedSaveIsToldOnce_data();
    void aFailedSaveIsToldOnce();

private:
    // Asks the window anew at each call, so it gives the page that is open now and null after a
    // close. A pointer kept from before a close would not follow a reopening.
    TopologyDiagram *page() const { return qobject_cast<TopologyDiagram *>(m_window->topologyDiagram()); }
    QAction *tool(const QString &text) const;

    // One recorder serves all the tests, so its answer and calls carry over: cleanup() puts the
    // answer back to No, and the test that counts prompts clears calls first.
    PromptRecorder m_prompt;
    QTemporaryDir m_dir;
    MainWindow *m_window = nullptr;
};

void TestTopologyDiagram::init()
{
    m_window = new MainWindow;
    // The factories must be set before openProject, which already builds the page. The null second
    // one leaves out the application page; aFailedSaveIsToldOnce sets it later.
    m_window->setDiagramPageFactories(TopologyDiagram::create, nullptr);
    // Calls openProject by name through the meta-object. A true result only says that the call was
    // made, so the next check asks whether a project is there.
    QVERIFY(QMetaObject::invokeMethod(m_window, "openProject", Q_ARG(QString, copySampleProject(m_dir))));
    QVERIFY(m_window->project());
    // Opening the project opens the page.
    QVERIFY(page());
}

void TestTopologyDiagram::cleanup()
{
    // Set before the window is deleted, so a question raised during its teardown gets No, whatever
    // answer the test left.
    m_prompt.answer = PXPrompt::No;
    delete m_window;
    m_window = nullptr;
    QDir(m_dir.path()).removeRecursively();
}

QAction *TestTopologyDiagram::tool(const QString &text) const
{
    for (QAction *action : page()->toolBar()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

void TestTopologyDiagram::showOpensThePageOnce()
{
    QAction *show = m_window->action(MainWindow::ShowNodeDiagram);
    QCOMPARE(page()->windowTitle(), QStringLiteral("Topology"));
    QCOMPARE(page()->view()->scene(), m_window->project()->system()->topologyScene());
    QCOMPARE(page()->toolBars(), (QList<QToolBar *>{page()->toolBar(), page()->view()->scaleToolBar()}));
    QVERIFY(!show->isEnabled());
    QVERIFY(m_window->action(MainWindow::Close)->isEnabled());
    QVERIFY(!page()->isModified());

    QVERIFY(page()->close());
    // The page may outlive close() until the event loop runs, so this keeps processing events
    // until page() is null, by default for five seconds at most.
    QTRY_VERIFY(!page());
    QVERIFY(show->isEnabled());
    // The scene outlives the page and keeps its items.
    QVERIFY(!m_window->project()->system()->topologyScene()->items().isEmpty());
    show->trigger();
    QVERIFY(page());
    // Asked again while open, the page comes to the front and stays the only one.
    TopologyDiagram *first = page();
    show->trigger();
    QCOMPARE(page(), first);
    // Searches the whole object tree below the window, so it would also find a second page that
    // page() does not return.
    QCOMPARE(m_window->findChildren<TopologyDiagram *>().size(), 1);
}

void TestTopologyDiagram::toolBarHoldsDrawingAndVisibleInsertTools()
{
    const PXSystemMetamodel *metamodel = m_window->project()->system()->metamodel();
    // The three drawing tools come first and have no text. With visible platforms b and a and one
    // group g, expected becomes three empty texts, then a, b, g. Platforms and groups are sorted
    // apart, so a group never moves in among the platforms.
    QStringList expected{QString(), QString(), QString()};
    QStringList platforms;
    for (auto it = metamodel->platforms.cbegin(); it != metamodel->platforms.cend(); ++it) {
        if (!it.value()->hidden)
            platforms << it.key();
    }
    platforms.sort();
    QStringList groups = metamodel->metaNodeGroups.keys();
    groups.sort();
    expected << platforms << groups;
    // With either list empty, the comparison below could pass without having seen a tool of that
    // kind.
    QVERIFY(!platforms.isEmpty());
    QVERIFY(!groups.isEmpty());

    QStringList texts;
    for (const QAction *action : page()->toolBar()->actions()) {
        texts << action->text();
        QVERIFY(action->isCheckable());
        QCOMPARE(action->actionGroup(), page()->arrowAction()->actionGroup());
    }
    QCOMPARE(texts, expected);
    QVERIFY(page()->arrowAction()->actionGroup()->isExclusive());
    QVERIFY(page()->arrowAction()->isChecked());
}

void TestTopologyDiagram::toolsSetTheSceneModeAndResetToArrow_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("mode");
    QTest::newRow("unidirectional link") << 1 << int(DiagramScene::UnidirectionalLink);
    QTest::newRow("bidirectional link") << 2 << int(DiagramScene::BidirectionalLink);
    QTest::newRow("first platform") << 3 << int(DiagramScene::Insertion);
    QTest::newRow("last node-group type") << -1 << int(DiagramScene::Insertion);
}

void TestTopologyDiagram::toolsSetTheSceneModeAndResetToArrow()
{
    QFETCH(int, index);
    QFETCH(int, mode);
    const QList<QAction *> tools = page()->toolBar()->actions();
    // A negative index counts from the end: with 8 tools, -1 becomes 8 - 1 = 7, the last tool,
    // which is a node group because groups follow the platforms.
    QAction *chosen = tools.at(index < 0 ? tools.size() + index : index);
    TopologyScene *scene = m_window->project()->system()->topologyScene();
    chosen->trigger();
    QVERIFY(chosen->isChecked());
    QVERIFY(!page()->arrowAction()->isChecked());
    QCOMPARE(scene->mode(), mode);

    // Emits the signal in the scene's place. The page must react within the call, as no events are
    // processed before the checks.
    emit scene->resetInstrument();
    QVERIFY(page()->arrowAction()->isChecked());
    QVERIFY(!chosen->isChecked());
    QCOMPARE(scene->mode(), int(DiagramScene::Selection));
}

void TestTopologyDiagram::undoStackDrivesActionsAndModifiedMark()
{
    PXSystem *system = m_window->project()->system();
    TopologyNode *item = system->node(QStringLiteral("Gateway"))->diagramItem();
    const QPointF from = item->pos();
    QUndoStack *stack = system->undoStack();

    // A move as the scene makes it: an undoable step on the system's stack.
    struct Move : QUndoCommand
    {
        TopologyNode *item;
        QPointF from, to;
        void undo() override { item->setPos(from); }
        void redo() override { item->setPos(to); }
    };
    auto *move = new Move;
    move->item = item;
    move->from = from;
    move->to = from + QPointF(40, 25);
    // push() takes ownership and calls redo() at once, which is what moves the item. The command
    // stays on the stack through undo and redo, so move can still be read at the end.
    stack->push(move);

    QVERIFY(m_window->action(MainWindow::Undo)->isEnabled());
    QVERIFY(m_window->action(MainWindow::Save)->isEnabled());
    QVERIFY(page()->isModified());

    // Takes back the only step, so nothing is left to save and the page loses its mark without a
    // save.
    page()->undo();
    QCOMPARE(item->pos(), from);
    QVERIFY(!page()->isModified());
    QVERIFY(!m_window->action(MainWindow::Save)->isEnabled());
    QVERIFY(m_window->action(MainWindow::Redo)->isEnabled());

    // Save writes the moved position into the position file and unmarks the page.
    page()->redo();
    page()->save();
    QVERIFY(!page()->isModified());
    QFile map(system->systemFilePath() + QStringLiteral(".topology.map"));
    QVERIFY(map.open(QIODevice::ReadOnly));
    // A start at (100, 60) moves by (40, 25) to (140, 85), so the file must then hold the line
    // Gateway:140:85.
    QVERIFY(map.readAll().contains(QStringLiteral("Gateway:%1:%2\n").arg(move->to.x()).arg(move->to.y()).toUtf8()));
}

void TestTopologyDiagram::activationDisablesClipboardActions()
{
    const QList<MainWindow::Action> clipboard{MainWindow::Cut, MainWindow::Copy, MainWindow::Paste,
                                              MainWindow::SelectAll};
    // The actions are enabled and the label is filled first, so the checks below pass only if
    // activate() itself changes them.
    for (MainWindow::Action action : clipboard)
        m_window->action(action)->setEnabled(true);
    m_window->statusLabel()->setText(QStringLiteral("Line 3"));
    page()->activate();
    for (MainWindow::Action action : clipboard)
        QVERIFY(!m_window->action(action)->isEnabled());
    QCOMPARE(m_window->statusLabel()->text(), QString());
}

void TestTopologyDiagram::selectionTravelsBothWays()
{
    PXSystem *system = m_window->project()->system();
    PXNode *monitor = system->node(QStringLiteral("Monitor"));
    PXNode *gateway = system->node(QStringLiteral("Gateway"));

    // A pick in a dock reaches the diagram.
    m_window->selectObject(monitor);
    QVERIFY(monitor->diagramItem()->isSelected());

    // A click on an item reports its object and enables Delete; empty ground disables it.
    m_window->resize(900, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    DiagramView *view = page()->view();
    checkClickPicking(m_window, view, gateway->diagramItem()->sceneBoundingRect().center(), gateway->diagramItem(),
                      gateway, monitor->diagramItem());
}

void TestTopologyDiagram::aFailedSaveIsToldOnce_data()
{
    QTest::addColumn<bool>("changedOutside");
    QTest::newRow("folder that cannot be written") << false;
    QTest::newRow("file changed outside, not overwritten") << true;
}

// Both diagram pages save the one system: a build's Save All tries it once and
// tells once why it was not saved.
void TestTopologyDiagram::aFailedSaveIsToldOnce()
{
    QFETCH(bool, changedOutside);
    m_window->setDiagramPageFactories(TopologyDiagram::create, ApplicationDiagram::create);
    m_window->action(MainWindow::ShowApplicationDiagram)->trigger();
    QVERIFY(m_window->applicationDiagram());
    PXSystem *system = m_window->project()->system();
    const QString systemFile = system->systemFilePath();
    const QString configuration = QFileInfo(systemFile).absolutePath();
    if (changedOutside) {
        // One added newline is enough to make the file differ from what Korvel last read. The No
        // set below then declines the overwriting.
        QFile file(systemFile);
        QVERIFY(file.open(QIODevice::Append));
        file.write("\n");
    } else {
        // A file in the folder's place: the superuser, too, cannot write there.
        QVERIFY(QDir(configuration).removeRecursively());
        // Opening for writing creates a plain file under the folder's name, so a path below it
        // fails with "Not a directory".
        QFile file(configuration);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    system->nodes().first()->diagramItem()->moveBy(30, 0);
    // moveBy() records no undo step. This command does nothing when run, but pushing it changes
    // the stack, so the system counts as modified.
    system->undoStack()->push(new QUndoCommand("move"));
    PXSettings::instance()->setBuildDontAsk(1);
    m_prompt.calls.clear();
    m_prompt.answer = PXPrompt::No;

    m_window->action(MainWindow::Build)->trigger();

    const QString told = changedOutside
        ? "question|Korvel|The file " + systemFile
              + " has been changed outside Korvel since Korvel last read or saved it.\nDo you want to overwrite it?"
        : "critical|Korvel|Could not save " + systemFile + ":\nNot a directory";
    // The whole list is compared, so a second attempt by the other page would show up as an extra
    // entry.
    QCOMPARE(m_prompt.calls, QStringList{told});
    QCOMPARE(m_window->outputPane()->toPlainText(), QStringLiteral("Not every file could be saved; nothing was built.\n"));
    QVERIFY(system->isModified());
}

QTEST_MAIN(TestTopologyDiagram)
#include "tst_TopologyDiagram.moc"
