// The Nodes dock's view: clicks, double clicks and right clicks on its rows,
// Delete pushing the removal of a build setting, Undo and Redo, and binding to
// the project the main window opens.
#include "ViewTestSupport.h"

#include "workbench/TabDockWidget.h"
#include "project/KDNodeGroup.h"
#include "project/PXEntity.h"
#include "project/PXNode.h"
#include "view/NodesModel.h"
#include "view/NodesView.h"
#include "view/RemoveSettingCommands.h"

#include <QAction>
#include <QSignalSpy>
#include <QToolBar>
#include <QUndoStack>
#include <QtTest>

// Each test starts from a freshly opened fixture project and a NodesView of its own, which exists
// beside the one the main window keeps in its dock. Tests find rows by their texts, act on them
// with mouse helpers or window actions, and then compare the tree with the system's build setting
// lists, the undo stack and the enabled state of the window's actions. Boxes and menus go to a
// prompt recorder, which lists what was shown and can hand out prepared choices.
class TestNodesView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void frame();
    void deletePushesTheRemoval_data();
    void deletePushesTheRemoval();
    void deleteOnOtherRowsPushesNothing_data();
    void deleteOnOtherRowsPushesNothing();
    void clickSelectsAndSetsDelete_data();
    void clickSelectsAndSetsDelete();
    void activateFollowsTheUndoStack();
    void doubleClickOnEntityShowsItsDiagram();
    void doubleClickOpensTheFileARowNames();
    void contextMenus();
    void menuAdditionsReachTheTree();
    void bindsToTheOpenProject();

private:
    QTreeView *tree() const { return m_view->treeView(); }
    // The path lists row texts from the top level down, such as Gateway, CFLAGS, -g. A path with
    // no matching row gives an invalid index, which the removal test relies on.
    QModelIndex row(const QStringList &path) const { return findRow(m_view->nodesModel(), path); }
    QStringList rowsUnder(const QStringList &path) const { return treeLines(m_view->nodesModel(), row(path)); }

    // Members are destroyed in reverse order, so the recorder, declared first, outlives the window
    // and the view.
    std::unique_ptr<PromptRecorder> m_prompt;
    std::unique_ptr<OpenWindow> m_open;
    // Points into m_open, so it is valid only between init() and cleanup().
    MainWindow *m_window = nullptr;
    std::unique_ptr<NodesView> m_view;
    // Belongs to the project opened in init(). A test that closes and reopens the project has to
    // ask the window for the new system instead.
    PXSystem *m_system = nullptr;
};

void TestNodesView::init()
{
    // The recorder comes first so that prompts raised while the project opens are already
    // recorded.
    m_prompt = std::make_unique<PromptRecorder>();
    m_open = std::make_unique<OpenWindow>(nodesFixture);
    // The double click test needs this file on disk: canonicalFilePath() returns an empty string
    // for a file that does not exist.
    m_open->writeFile("Source/Gateway/extra.c", "int extra;\n");
    QVERIFY(m_open->open());
    m_window = &m_open->window;
    m_system = m_open->system();
    m_view = showView<NodesView>(m_window, m_system);
    QVERIFY(m_view);
}

void TestNodesView::cleanup()
{
    // The view goes before the window and system it was built on, and the recorder goes last
    // because the check below still reads its calls.
    m_view.reset();
    m_open.reset();
    // Entries start with the kind of prompt, so this fails a test that raised an error or warning
    // box, while recorded menus and questions pass.
    QCOMPARE(m_prompt->calls.filter(QRegularExpression("^(critical|warning)\\|")), QStringList());
    m_prompt.reset();
}

void TestNodesView::frame()
{
    QCOMPARE(m_view->toolBar()->windowTitle(), QString("Nodes"));
    QStringList actions;
    for (const QAction *action : m_view->toolBar()->actions())
        actions << action->text();
    // The extra parentheses keep the preprocessor from splitting the macro's argument at the comma
    // inside the braces.
    QCOMPARE(actions, (QStringList{"Collapse", "Expand"}));
    QVERIFY(tree()->isHeaderHidden());
    QCOMPARE(m_view->focusProxy(), tree());
    QCOMPARE(tree()->contextMenuPolicy(), Qt::CustomContextMenu);
    // The window reports the model of the view made in init(), not that of the NodesView in its
    // dock. bindsToTheOpenProject() shows how this changes once the view is gone.
    QCOMPARE(m_window->nodesModel(), m_view->nodesModel());
}

void TestNodesView::deletePushesTheRemoval_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("owner");
    // The setting travels as an int, which needs no metatype declaration, and the test casts it
    // back to the enum.
    QTest::addColumn<int>("setting");
    QTest::addColumn<QString>("text");
    using Setting = KDAbstractNode::BuildSetting;
    QTest::newRow("file") << QStringList{"Gateway", "Files", "Source/Gateway/extra.c"} << "Gateway"
                          << int(Setting::Files) << "Remove file";
    QTest::newRow("lib") << QStringList{"Gateway", "Libraries", "pthread"} << "Gateway" << int(Setting::Libs)
                         << "Remove lib";
    QTest::newRow("QEL lib") << QStringList{"Gateway", "ZQ-Libraries", "L1_Trace"} << "Gateway"
                             << int(Setting::QelLibs) << "Remove QEL lib";
    QTest::newRow("include path") << QStringList{"Gateway", "Include Paths", "include"} << "Gateway"
                                  << int(Setting::IncludePaths) << "Remove Include Path";
    QTest::newRow("library path") << QStringList{"Gateway", "Library Paths", "/opt/lib"} << "Gateway"
                                  << int(Setting::LibraryPaths) << "Remove Library Path";
    QTest::newRow("CFLAG") << QStringList{"Gateway", "CFLAGS", "-g"} << "Gateway" << int(Setting::CFlags)
                           << "Remove CFLAG";
    QTest::newRow("group's own lib") << QStringList{"Board", "Libraries", "board"} << "Board" << int(Setting::Libs)
                                     << "Remove lib";
    // A member node is looked up by group and name joined with a colon, while its row lies two
    // levels deep in the tree.
    QTest::newRow("member's CFLAG") << QStringList{"Board", "cpu0", "CFLAGS", "-mthumb"} << "Board:cpu0"
                                    << int(Setting::CFlags) << "Remove CFLAG";
}

// The click enables Delete, the Delete command pushes one command that takes the
// entry out of its owner's list and its row out of the tree; Undo brings both
// back, the folder showing the list as it is again; Redo takes them out again.
void TestNodesView::deletePushesTheRemoval()
{
    QFETCH(QStringList, path);
    QFETCH(QString, owner);
    QFETCH(int, setting);
    QFETCH(QString, text);
    KDAbstractNode *ownerNode = m_system->node(owner);
    // Board names a group and not a node, so the lookup by node name gives null and the fixture's
    // first group stands in as owner.
    if (!ownerNode)
        ownerNode = m_system->nodeGroups().first();
    const auto kind = KDAbstractNode::BuildSetting(setting);
    const QString value = path.last();
    // For Board, cpu0, CFLAGS, -mthumb the value is -mthumb and the folder path is Board, cpu0,
    // CFLAGS.
    const QStringList folderPath = path.mid(0, path.size() - 1);
    // Without this, the later checks that the value is gone could pass although nothing had been
    // removed.
    QVERIFY(ownerNode->buildSetting(kind).contains(value));

    clickRow(tree(), row(path));
    QCOMPARE(m_window->activeView(), m_view.get());
    QAction *deleteAction = m_window->action(MainWindow::Delete);
    QVERIFY(deleteAction->isEnabled());
    deleteAction->trigger();
    QUndoStack *stack = m_system->undoStack();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->undoText(), text);
    QVERIFY(!ownerNode->buildSetting(kind).contains(value));
    // The row is looked up afresh each time, because a QModelIndex must not be kept across changes
    // to the model.
    QVERIFY(!row(path).isValid());
    // Compares order as well as content. After Undo the rows are again held against the current
    // list, so the test asks that tree and list agree, not that the entry returns to its old
    // position.
    QCOMPARE(rowsUnder(folderPath), ownerNode->buildSetting(kind));

    m_view->activate();
    QVERIFY(m_window->action(MainWindow::Undo)->isEnabled());
    m_window->action(MainWindow::Undo)->trigger();
    QVERIFY(ownerNode->buildSetting(kind).contains(value));
    QVERIFY(row(path).isValid());
    QCOMPARE(rowsUnder(folderPath), ownerNode->buildSetting(kind));
    m_window->action(MainWindow::Redo)->trigger();
    QVERIFY(!ownerNode->buildSetting(kind).contains(value));
    QCOMPARE(rowsUnder(folderPath), ownerNode->buildSetting(kind));
}

void TestNodesView::deleteOnOtherRowsPushesNothing_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::newRow("folder") << QStringList{"Gateway", "Libraries"};
    QTest::newRow("node") << QStringList{"Gateway"};
    QTest::newRow("member node") << QStringList{"Board", "cpu0"};
    QTest::newRow("node group") << QStringList{"Board"};
    QTest::newRow("entity") << QStringList{"Gateway", "Dispatcher"};
    // An empty path makes the test skip the click, so deletion is tried with no row selected.
    QTest::newRow("nothing selected") << QStringList();
}

void TestNodesView::deleteOnOtherRowsPushesNothing()
{
    QFETCH(QStringList, path);
    const QStringList before = treeLines(m_view->nodesModel());
    if (!path.isEmpty())
        clickRow(tree(), row(path));
    // Called directly instead of through the Delete action, so the view itself has to turn these
    // rows down whatever the action's state.
    m_view->deleteSelected();
    QCOMPARE(m_system->undoStack()->count(), 0);
    QCOMPARE(treeLines(m_view->nodesModel()), before);
}

void TestNodesView::clickSelectsAndSetsDelete_data()
{
    QTest::addColumn<QStringList>("path");
    // The tool tip of the object the click should announce. An empty string means that no
    // objectSelected signal may arrive.
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("deletable");
    QTest::newRow("setting") << QStringList{"Gateway", "CFLAGS", "-O2"} << QString() << true;
    QTest::newRow("folder") << QStringList{"Gateway", "CFLAGS"} << QString() << false;
    QTest::newRow("node") << QStringList{"Gateway"} << "<b>Gateway</b> posix32 node" << false;
    QTest::newRow("member node") << QStringList{"Board", "cpu1"} << "<b>cpu1</b> cortexm3 node" << false;
    QTest::newRow("node group") << QStringList{"Board"} << "<b>Board</b> dualboard node" << false;
    QTest::newRow("entity") << QStringList{"Gateway", "Router"} << "<b>Router</b> task" << false;
}

void TestNodesView::clickSelectsAndSetsDelete()
{
    QFETCH(QStringList, path);
    QFETCH(QString, selected);
    QFETCH(bool, deletable);
    QStringList selections;
    connect(m_window, &MainWindow::objectSelected, this, [&](PXObject *o) { selections << o->toolTip(); });
    // The opposite state first, so that the click has to set it.
    m_window->action(MainWindow::Delete)->setEnabled(!deletable);
    clickRow(tree(), row(path));
    QCOMPARE(m_window->action(MainWindow::Delete)->isEnabled(), deletable);
    // Comparing the whole list also catches a second signal: one click on a node must announce it
    // exactly once.
    QCOMPARE(selections, selected.isEmpty() ? QStringList() : QStringList{selected});
}

void TestNodesView::activateFollowsTheUndoStack()
{
    // Switched on beforehand so that a disabled action afterwards can only be the work of
    // activate().
    for (MainWindow::Action action : {MainWindow::Cut, MainWindow::Copy, MainWindow::Paste, MainWindow::SelectAll,
                                      MainWindow::Save, MainWindow::Undo, MainWindow::Redo})
        m_window->action(action)->setEnabled(true);
    m_view->activate();
    for (MainWindow::Action action : {MainWindow::Cut, MainWindow::Copy, MainWindow::Paste, MainWindow::Delete,
                                      MainWindow::SelectAll, MainWindow::Undo, MainWindow::Redo})
        QVERIFY(!m_window->action(action)->isEnabled());
    QVERIFY(m_window->action(MainWindow::Save)->isEnabled());
    // push() runs the command at once and hands it to the stack. After undo() the stack still
    // holds one command but stands at index 0, so there is nothing to undo and one step to redo.
    m_system->undoStack()->push(
        createRemoveSetting(KDAbstractNode::BuildSetting::Libs, m_system->node("Gateway"), "m"));
    m_system->undoStack()->undo();
    m_view->activate();
    QVERIFY(!m_window->action(MainWindow::Undo)->isEnabled());
    QVERIFY(m_window->action(MainWindow::Redo)->isEnabled());
}

void TestNodesView::doubleClickOnEntityShowsItsDiagram()
{
    // Starts on another page, so that ending on the application diagram proves the double click
    // switched to it.
    m_window->activateTopologyDiagram();
    QVERIFY(m_window->currentPage() != m_window->applicationDiagram());
    QList<PXObject *> selections;
    connect(m_window, &MainWindow::objectSelected, this, [&](PXObject *o) { selections << o; });
    doubleClickRow(tree(), row({"Board", "cpu0", "Sampler"}));
    QVERIFY(!selections.isEmpty());
    // A double click may announce a selection more than once, so only the last one is compared.
    QCOMPARE(selections.last(), m_system->entity("Sampler"));
    QCOMPARE(m_window->currentPage(), m_window->applicationDiagram());
    QCOMPARE(m_window->currentDock(), m_window->dock(MainWindow::PropertiesDock));
}

// A file row's text is a path below the project folder; other rows name no file.
void TestNodesView::doubleClickOpensTheFileARowNames()
{
    const int pages = m_window->pages().size();
    for (const QStringList &path : {QStringList{"Gateway", "Files"}, QStringList{"Gateway"},
                                    QStringList{"Gateway", "Files", "Source/Gateway/Gateway.c"}})
        doubleClickRow(tree(), row(path));
    QCOMPARE(m_window->pages().size(), pages);
    doubleClickRow(tree(), row({"Gateway", "Files", "Source/Gateway/extra.c"}));
    QCOMPARE(m_window->pages().size(), pages + 1);
    // The page is looked up by its canonical path, which has symbolic links resolved, for instance
    // in the temporary folder's own path.
    const QString extra = QFileInfo(m_open->path("Source/Gateway/extra.c")).canonicalFilePath();
    QVERIFY(m_window->filePage(extra));
    QCOMPARE(m_window->currentPage(), m_window->filePage(extra));
}

void TestNodesView::contextMenus()
{
    const QString groupMenu = "menu|Add File,Add Library,Add QEL Library,Add Absolute Library Path,"
                              "Add Project Relative Library Path,Add Absolute Include Path,"
                              "Add Project Relative Include Path,Add CFLAG,Delete,Help";
    rightClickRow(tree(), row({"Board"}));
    // One right click must record exactly one menu, with its entries in this order.
    QCOMPARE(m_prompt->calls, QStringList{groupMenu});
    m_prompt->calls.clear();
    // Node rows show their topology item's menu.
    for (const QStringList &path : {QStringList{"Gateway"}, QStringList{"Board", "cpu1"}})
        rightClickRow(tree(), row(path));
    QCOMPARE(m_prompt->calls.size(), 2);
    for (const QString &call : qAsConst(m_prompt->calls)) {
        QVERIFY2(call.startsWith("menu|Add File,Add Library,"), qPrintable(call));
        QVERIFY2(call.endsWith(",Node Configuration"), qPrintable(call));
    }
    m_prompt->calls.clear();
    for (const QStringList &path : {QStringList{"Gateway", "Files"}, QStringList{"Gateway", "CFLAGS", "-O2"},
                                    QStringList{"Gateway", "Dispatcher"}})
        rightClickRow(tree(), row(path));
    // Folders, settings and entities have no menu, so the recorder must stay empty.
    QCOMPARE(m_prompt->calls, QStringList());
}

// What a node group's menu adds reaches the tree through the model's signals.
void TestNodesView::menuAdditionsReachTheTree()
{
    // Both answers are queued before the right click, because the menu and the prompt for the flag
    // are answered while that call runs.
    m_prompt->menuChoices << "Add CFLAG";
    m_prompt->choices << "-DEXTRA";
    rightClickRow(tree(), row({"Board"}));
    QCOMPARE(rowsUnder({"Board", "CFLAGS"}), (QStringList{"-DBOARD", "-DEXTRA"}));
    m_prompt->calls.clear();
}

// The docks the main window holds follow its project: bound when it opens,
// empty when it closes, and then Undo, Redo and Delete do nothing.
void TestNodesView::bindsToTheOpenProject()
{
    auto *installed = qobject_cast<NodesView *>(m_window->dock(MainWindow::NodesDock)->widget());
    QVERIFY(installed);
    QCOMPARE(installed->system(), m_system);
    QCOMPARE(installed->treeView()->model(), installed->nodesModel());
    QCOMPARE(installed->nodesModel()->rowCount(), 3);
    // Destroying the test's own view leaves the window with no nodes model, even though the docked
    // view still has one.
    m_view.reset();
    QCOMPARE(m_window->nodesModel(), nullptr);

    QVERIFY(m_open->close());
    QCOMPARE(installed->system(), nullptr);
    QCOMPARE(installed->nodesModel(), nullptr);
    QCOMPARE(installed->treeView()->model(), nullptr);
    QCOMPARE(m_window->nodesModel(), nullptr);
    // With no system there is no undo stack to reach, so these three calls pass simply by
    // returning.
    installed->undo();
    installed->redo();
    installed->deleteSelected();
    // With a project open and an empty stack, activate() would switch Undo off. Without a project
    // it must leave the action as it found it.
    m_window->action(MainWindow::Undo)->setEnabled(true);
    installed->activate();
    QVERIFY(m_window->action(MainWindow::Undo)->isEnabled());

    // The same docked view has to pick up the reopened project, and the window now reports that
    // view's model.
    QVERIFY(m_open->open());
    QCOMPARE(installed->nodesModel()->rowCount(), 3);
    QCOMPARE(m_window->nodesModel(), installed->nodesModel());
    QCOMPARE(m_window->nodesModel()->entityNames(m_window->project()->system()->node("Gateway")),
             (QStringList{"Dispatcher", "Router"}));
}

QTEST_MAIN(TestNodesView)
#include "tst_NodesView.moc"
