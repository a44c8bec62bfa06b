// The Mem-Groups dock: groups and members following the system's signals, the
// removal of a member or a whole group with undo, the context menu and clicks.
#include "ViewTestSupport.h"

#include "workbench/TabDockWidget.h"
#include "project/PXEntity.h"
#include "project/PXGroup.h"
#include "project/scenes/ApplicationNode.h"
#include "project/scenes/ApplicationScene.h"
#include "view/EntitiesModel.h"
#include "view/MemoryGroupsModel.h"
#include "view/MemoryGroupsView.h"
#include "view/NodesModel.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QIcon>
#include <QUndoStack>
#include <QtTest>

// Runs the dock's model and view against a real window, opened anew on the fixture project for
// each test. The tests change groups through the system's calls, its undo stack or simulated
// clicks, then check what the model made of it. The tree is compared as indented text lines, and
// the model's signals as short log entries that each take() empties, so a comparison covers just
// the changes since the one before. Most state hangs on m_open: the view and m_system both depend
// on the project it holds, so they are usable only while that project is open.
class TestMemoryGroups : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void groupsInNameOrder();
    void followsScriptedChanges();
    void memberWithoutEntity();
    void removingAGroupAndUndo();
    void removingAMemberAndUndo();
    void deletedEntitiesComeBackInEveryDock();
    void contextMenus();
    void clicksSetDelete();
    void doubleClicks();
    void emptiesWhenTheProjectCloses();

private:
    MemoryGroupsModel *model() const { return m_view->memoryGroupsModel(); }
    // Looks the path up afresh on each call; an index kept across a row change may point at
    // another row or none.
    QModelIndex row(const QStringList &path) const { return findRow(model(), path); }
    // The name must belong to an entity the system holds, as the result is dereferenced unchecked.
    QString memoryGroupOf(const QString &entity) const { return m_system->entity(entity)->value("memoryGroup"); }

    std::unique_ptr<PromptRecorder> m_prompt;
    std::unique_ptr<OpenWindow> m_open;
    std::unique_ptr<MemoryGroupsView> m_view;
    // Borrowed from the project of m_open and set anew by init(), never deleted here.
    PXSystem *m_system = nullptr;
};

void TestMemoryGroups::init()
{
    m_prompt = std::make_unique<PromptRecorder>();
    m_open = std::make_unique<OpenWindow>(nodesFixture);
    QVERIFY(m_open->open());
    m_system = m_open->system();
    m_view = showView<MemoryGroupsView>(&m_open->window, m_system);
    QVERIFY(m_view);
}

void TestMemoryGroups::cleanup()
{
    // The reverse of the order in init(): the view shows the window's system and so goes first,
    // and the recorder spans the window's whole life, closing included.
    m_view.reset();
    m_open.reset();
    m_prompt.reset();
}

void TestMemoryGroups::groupsInNameOrder()
{
    // Checks the model's consistency at each signal it sends and reports a breach as a failure of
    // the running test.
    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Sampler stands before Logger, so members keep the group's own order and are not sorted as
    // the groups are.
    QCOMPARE(treeLines(model()), (QStringList{"Archive", "  Members", "    Router", "Telemetry", "  Members",
                                             "    Sampler", "    Logger"}));
    for (const QModelIndex &index : {row({"Archive"}), row({"Archive", "Members"}), row({"Archive", "Members", "Router"})})
        QVERIFY2(!index.data(Qt::DecorationRole).value<QIcon>().isNull(), qPrintable(index.data().toString()));
    QCOMPARE(model()->groupIndex("Telemetry"), row({"Telemetry"}));
    // The lookup is case-sensitive.
    QVERIFY(!model()->groupIndex("telemetry").isValid());
}

// A group made later is the last row whatever its name; a member row follows
// its entity's renaming, and its removal then finds it.
void TestMemoryGroups::followsScriptedChanges()
{
    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelLog log(model());
    QVERIFY(m_system->addMemoryGroup("Alpha"));
    // An entry reads sign, parent row, first and last row. Alpha lands at 2, behind Archive at 0
    // and Telemetry at 1, and its Members folder arrives with it without an entry of its own.
    QCOMPARE(log.take(), QStringList{"+ <top> 2-2"});
    QVERIFY(m_system->addGroupMember("Alpha", "Dispatcher"));
    QCOMPARE(log.take(), QStringList{"+ Members 0-0"});
    m_system->entity("Dispatcher")->setValue("name", "Dispatch");
    QCOMPARE(log.take(), QStringList{"~ Dispatch"});
    QCOMPARE(MemoryGroupsModel::row(row({"Alpha", "Members", "Dispatch"}))->text, QString("Dispatch"));
    QVERIFY(m_system->removeGroupMember("Alpha", "Dispatch"));
    QCOMPARE(log.take(), QStringList{"- Members 0-0"});
    // Signals about groups and members without rows change nothing.
    emit m_system->groupMemberAdded("Nowhere", "Logger");
    emit m_system->groupMemberRemoved("Alpha", "Logger");
    emit m_system->groupRemoved("Nowhere");
    // Alpha still has its row here, unlike the groups above, but without a real change not even a
    // "~" entry appears.
    emit m_system->groupChanged("Alpha");
    QCOMPARE(log.take(), QStringList());
    QVERIFY(m_system->removeMemoryGroup("Alpha"));
    QCOMPARE(log.take(), QStringList{"- <top> 2-2"});
    QCOMPARE(treeLines(model()), (QStringList{"Archive", "  Members", "    Router", "Telemetry", "  Members",
                                             "    Sampler", "    Logger"}));
}

// A member name that names no entity gives a row that shows the name, has no
// icon, and that Delete and a double click pass over.
void TestMemoryGroups::memberWithoutEntity()
{
    // Just the signal is sent, so the row exists in the model alone and the system has nothing to
    // undo.
    emit m_system->groupMemberAdded("Archive", "Phantom");
    const QModelIndex phantom = row({"Archive", "Members", "Phantom"});
    QVERIFY(phantom.isValid());
    QVERIFY(phantom.data(Qt::DecorationRole).value<QIcon>().isNull());
    clickRow(m_view->treeView(), phantom);
    m_view->deleteSelected();
    QCOMPARE(m_system->undoStack()->count(), 0);
    QList<PXObject *> selections;
    connect(&m_open->window, &MainWindow::objectSelected, this, [&](PXObject *o) { selections << o; });
    doubleClickRow(m_view->treeView(), phantom);
    // The list takes in every emission, so a selection of a null object would fail here too.
    QCOMPARE(selections, QList<PXObject *>());
}

// The group goes with its row, and no member keeps naming it; undo makes the
// group again as the last row with its members in their order and their
// memoryGroup values back; doing it again records the members afresh.
void TestMemoryGroups::removingAGroupAndUndo()
{
    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Zeta makes the two places differ: Telemetry leaves row 1, Zeta moves up from 2 to 1, and the
    // undone group lands at 2. Without Zeta it would return to row 1 either way.
    QVERIFY(m_system->addMemoryGroup("Zeta"));
    ModelLog log(model());
    clickRow(m_view->treeView(), row({"Telemetry"}));
    m_view->deleteSelected();
    QUndoStack *stack = m_system->undoStack();
    // The group and both its members go in a single undo step.
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->undoText(), QString("Remove member from group"));
    QVERIFY(!m_system->memoryGroup("Telemetry"));
    // The member rows leave inside the group's row, with no entries of their own.
    QCOMPARE(log.take(), QStringList{"- <top> 1-1"});
    for (const QString &member : QStringList{"Sampler", "Logger"})
        QVERIFY2(memoryGroupOf(member) != "Telemetry", qPrintable(member));

    stack->undo();
    // The group must exist before its members can join, so its row comes first and Sampler and
    // Logger follow at 0 and 1.
    QCOMPARE(log.take(), (QStringList{"+ <top> 2-2", "+ Members 0-0", "+ Members 1-1"}));
    QCOMPARE(treeLines(model()), (QStringList{"Archive", "  Members", "    Router", "Zeta", "  Members", "Telemetry",
                                             "  Members", "    Sampler", "    Logger"}));
    QCOMPARE(memoryGroupOf("Sampler"), QString("Telemetry"));
    QCOMPARE(memoryGroupOf("Logger"), QString("Telemetry"));

    // Once more, after a member has left in between.
    stack->redo();
    stack->undo();
    QVERIFY(m_system->removeGroupMember("Telemetry", "Sampler"));
    clickRow(m_view->treeView(), row({"Telemetry"}));
    // Pushes a new command in place of the undone one. It finds Logger as the sole member, so its
    // undo brings back Logger alone and Sampler stays "Isolated", the value it got on leaving.
    m_view->deleteSelected();
    stack->undo();
    QCOMPARE(treeLines(model(), row({"Telemetry"})), (QStringList{"Members", "  Logger"}));
    QCOMPARE(memoryGroupOf("Sampler"), QString("Isolated"));
}

// Undo puts the member back in its place in the group and its folder.
void TestMemoryGroups::removingAMemberAndUndo()
{
    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    clickRow(m_view->treeView(), row({"Telemetry", "Members", "Sampler"}));
    QVERIFY(m_open->window.action(MainWindow::Delete)->isEnabled());
    // Taking the window's action instead of calling deleteSelected() also checks that the action
    // reaches the view that was clicked.
    m_open->window.action(MainWindow::Delete)->trigger();
    QCOMPARE(m_system->undoStack()->undoText(), QString("Remove member from group"));
    QCOMPARE(memoryGroupOf("Sampler"), QString("Isolated"));
    QCOMPARE(treeLines(model(), row({"Telemetry"})), (QStringList{"Members", "  Logger"}));
    m_view->undo();
    QCOMPARE(memoryGroupOf("Sampler"), QString("Telemetry"));
    // Sampler is back at row 0, ahead of Logger, not appended.
    QCOMPARE(treeLines(model(), row({"Telemetry"})), (QStringList{"Members", "  Sampler", "  Logger"}));
}

// Entities deleted in the application diagram come back, on undo, where they
// stood in every dock: among the entities of their node and of their type,
// and among the members of their group.
void TestMemoryGroups::deletedEntitiesComeBackInEveryDock()
{
    NodesModel nodes(m_system);
    EntitiesModel entities(m_system, nullptr);
    const QList<QAbstractItemModel *> docks{&nodes, &entities, model()};
    // Kept as text, since indexes would not survive the rows being removed.
    QList<QStringList> before;
    for (const QAbstractItemModel *dock : docks)
        before << treeLines(dock);
    for (const char *name : {"Sampler", "Dispatcher", "Router"})
        m_system->entity(name)->diagramItem()->setSelected(true);
    m_system->applicationScene()->deleteSelected();
    QCOMPARE(treeLines(model()), (QStringList{"Archive", "  Members", "Telemetry", "  Members", "    Logger"}));
    // One undo has to bring back all three entities. Dispatcher is in no group, so its return
    // shows only in the other two models.
    m_system->undoStack()->undo();
    for (int i = 0; i < docks.size(); ++i)
        QCOMPARE(treeLines(docks.at(i)), before.at(i));
}

void TestMemoryGroups::contextMenus()
{
    QTreeView *tree = m_view->treeView();
    rightClickRow(tree, row({"Telemetry", "Members"}));
    QCOMPARE(m_prompt->calls, QStringList());
    // A point 5 pixels above the viewport's lower edge, below the last row of this short tree,
    // where no index is hit.
    QContextMenuEvent empty(QContextMenuEvent::Mouse, QPoint(5, tree->viewport()->height() - 5));
    QCoreApplication::sendEvent(tree->viewport(), &empty);
    QCOMPARE(m_prompt->calls, QStringList());

    // The answer is queued beforehand because the right click opens the menu and acts on the
    // choice before it returns.
    m_prompt->menuChoices << "Remove from Group";
    rightClickRow(tree, row({"Archive", "Members", "Router"}));
    QCOMPARE(m_prompt->calls, QStringList{"menu|Remove from Group"});
    QVERIFY(m_system->memoryGroup("Archive")->members().isEmpty());
    m_prompt->menuChoices << "Delete Group";
    rightClickRow(tree, row({"Telemetry"}));
    QCOMPARE(m_prompt->calls, (QStringList{"menu|Remove from Group", "menu|Delete Group"}));
    QVERIFY(!m_system->memoryGroup("Telemetry"));
    QCOMPARE(m_system->undoStack()->count(), 2);
}

void TestMemoryGroups::clicksSetDelete()
{
    QAction *deleteAction = m_open->window.action(MainWindow::Delete);
    // A group row leaves the action disabled, although deleteSelected() called directly does
    // remove a selected group.
    const QList<QPair<QStringList, bool>> rows = {
        {{"Telemetry"}, false},
        {{"Telemetry", "Members"}, false},
        {{"Telemetry", "Members", "Logger"}, true},
    };
    for (const auto &[path, deletable] : rows) {
        // Starts from the opposite state, so the click itself has to set the expected one; for
        // Logger the action is first disabled.
        deleteAction->setEnabled(!deletable);
        clickRow(m_view->treeView(), row(path));
        QVERIFY2(deleteAction->isEnabled() == deletable, qPrintable(path.join('/')));
    }
    clickRow(m_view->treeView(), row({"Telemetry", "Members"}));
    m_view->deleteSelected();
    QCOMPARE(m_system->undoStack()->count(), 0);
}

void TestMemoryGroups::doubleClicks()
{
    MainWindow &window = m_open->window;
    QList<PXObject *> selections;
    connect(&window, &MainWindow::objectSelected, this, [&](PXObject *o) { selections << o; });
    // Starts on the other page, so that staying there and switching to the application diagram can
    // be told apart.
    window.activateTopologyDiagram();
    for (const QStringList &path : {QStringList{"Telemetry"}, QStringList{"Telemetry", "Members"}})
        doubleClickRow(m_view->treeView(), row(path));
    QCOMPARE(selections, QList<PXObject *>());
    QCOMPARE(window.currentPage(), window.topologyDiagram());
    doubleClickRow(m_view->treeView(), row({"Telemetry", "Members", "Logger"}));
    QCOMPARE(selections, QList<PXObject *>{m_system->entity("Logger")});
    QCOMPARE(window.currentPage(), window.applicationDiagram());
    QCOMPARE(window.currentDock(), window.dock(MainWindow::PropertiesDock));
}

void TestMemoryGroups::emptiesWhenTheProjectCloses()
{
    // The view that the window installed in its own dock, as opposed to m_view, which the test
    // made.
    auto *installed = qobject_cast<MemoryGroupsView *>(m_open->window.dock(MainWindow::GroupsDock)->widget());
    QVERIFY(installed);
    QCOMPARE(treeLines(installed->memoryGroupsModel()), treeLines(model()));
    // This view was given the system directly, so it goes before the project is closed.
    m_view.reset();
    QVERIFY(m_open->close());
    QCOMPARE(installed->memoryGroupsModel(), nullptr);
    QCOMPARE(installed->treeView()->model(), nullptr);
    // With no model left, both calls merely have to return without touching one.
    installed->deleteSelected();
    installed->redo();
}

// Supplies the main() with the application object that the widgets need. The moc include has to
// follow because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestMemoryGroups)
#include "tst_MemoryGroups.moc"
