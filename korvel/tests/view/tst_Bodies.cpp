// The Bodies dock: bodies with their source files and the functions parsed from
// them, the removal of a source file with undo, and the view's clicks.
#include "ViewTestSupport.h"

#include "workbench/TabDockWidget.h"
#include "project/PXBody.h"
#include "view/BodiesModel.h"
#include "view/BodiesView.h"
#include "view/BodyRemoveSourceFile.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QIcon>
#include <QUndoStack>
#include <QtTest>

namespace {

// The tests expect the Functions rows in the order of the definitions here, forward before
// Dispatcher_main. Removing this one file therefore takes two function rows with it.
const QByteArray dispatcherSource = R"(static int forward(int command)
{
    return command;
}

void Dispatcher_main(void *arguments)
{
    (void)arguments;
    forward(1);
}
)";

} // namespace

// Each test runs between init and cleanup on a project opened anew, so renames, removals and undo
// steps do not carry over to the next test. The view under test is the class's own, apart from the
// one that the main window keeps in its dock.
class TestBodies : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void bodiesFilesAndFunctions();
    void sampleProjectFunctions();
    void followsScriptedChanges();
    void removingAFileDropsItsFunctions();
    void fileListedTwiceComesBackTwice();
    void deleteOnOtherRowsPushesNothing();
    void clicksSetDelete();
    void doubleClickOpensASourceFile();
    void emptiesWhenTheProjectCloses();

private:
    // Looks a row up by the texts shown from the top level down. The path is resolved again at
    // each call, so the result fits the model as it is now, and a row that is not there yet gives
    // an invalid index, which init relies on while it waits.
    QModelIndex row(const QStringList &path) const { return findRow(m_view->bodiesModel(), path); }

    std::unique_ptr<PromptRecorder> m_prompt;
    std::unique_ptr<OpenWindow> m_open;
    std::unique_ptr<BodiesView> m_view;
    // Taken from m_open in init and not cleared by cleanup, so it is meant for use only while that
    // project is open.
    PXSystem *m_system = nullptr;
};

void TestBodies::init()
{
    // The recorder is made before the window and dropped after it, so it is present while the
    // project opens and closes.
    m_prompt = std::make_unique<PromptRecorder>();
    m_open = std::make_unique<OpenWindow>(nodesFixture);
    // The source has to be on disk before the project opens, because the opening starts the parse
    // that finds its functions.
    m_open->writeFile("Source/Gateway/dispatcher.c", dispatcherSource);
    QVERIFY(m_open->open());
    m_system = m_open->system();
    m_view = showView<BodiesView>(&m_open->window, m_system);
    QVERIFY(m_view);
    // The functions arrive when the parse that the opening started has run.
    QTRY_VERIFY(row({"DispatcherBody", "Functions", "Dispatcher_main"}).isValid());
    // Expanding waits until the functions are listed: it acts on rows that exist, and the tests
    // click rows three levels deep, which must be laid out to be hit.
    m_view->treeView()->expandAll();
}

void TestBodies::cleanup()
{
    // Torn down in the reverse order of init: the view shows the system that the window's project
    // holds, so it goes first.
    m_view.reset();
    m_open.reset();
    m_prompt.reset();
}

void TestBodies::bodiesFilesAndFunctions()
{
    BodiesModel *model = m_view->bodiesModel();
    // The tester listens to the model's signals for the rest of the test and fails it when a
    // change breaks the rules of the item model interface, even if the final rows look right.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The entry points of the fixture's tasks are bodies too, without files.
    QCOMPARE(treeLines(model, row({"DispatcherBody"})),
             (QStringList{"Source Files", "  Source/Gateway/dispatcher.c", "Functions", "  forward",
                          "  Dispatcher_main"}));
    QVERIFY(!row({"DispatcherBody"}).data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(row({"DispatcherBody", "Functions"}).data(Qt::DecorationRole).value<QIcon>().isNull());
    PXBody *body = m_system->body("DispatcherBody");
    // bodyIndex goes from the object to its row and findRow from the texts to the row; both must
    // meet at the same index.
    QCOMPARE(model->bodyIndex(body), row({"DispatcherBody"}));
    // A body row shows the body's name as it is now.
    body->setName("Renamed");
    // The lookup goes by the object, since the path "DispatcherBody" no longer names a row after
    // the renaming.
    QCOMPARE(model->bodyIndex(body).data().toString(), QString("Renamed"));
}

// Real sources of our sample project, parsed when it opens.
void TestBodies::sampleProjectFunctions()
{
    OpenWindow sample("");
    QTemporaryDir copy;
    // The slot is called by name through the meta-object system. The result tells only that the
    // call was made, not that the project opened; the comparisons below show that.
    QVERIFY(QMetaObject::invokeMethod(&sample.window, "openProject", Q_ARG(QString, copySampleProject(copy))));
    auto view = showView<BodiesView>(&sample.window, sample.system());
    QVERIFY(view);
    const QModelIndex controller = findRow(view->bodiesModel(), {"ControllerBody"});
    // Retried because the functions come from a parse that finishes after the opening. The
    // controller index stays good meanwhile, as the new rows go in below it.
    QTRY_COMPARE(treeLines(view->bodiesModel(), controller),
                 (QStringList{"Source Files", "  Source/Board/controller.c", "Functions", "  set_point",
                              "  Controller_main"}));
    QStringList bodies;
    for (int row = 0; row < view->bodiesModel()->rowCount(); ++row)
        bodies << view->bodiesModel()->index(row, 0).data().toString();
    QCOMPARE(bodies, (QStringList{"AdcIsrBody", "ControllerBody", "DispatcherBody", "LoggerBody", "SamplerBody"}));
}

void TestBodies::followsScriptedChanges()
{
    BodiesModel *model = m_view->bodiesModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelLog log(model);
    // Counted before the addition, which gives the expected place of the new row: with five bodies
    // the log would read "+ <top> 5-5".
    const int bodies = model->rowCount();
    auto *late = new PXBody(m_system);
    late->setName("LateBody");
    // Listed before the system knows the body, so that the check below can tell a file that was
    // merely listed from one that is announced later.
    late->addSourceFile("Source/late.c");
    QVERIFY(m_system->addBody(late));
    QCOMPARE(log.take(), QStringList{QString("+ <top> %1-%1").arg(bodies)});
    // A new body starts empty whatever it lists; its files arrive one by one.
    QCOMPARE(treeLines(model, model->bodyIndex(late)), (QStringList{"Source Files", "Functions"}));
    late->addSourceFile("Source/late2.c");
    // The signals are emitted by hand in place of a parse. The model does not merge equal names:
    // the second late_main becomes a row of its own at 1.
    emit m_system->functionAddedToBody(late, "late_main");
    emit m_system->functionAddedToBody(late, "late_main");
    QCOMPARE(log.take(), (QStringList{"+ Source Files 0-0", "+ Functions 0-0", "+ Functions 1-1"}));
    // One removal takes one row, the first of the two equal names, hence 0-0. The two signals
    // after it name things without a row and must leave the log empty.
    emit m_system->functionRemovedFromBody(late, "late_main");
    emit m_system->functionRemovedFromBody(late, "nothere");
    emit m_system->bodyRemovedSourceFile(late, "nothere.c");
    QCOMPARE(log.take(), QStringList{"- Functions 0-0"});
    // Only the signal is sent, so what is tested is the model's answer to it. Afterwards the model
    // must ignore further signals about this body, as the next emit checks.
    emit m_system->bodyRemoved(late);
    QCOMPARE(log.take(), QStringList{QString("- <top> %1-%1").arg(bodies)});
    emit m_system->bodyAddedSourceFile(late, "Source/late3.c");
    QCOMPARE(log.take(), QStringList());
}

// Delete on a source file pushes "Remove source file": the functions found in
// it go, then the file; undo brings the file back in its place, without them.
void TestBodies::removingAFileDropsItsFunctions()
{
    BodiesModel *model = m_view->bodiesModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    PXBody *body = m_system->body("DispatcherBody");
    // The second file gives the removed one a neighbour. Undo then has to insert at row 0, and an
    // undo that appended the file would be noticed. It is added before the log starts, so its own
    // row is not counted.
    body->addSourceFile("Source/Gateway/more.c");
    ModelLog log(model);
    clickRow(m_view->treeView(), row({"DispatcherBody", "Source Files", "Source/Gateway/dispatcher.c"}));
    QVERIFY(m_open->window.action(MainWindow::Delete)->isEnabled());
    // Triggers the window's action rather than calling the view, so the way from the action to the
    // view's deletion is covered too.
    m_open->window.action(MainWindow::Delete)->trigger();
    QCOMPARE(m_system->undoStack()->undoText(), QString("Remove source file"));
    QCOMPARE(body->sourceFiles(), QStringList{"Source/Gateway/more.c"});
    const QStringList removed = log.take();
    QCOMPARE(removed.size(), 3);
    // The two functions may go in either order: 0-0 twice, or 1-1 and then 0-0. Only the file's
    // place as the last of the three removals is fixed.
    QCOMPARE(removed.mid(0, 2).filter(QRegularExpression("^- Functions [01]-[01]$")).size(), 2);
    QCOMPARE(removed.last(), QString("- Source Files 0-0"));
    QCOMPARE(treeLines(model, row({"DispatcherBody"})),
             (QStringList{"Source Files", "  Source/Gateway/more.c", "Functions"}));

    m_view->undo();
    QCOMPARE(body->sourceFiles(), (QStringList{"Source/Gateway/dispatcher.c", "Source/Gateway/more.c"}));
    // The one insertion is the whole effect of undo in the dock; the function rows stay away.
    QCOMPARE(log.take(), QStringList{"+ Source Files 0-0"});
    QCOMPARE(treeLines(model, row({"DispatcherBody"})),
             (QStringList{"Source Files", "  Source/Gateway/dispatcher.c", "  Source/Gateway/more.c", "Functions"}));
    m_view->redo();
    QCOMPARE(body->sourceFiles(), QStringList{"Source/Gateway/more.c"});
}

// A file that the body lists twice leaves with both entries, in the body and
// in the dock, and undo puts both back in their places.
void TestBodies::fileListedTwiceComesBackTwice()
{
    BodiesModel *model = m_view->bodiesModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    PXBody *body = m_system->body("DispatcherBody");
    body->addSourceFile("Source/Gateway/more.c");
    body->addSourceFile("Source/Gateway/dispatcher.c");
    const QStringList listed{"Source/Gateway/dispatcher.c", "Source/Gateway/more.c", "Source/Gateway/dispatcher.c"};
    QCOMPARE(body->sourceFiles(), listed);
    // Pushing runs the command at once and hands it to the stack, which deletes it. This single
    // command has to take out entries 0 and 2 and keep both places for the undo.
    m_system->undoStack()->push(new BodyRemoveSourceFile(body, "Source/Gateway/dispatcher.c"));
    QCOMPARE(body->sourceFiles(), QStringList{"Source/Gateway/more.c"});
    QCOMPARE(treeLines(model, row({"DispatcherBody", "Source Files"})), QStringList{"Source/Gateway/more.c"});
    m_system->undoStack()->undo();
    QCOMPARE(body->sourceFiles(), listed);
    QCOMPARE(treeLines(model, row({"DispatcherBody", "Source Files"})), listed);
}

void TestBodies::deleteOnOtherRowsPushesNothing()
{
    for (const QStringList &path : {QStringList{"DispatcherBody", "Functions", "forward"},
                                    QStringList{"DispatcherBody", "Source Files"}, QStringList{"DispatcherBody"}}) {
        clickRow(m_view->treeView(), row(path));
        // Called directly, whatever the state of the Delete action, so the view itself has to turn
        // these rows down. That includes a function row, for which a click enables Delete.
        m_view->deleteSelected();
    }
    QCOMPARE(m_system->undoStack()->count(), 0);
}

void TestBodies::clicksSetDelete()
{
    QAction *deleteAction = m_open->window.action(MainWindow::Delete);
    const QList<QPair<QStringList, bool>> rows = {
        {{"DispatcherBody"}, false},
        {{"DispatcherBody", "Functions"}, false},
        {{"DispatcherBody", "Functions", "forward"}, true},
        {{"DispatcherBody", "Source Files"}, false},
        {{"DispatcherBody", "Source Files", "Source/Gateway/dispatcher.c"}, true},
    };
    for (const auto &[path, deletable] : rows) {
        // The action starts in the opposite state, so a click that left it alone would fail. For
        // forward it is disabled first and must come out enabled.
        deleteAction->setEnabled(!deletable);
        clickRow(m_view->treeView(), row(path));
        QVERIFY2(deleteAction->isEnabled() == deletable, qPrintable(path.join('/')));
    }
}

void TestBodies::doubleClickOpensASourceFile()
{
    MainWindow &window = m_open->window;
    const int pages = window.pages().size();
    for (const QStringList &path : {QStringList{"DispatcherBody"}, QStringList{"DispatcherBody", "Functions"},
                                    QStringList{"DispatcherBody", "Functions", "forward"},
                                    QStringList{"DispatcherBody", "Source Files"}})
        doubleClickRow(m_view->treeView(), row(path));
    // Compared once after all four double clicks: a page opened by any of them would raise the
    // count.
    QCOMPARE(window.pages().size(), pages);
    doubleClickRow(m_view->treeView(), row({"DispatcherBody", "Source Files", "Source/Gateway/dispatcher.c"}));
    // Pages are looked up by canonical path, with symbolic links resolved, which can differ from
    // the path the fixture gives for its folder.
    const QString file = QFileInfo(m_open->path("Source/Gateway/dispatcher.c")).canonicalFilePath();
    QVERIFY(window.filePage(file));
    QCOMPARE(window.currentPage(), window.filePage(file));
}

void TestBodies::emptiesWhenTheProjectCloses()
{
    auto *installed = qobject_cast<BodiesView *>(m_open->window.dock(MainWindow::BodiesDock)->widget());
    QVERIFY(installed);
    QCOMPARE(installed->toolBar()->windowTitle(), QString("Entry Points"));
    QCOMPARE(treeLines(installed->bodiesModel()), treeLines(m_view->bodiesModel()));
    // The test's own view goes before the project closes, so that the view in the dock is the one
    // left to react.
    m_view.reset();
    QVERIFY(m_open->close());
    QCOMPARE(installed->bodiesModel(), nullptr);
    QCOMPARE(installed->treeView()->model(), nullptr);
    // Nothing is compared after these two calls; the point is that both return normally when the
    // view has no model.
    installed->deleteSelected();
    installed->undo();
}

// Supplies main with an application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestBodies)
#include "tst_Bodies.moc"
