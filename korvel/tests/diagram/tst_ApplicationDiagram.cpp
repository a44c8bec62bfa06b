/*
 * Drives the application diagram's page inside a real main window that has a copy of the sample
 * project open. init() builds a new folder and window for each test and cleanup() deletes the
 * window, so edits and saved files do not carry over. The tests act on one side, be it page,
 * scene, window action or the topology page, and check that the others follow, above all through
 * the system's undo stack. Questions to the user go to m_prompt, which records them and gives
 * prepared answers.
 */
#include "ClickPicking.h"
#include "workbench/MainWindow.h"
#include "PromptRecorder.h"
#include "WorkbenchTestSupport.h"
#include "diagram/ApplicationDiagram.h"
#include "diagram/DiagramView.h"
#include "diagram/TopologyDiagram.h"
#include "editor/FlowDocument.h"
#include "editor/widgets/FlowChart.h"
#include "project/PXBody.h"
#include "project/PXEntity.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "project/scenes/ApplicationNode.h"
#include "project/scenes/ApplicationScene.h"

#include <QActionGroup>
#include <QLabel>
#include <QToolBar>
#include <QUndoStack>
#include <QtTest>

// The page "Application" of the main window over the sample project.
class TestApplicationDiagram : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showOpensThePageOnce();
    void toolBarHoldsArrowEntityTypesAndInteraction();
    void toolsSetTheSceneModeAndResetToArrow_data();
    void toolsSetTheSceneModeAndResetToArrow();
    void cancelledInsertionReturnsToTheArrow();
    void undoStackDrivesActionsOfBothPages();
    void drawnInteractionIsAnEditOfItsSourceOnly();
    void activationLeavesClipboardActions();
    void selectionTravelsBothWays();

private:
    // Gives null once the page is closed, which showOpensThePageOnce() waits for, so the page is
    // asked for at each use and not kept.
    ApplicationDiagram *page() const { return qobject_cast<ApplicationDiagram *>(m_window->applicationDiagram()); }
    PXSystem *system() const { return m_window->project()->system(); }
    ApplicationScene *scene() const { return system()->applicationScene(); }

    PromptRecorder m_prompt;
    // A fresh copy for every test: some save the sample.
    std::unique_ptr<QTemporaryDir> m_dir;
    MainWindow *m_window = nullptr;
};

void TestApplicationDiagram::init()
{
    // Deletes the folder of the test before, whose window is already gone since cleanup().
    m_dir = std::make_unique<QTemporaryDir>();
    m_window = new MainWindow;
    // The factories have to be set before the project is opened, because opening it creates both
    // pages.
    m_window->setDiagramPageFactories(TopologyDiagram::create, ApplicationDiagram::create);
    // The call goes by name and reports only whether the method was found and called; that the
    // project did open is checked on the next line.
    QVERIFY(QMetaObject::invokeMethod(m_window, "openProject", Q_ARG(QString, copySampleProject(*m_dir))));
    QVERIFY(m_window->project());
    // Opening the project opens both diagrams.
    QVERIFY(page());
    QVERIFY(m_window->topologyDiagram());
}

void TestApplicationDiagram::cleanup()
{
    // Some tests end with unsaved edits, so a question asked while the window goes is answered
    // with No.
    m_prompt.answer = PXPrompt::No;
    delete m_window;
    m_window = nullptr;
}

void TestApplicationDiagram::showOpensThePageOnce()
{
    QAction *show = m_window->action(MainWindow::ShowApplicationDiagram);
    QCOMPARE(page()->windowTitle(), QStringLiteral("Application"));
    QCOMPARE(page()->view()->scene(), scene());
    QCOMPARE(page()->toolBars(), (QList<QToolBar *>{page()->toolBar(), page()->view()->scaleToolBar()}));
    QCOMPARE(page()->toolBar()->windowTitle(), QStringLiteral("Application"));
    QVERIFY(!show->isEnabled());
    QVERIFY(!page()->isModified());

    QVERIFY(page()->close());
    // The page may be deleted only after close() has returned, when the event loop runs.
    QTRY_VERIFY(!page());
    QVERIFY(show->isEnabled());
    // The scene outlives the page with an item per entity of the sample.
    QCOMPARE(scene()->items().size() - 1, system()->entities().size());
    // The first trigger brings the page back; the second finds it open and must neither replace it
    // nor add another.
    show->trigger();
    QVERIFY(page());
    ApplicationDiagram *first = page();
    show->trigger();
    QCOMPARE(page(), first);
    QCOMPARE(m_window->findChildren<ApplicationDiagram *>().size(), 1);
}

void TestApplicationDiagram::toolBarHoldsArrowEntityTypesAndInteraction()
{
    QStringList texts;
    for (const QAction *action : page()->toolBar()->actions()) {
        texts << action->text();
        QVERIFY(action->isCheckable());
        QVERIFY(!action->icon().isNull());
        // All the tools share the arrow's group, which is exclusive as checked below, so choosing
        // one releases the one before.
        QCOMPARE(action->actionGroup(), page()->arrowAction()->actionGroup());
    }
    // The order counts too: the arrow first, the scene's own list of types in the middle, the
    // interaction last.
    QCOMPARE(texts, QStringList{"Arrow"} + scene()->insertableTypes() + QStringList{"Interaction"});
    QVERIFY(texts.contains("task"));
    QVERIFY(page()->arrowAction()->actionGroup()->isExclusive());
    QVERIFY(page()->arrowAction()->isChecked());
    QVERIFY(!page()->interactionAction()->isChecked());
}

void TestApplicationDiagram::toolsSetTheSceneModeAndResetToArrow_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<int>("mode");
    QTest::newRow("entity type") << "task" << int(DiagramScene::Insertion);
    QTest::newRow("interaction") << "Interaction" << int(DiagramScene::UnidirectionalLink);
}

void TestApplicationDiagram::toolsSetTheSceneModeAndResetToArrow()
{
    QFETCH(QString, tool);
    QFETCH(int, mode);
    QAction *chosen = nullptr;
    for (QAction *action : page()->toolBar()->actions()) {
        if (action->text() == tool)
            chosen = action;
    }
    QVERIFY(chosen);
    chosen->trigger();
    QVERIFY(chosen->isChecked());
    QVERIFY(!page()->arrowAction()->isChecked());
    QCOMPARE(scene()->mode(), mode);
    if (mode == DiagramScene::Insertion)
        QCOMPARE(scene()->entityType(), tool);

    // Sent from here in place of the scene: the page has to answer the signal by checking the
    // arrow and putting the scene back into selection mode.
    emit scene()->resetInstrument();
    QVERIFY(page()->arrowAction()->isChecked());
    QCOMPARE(scene()->mode(), int(DiagramScene::Selection));
}

void TestApplicationDiagram::cancelledInsertionReturnsToTheArrow()
{
    m_window->resize(900, 700);
    m_window->show();
    // The click below goes to a position in the viewport, so the window must be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->activateApplicationDiagram();
    const int entities = system()->entities().size();
    for (QAction *action : page()->toolBar()->actions()) {
        if (action->text() == "Port")
            action->trigger();
    }
    QWidget *viewport = page()->view()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(5, 5));
    // Shows that the click got as far as asking for the new entity; without this the unchanged
    // count would prove nothing.
    QVERIFY(m_prompt.calls.contains("newEntity|Port"));
    QCOMPARE(system()->entities().size(), entities);
    QCOMPARE(system()->undoStack()->count(), 0);
    QVERIFY(page()->arrowAction()->isChecked());
    QCOMPARE(scene()->mode(), int(DiagramScene::Selection));
}

void TestApplicationDiagram::undoStackDrivesActionsOfBothPages()
{
    PXEntity *logger = system()->entity("Logger");
    QVERIFY(logger);
    logger->diagramItem()->setSelected(true);
    page()->deleteSelected();
    QVERIFY(!system()->entity("Logger"));
    QVERIFY(m_window->action(MainWindow::Undo)->isEnabled());
    QVERIFY(m_window->action(MainWindow::Save)->isEnabled());
    QVERIFY(page()->isModified());
    // The entity was deleted through one page, yet both count as modified, because both look at
    // the system's undo stack.
    QVERIFY(m_window->topologyDiagram()->isModified());

    // Undone through the other page than the one that deleted, which works only with a shared
    // stack.
    qobject_cast<TopologyDiagram *>(m_window->topologyDiagram())->undo();
    // Compares pointers: the entity itself comes back, so it must stay alive while it is deleted
    // but can still be restored.
    QCOMPARE(system()->entity("Logger"), logger);
    QVERIFY(!page()->isModified());
    QVERIFY(m_window->action(MainWindow::Redo)->isEnabled());

    // Save writes the application positions beside the system description.
    system()->entity("Dispatcher")->diagramItem()->setPos(-70, 45);
    // Deletes Logger again, which makes the page modified before the save and explains why the map
    // must not name Logger.
    page()->redo();
    QVERIFY(page()->isModified());
    page()->save();
    QVERIFY(!page()->isModified());
    QFile map(system()->systemFilePath() + QStringLiteral(".application.map"));
    QVERIFY(map.open(QIODevice::ReadOnly));
    const QByteArray saved = map.readAll();
    // A line of the map is the name, x and y with colons between, so the position (-70, 45) set
    // above is saved as "Dispatcher:-70:45".
    QVERIFY(saved.contains("Dispatcher:-70:45\n"));
    QVERIFY(!saved.contains("Logger:"));
}

void TestApplicationDiagram::drawnInteractionIsAnEditOfItsSourceOnly()
{
    // The call is written through the source page, as the designer shows it.
    m_window->setPageFactory(QStringLiteral("c"), FlowChart::create);
    const QString path = system()->projectDirectory() + QStringLiteral("/Source/Gateway/dispatcher.c");
    FlowDocument *source = system()->watchSourceFile(path, QStringLiteral("DispatcherBody"));
    QVERIFY(source);
    // The body's functions may be known only after the event loop has run, so the link is not
    // drawn before Dispatcher_main is there.
    QTRY_VERIFY(system()->body(QStringLiteral("DispatcherBody"))->function(QStringLiteral("Dispatcher_main")));
    const QString original = source->toPlainText();
    // Has to be queued beforehand, because the menu that offers the calls is answered while
    // insertLinkBetween() runs.
    m_prompt.menuChoices << QStringLiteral("L1_PutPacket");
    scene()->insertLinkBetween(system()->entity("Dispatcher")->diagramItem(), system()->entity("Commands")->diagramItem(),
                               QPoint());
    // The call takes its name from the menu choice and its first argument from the target entity,
    // and it stands before the endless loop, where it is reached.
    QVERIFY(source->toPlainText().contains(
        QStringLiteral("    (void)arguments;\n    L1_PutPacket(Commands, L1_INFINITE_TIMEOUT);\n    for (;;) {\n")));
    // One step in the source's own history as well.
    source->undo();
    QCOMPARE(source->toPlainText(), original);
    // Puts the edit back, so that the source is modified for the last check while the system's
    // stack is still empty.
    source->redo();
    // An edit of the source alone: the diagram's page stays clean and has
    // nothing to undo.
    QVERIFY(!page()->isModified());
    QVERIFY(!m_window->action(MainWindow::Undo)->isEnabled());
    QCOMPARE(system()->undoStack()->count(), 0);
    QVERIFY(source->isModified());
}

void TestApplicationDiagram::activationLeavesClipboardActions()
{
    QAction *copy = m_window->action(MainWindow::Copy);
    // Enabled by hand, so that the test can tell whether activate() touches it; the status text,
    // in contrast, must be cleared.
    copy->setEnabled(true);
    m_window->statusLabel()->setText(QStringLiteral("Line 3"));
    page()->activate();
    QVERIFY(copy->isEnabled());
    QCOMPARE(m_window->statusLabel()->text(), QString());
}

void TestApplicationDiagram::selectionTravelsBothWays()
{
    PXEntity *logger = system()->entity("Logger");
    PXEntity *dispatcher = system()->entity("Dispatcher");
    QVERIFY(logger && dispatcher);
    // First direction: the window names the object and the diagram selects its item. The clicks at
    // the end check the way back.
    m_window->selectObject(logger);
    QVERIFY(logger->diagramItem()->isSelected());

    m_window->resize(900, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->activateApplicationDiagram();
    DiagramView *view = page()->view();
    // Brings the item into the viewport, since the click is sent to the place where the view shows
    // it.
    view->centerOn(dispatcher->diagramItem());
    // Logger is still selected from the first half, so the helper's check of the other item shows
    // that a click replaces the selection and does not add to it.
    checkClickPicking(m_window, view, dispatcher->diagramItem()->pos(), dispatcher->diagramItem(), dispatcher,
                      logger->diagramItem());
}

// The tests show a window and send it mouse clicks, so they need the full widget application.
QTEST_MAIN(TestApplicationDiagram)
#include "tst_ApplicationDiagram.moc"
