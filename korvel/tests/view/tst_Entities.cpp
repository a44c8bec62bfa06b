// The Entities dock: its tree of entity types and entities, following the
// system's entity signals, and its view's clicks.
#include "ViewTestSupport.h"

#include "workbench/TabDockWidget.h"
#include "project/PXEntity.h"
#include "view/EntitiesModel.h"
#include "view/EntitiesView.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QIcon>
#include <QtTest>

// Each test opens the nodes fixture anew and works on a view of its own. The last test turns to
// the view in the main window's dock, which has to follow the project being closed and replaced.
class TestEntities : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typesAndEntities();
    void followsScriptedChanges();
    void clicks();
    void doubleClicks();
    void activateDisablesEverything();
    void bindsToTheOpenProject();

private:
    // Resolves the texts at each call, so rows asked for after an insertion or removal are the
    // current ones.
    QModelIndex row(const QStringList &path) const { return findRow(m_view->entitiesModel(), path); }

    std::unique_ptr<PromptRecorder> m_prompt;
    std::unique_ptr<OpenWindow> m_open;
    std::unique_ptr<EntitiesView> m_view;
    PXSystem *m_system = nullptr;
};

void TestEntities::init()
{
    m_prompt = std::make_unique<PromptRecorder>();
    m_open = std::make_unique<OpenWindow>(nodesFixture);
    QVERIFY(m_open->open());
    m_system = m_open->system();
    m_view = showView<EntitiesView>(&m_open->window, m_system);
    QVERIFY(m_view);
}

void TestEntities::cleanup()
{
    m_view.reset();
    m_open.reset();
    // Checked after the window is gone, so a prompt raised while closing fails the test as well.
    // Tests in this class must therefore not cause any prompt.
    QCOMPARE(m_prompt->calls, QStringList());
}

// Every type of the meta-model has a row, by name, also without entities; the
// entities of a type in the order the system lists them.
void TestEntities::typesAndEntities()
{
    EntitiesModel *model = m_view->entitiesModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The order tells the two levels apart: types are sorted with capitals first, so "task" comes
    // last, while Router stays before Logger as the system has them.
    QCOMPARE(treeLines(model), (QStringList{"Fifo", "InterruptServiceRoutine", "Port", "Semaphore", "TraceBuffer", "task",
                                           "  Dispatcher", "  Router", "  Logger", "  Sampler"}));
    for (const QModelIndex &index : {row({"Fifo"}), row({"task"}), row({"task", "Logger"})})
        QVERIFY2(!index.data(Qt::DecorationRole).value<QIcon>().isNull(), qPrintable(index.data().toString()));
    // A type without entities must not claim children, or the tree would offer to expand an empty
    // row.
    QVERIFY(!model->hasChildren(row({"Fifo"})));
    QCOMPARE(EntitiesModel::entity(row({"task", "Router"})), m_system->entity("Router"));
    QCOMPARE(model->entityIndex(m_system->entity("Logger")), row({"task", "Logger"}));
    // The flags are compared exactly, so a row that became editable or draggable would fail here.
    QCOMPARE(model->flags(row({"task"})), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

void TestEntities::followsScriptedChanges()
{
    EntitiesModel *model = m_view->entitiesModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelLog log(model);
    // The entity gets its type and values before it is added, so the log holds a single insertion:
    // four tasks stand at 0 to 3 and Blink goes to 4.
    auto *blink = new PXEntity(m_system);
    blink->setType("task");
    blink->setValue("name", "Blink");
    blink->setValue("node", "Monitor");
    m_system->addEntity(blink);
    QCOMPARE(log.take(), QStringList{"+ task 4-4"});
    // A new name changes the row in place, with no removal and insertion that would lose the
    // selection.
    blink->setValue("name", "Blinker");
    QCOMPARE(log.take(), QStringList{"~ Blinker"});
    m_system->removeEntity(m_system->entity("Router"));
    QCOMPARE(log.take(), QStringList{"- task 1-1"});
    // Router left row 1 before, which moved Blinker from 4 to 3. Removal from the system does not
    // delete the object, so the test can still send signals about it and deletes it itself.
    m_system->removeEntity(blink);
    QCOMPARE(log.take(), QStringList{"- task 3-3"});
    // Entities it does not list change nothing.
    emit m_system->entityRemoved(blink);
    emit m_system->entityChanged(blink);
    QCOMPARE(log.take(), QStringList());
    delete blink;
    QCOMPARE(treeLines(model, row({"task"})), (QStringList{"Dispatcher", "Logger", "Sampler"}));
}

void TestEntities::clicks()
{
    QList<PXObject *> selections;
    // Collects what the window announces. A click on a type row must add nothing, a click on an
    // entity exactly one entry.
    connect(&m_open->window, &MainWindow::objectSelected, this, [&](PXObject *o) { selections << o; });
    clickRow(m_view->treeView(), row({"task"}));
    QCOMPARE(selections, QList<PXObject *>());
    clickRow(m_view->treeView(), row({"task", "Sampler"}));
    QCOMPARE(selections, QList<PXObject *>{m_system->entity("Sampler")});
}

void TestEntities::doubleClicks()
{
    MainWindow &window = m_open->window;
    QList<PXObject *> selections;
    connect(&window, &MainWindow::objectSelected, this, [&](PXObject *o) { selections << o; });
    // Starts on the topology page, so that the later switch to the application diagram can only
    // come from the double click on an entity.
    window.activateTopologyDiagram();
    doubleClickRow(m_view->treeView(), row({"task"}));
    QCOMPARE(selections, QList<PXObject *>());
    QCOMPARE(window.currentPage(), window.topologyDiagram());
    QCOMPARE(window.currentDock(), window.dock(MainWindow::PropertiesDock));

    doubleClickRow(m_view->treeView(), row({"task", "Logger"}));
    // Only the last selection is compared, because a double click also contains a single click and
    // may announce the entity more than once.
    QCOMPARE(selections.last(), m_system->entity("Logger"));
    QCOMPARE(window.currentPage(), window.applicationDiagram());
}

void TestEntities::activateDisablesEverything()
{
    const QList<MainWindow::Action> actions = {MainWindow::Undo,  MainWindow::Redo,   MainWindow::Cut,
                                               MainWindow::Copy,  MainWindow::Paste,  MainWindow::Save,
                                               MainWindow::Delete, MainWindow::SelectAll};
    // All are enabled first; otherwise an action that was disabled anyway would pass without the
    // view doing anything.
    for (MainWindow::Action action : actions)
        m_open->window.action(action)->setEnabled(true);
    giveFocus(m_view->treeView());
    // Makes sure that focus really made this view the active one before the actions are judged.
    QCOMPARE(m_open->window.activeView(), m_view.get());
    for (MainWindow::Action action : actions)
        QVERIFY(!m_open->window.action(action)->isEnabled());
}

void TestEntities::bindsToTheOpenProject()
{
    auto *installed = qobject_cast<EntitiesView *>(m_open->window.dock(MainWindow::EntitiesDock)->widget());
    QVERIFY(installed);
    QCOMPARE(treeLines(installed->entitiesModel()), treeLines(m_view->entitiesModel()));
    // Leaves the dock's view as the only one to follow the closing. Both its model and the tree's
    // link to it must then be null.
    m_view.reset();
    QVERIFY(m_open->close());
    QCOMPARE(installed->treeView()->model(), nullptr);
    QCOMPARE(installed->entitiesModel(), nullptr);

    // Another project shows only its own entities.
    OpenWindow other(R"(<system rtosDir="@RTOS@" version="1.8.0">
    <node name="Solo" type="posix32"><task name="Only"><entrypoint value="OnlyBody"/></task></node>
</system>)");
    // The project file of the other fixture is opened in the first window, whose dock is under
    // test. The other window only provides the files on disk and has to live until the end of the
    // test.
    QVERIFY(QMetaObject::invokeMethod(&m_open->window, "openProject", Q_ARG(QString, other.path("sample.tnx"))));
    const QStringList tasks = treeLines(installed->entitiesModel(), findRow(installed->entitiesModel(), {"task"}));
    QCOMPARE(tasks, QStringList{"Only"});
}

// Provides main and the widget application; the moc output below belongs to the class declared in
// this source file.
QTEST_MAIN(TestEntities)
#include "tst_Entities.moc"
