// The main window's node views: one view per folder, views apart and their numbers,
// closing nodes and projects, the item tree's keys that open views, and the commands on
// the views and the current view's chart.
#include "LoadWaiting.h"
#include "PromptRecorder.h"
#include "model/Node.h"
#include "model/Project.h"
#include "model/Tracer.h"
#include "resources/VesprinResources.h"
#include "widgets/ItemTree.h"
#include "widgets/NodeViewWindow.h"
#include "widgets/SmartMenu.h"
#include "widgets/TaskStatChart.h"
#include "widgets/TracerWindow.h"
#include "widgets/chart/ChartFrame.h"
#include "widgets/chart/EventChart.h"
#include "widgets/view/ViewRoot.h"

#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// FIXTURES_DIR is joined to the literal after it at compile time, so it must itself be a string
// literal. The name is appended unchecked: a misspelt one shows up only when the file is opened or
// copied.
QString sample(const char* name)
{
    return QString(FIXTURES_DIR "/traces/sample/") + name;
}

// Searches the tree at every depth for a row whose text equals the given one in full, so "[2]
// router" has to include the id. With several matches the first one found is taken, with none the
// result is null.
QTreeWidgetItem* itemNamed(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Keeps the order of the list it is given, so a comparison with {1, 2} checks the order of the
// views as well as their numbers.
QList<int> numbersOf(const QList<NodeViewWindow*>& views)
{
    QList<int> numbers;
    for (NodeViewWindow* view : views)
        numbers << view->viewNumber();
    return numbers;
}

// An object given to deleteLater() lives on until its deferred delete event is handled, and a test
// slot does not go back to an event loop by itself. The null receiver handles these events for all
// objects waiting here, not just for views. Tests call it after closing something and before they
// check what is left.
void deleteClosedViews()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The widget as its window last put it on the screen.
QImage onScreen(const QWidget* widget)
{
    const QWidget* window = widget->window();
    const QPoint at = widget->mapTo(window, QPoint(0, 0));
    // The pixels come from the screen and not from QWidget::grab(), which would paint the widget
    // afresh and so hide a pane that forgot to repaint itself. The position is relative to the
    // window because the window's id is what is grabbed.
    return window->screen()->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height()).toImage();
}

// Compares every pixel with the top left one and stops at the first that differs. An image without
// pixels counts as one colour, as the loops then do not run.
bool isOneColour(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
    return true;
}

// A cell that was never filled has no item, so the pointer is tested before its text is read. The
// whole text of a cell must match, not a part of it.
bool showsText(const QTableWidget* table, const QString& text)
{
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column)
            if (table->item(row, column) && table->item(row, column)->text() == text)
                return true;
    return false;
}

} // namespace

// Each test gets its own tracer and window, driven as a user would: traces are opened, a row of
// the item tree is made current, an action or key is triggered, and the window's views, menus and
// panes are compared with what is expected. Qt Test calls initTestCase() once, then init() and
// cleanup() around every test and every data row. The prompt is shared by all tests, so what one
// test leaves in it reaches the next unless it is cleared.
class TracerWindowViewsTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void oneViewPerFolder();
    void reopeningChangesNoView();
    void viewsApartAreNumbered();
    void viewNodeUsesTheOldestView();
    void closingTheLastNodeRemovesTheProject();
    void closeNodeOnAProjectRowDoesNothing();
    void closeProjectClosesItsViews();
    void closingAProjectAlignsNothing();
    void statisticsPaintNothingOfAClosedProject();
    void statisticsLetGoOfANodeClosedInTwoViews();
    void statisticsRepaintWhenTheirNodeGoes();
    void closedNodeHasLeftEveryPaneWhenTheBoxComes();
    void closingViewsApartOfAClosedProject();
    // A slot ending in _data fills the table for the slot named without it, which then runs once
    // per row.
    void keysOpenViews_data();
    void keysOpenViews();
    void axisToggleWithTwoNodes();
    void headerToggleWithoutAView();
    void headerToggleWithAView();
    void verticalLinesToggle();
    void tileViewsVertically();
    void fitViews();
    void closeAllViewsAsks_data();
    void closeAllViewsAsks();
    void closeActiveView();
    void zoomOutFollowsTheChart();

private:
    // Looks a node up by way of the user's path: the row is made current in the tree, and the
    // tracer is asked for its current item. The result is null when that item is not a node. The
    // change of the current row stays, and many tests call this only for that effect, since the
    // actions triggered next work on the current item.
    Node* nodeNamed(const QString& text)
    {
        window->itemTree()->setCurrentItem(itemNamed(window->itemTree(), text));
        return dynamic_cast<Node*>(tracer->currentItem());
    }

    // Takes the place of the message boxes: it records questions and informations, and hands out
    // prepared answers. Declared first, so it is destroyed after the tracer and the window, which
    // are both constructed with it.
    PromptRecorder prompt;
    std::unique_ptr<Tracer> tracer;
    std::unique_ptr<TracerWindow> window;
};

void TracerWindowViewsTests::initTestCase()
{
    // Runs before the first init(), so the resources are there when the first window is built.
    initVesprinResources();
}

void TracerWindowViewsTests::init()
{
    // Done before the tracer and the window exist, so that settings stored by an earlier test
    // cannot reach them.
    QSettings("Morvane", "Vesprin").clear();
    // Questions and answers start empty, but the list of informations keeps growing over the
    // tests. A test that counts boxes therefore notes the size first and compares with that, not
    // with zero.
    prompt.questions.clear();
    prompt.answers.clear();
    tracer = std::make_unique<Tracer>(prompt);
    tracer->buildTables();
    window = std::make_unique<TracerWindow>(*tracer, prompt, nullptr);
    window->show();
}

// Takes things down from the outside in: the window first, as it works on the tracer, then the
// projects, then the tracer.
void TracerWindowViewsTests::cleanup()
{
    window.reset();
    // values() builds a list of its own, so removing projects from the tracer does not disturb the
    // loop.
    for (const auto& project : tracer->projects().values())
        tracer->removeProject(project.data());
    // Handles the deletions still waiting while the tracer is alive; after the reset below they
    // would run without it.
    deleteClosedViews();
    tracer.reset();
}

void TracerWindowViewsTests::oneViewPerFolder()
{
    QTemporaryDir elsewhere;
    // The copy gives node 3 a folder of its own. Opened from the sample folder it would join the
    // view of nodes 1 and 2.
    QFile::copy(sample("node3.trace"), elsewhere.filePath("node3.trace"));
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    window->openNodeTracefile(sample("node2.trace"), FROM_TRACER);
    QCOMPARE(window->nodeViews().size(), 1);
    NodeViewWindow* first = window->nodeViews().first();
    QCOMPARE(first->nodeStates().size(), 2);
    QCOMPARE(first->viewNumber(), 0);
    window->openNodeTracefile(elsewhere.filePath("node3.trace"), FROM_TRACER);
    QCOMPARE(window->nodeViews().size(), 2);
    // Numbers count within a project, not over the window: two folders with one view each give 0
    // twice, 0 meaning unnumbered.
    QCOMPARE(numbersOf(window->nodeViews()), (QList<int>{0, 0}));
    QCOMPARE(window->viewListMenu()->actions().size(), 2);
    QCOMPARE(window->viewArea()->activeSubWindow(), window->nodeViews().last());
    QVERIFY(window->smartMenu()->sectionMenu(TracerWindow::ViewsSection)->isEnabled());
    QVERIFY(window->smartMenu()->sectionMenu(TracerWindow::ViewSection)->isEnabled());
}

// Opening the same path twice adds neither a second view nor a second state of the node in the
// first.
void TracerWindowViewsTests::reopeningChangesNoView()
{
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    QCOMPARE(window->nodeViews().size(), 1);
    QCOMPARE(window->nodeViews().first()->nodeStates().size(), 1);
}

void TracerWindowViewsTests::viewsApartAreNumbered()
{
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    Node* node = nodeNamed("[1] controller");
    QVERIFY(node);
    window->action(TracerWindow::ViewNodeApart)->trigger();
    // The first view is renumbered too: alone it had 0, and with a second view of the same project
    // it becomes 1.
    QCOMPARE(numbersOf(window->nodeViews()), (QList<int>{1, 2}));
    window->action(TracerWindow::ViewNodeApart)->trigger();
    QCOMPARE(numbersOf(window->nodeViews()), (QList<int>{1, 2, 3}));
    QVERIFY(window->nodeViews().at(2)->windowTitle().endsWith(" (3)"));
    // Closing view 2 moves view 3 down; one view left is unnumbered again.
    window->nodeViews().at(1)->close();
    // The numbers are read only once the closed view has been destroyed.
    deleteClosedViews();
    QCOMPARE(numbersOf(window->nodeViews()), (QList<int>{1, 2}));
    QVERIFY(window->nodeViews().at(1)->windowTitle().endsWith(" (2)"));
    QCOMPARE(window->viewListMenu()->actions().size(), 2);
    window->nodeViews().at(0)->close();
    deleteClosedViews();
    QCOMPARE(numbersOf(window->nodeViews()), (QList<int>{0}));
    // With a single view left the title is the bare folder, without a number in brackets. The node
    // can still be read here because closing views leaves its project open.
    QCOMPARE(window->nodeViews().first()->windowTitle(), node->project->folder);
}

void TracerWindowViewsTests::viewNodeUsesTheOldestView()
{
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    // Only makes the row current for the action below; the returned node is not needed.
    nodeNamed("[1] controller");
    window->action(TracerWindow::ViewNodeApart)->trigger();
    window->openNodeTracefile(sample("node2.trace"), FROM_TRACER);
    QCOMPARE(window->nodeViews().size(), 2);
    // The project now has two views, and node 2 could go into either. It joins the one created
    // first, giving 2 nodes there and 1 in the view apart, and that older view becomes the active
    // one.
    NodeViewWindow* oldest = window->nodeViews().first();
    QCOMPARE(oldest->nodeStates().size(), 2);
    QCOMPARE(window->nodeViews().last()->nodeStates().size(), 1);
    QCOMPARE(window->viewArea()->activeSubWindow(), oldest);
}

void TracerWindowViewsTests::closingTheLastNodeRemovesTheProject()
{
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    nodeNamed("[1] controller");
    window->action(TracerWindow::CloseNode)->trigger();
    deleteClosedViews();
    // The project held this one node, so it goes along with it, and its view too. With no view
    // left both menu sections are disabled and the list of views is empty.
    QVERIFY(tracer->projects().isEmpty());
    QVERIFY(window->nodeViews().isEmpty());
    QVERIFY(!window->smartMenu()->sectionMenu(TracerWindow::ViewsSection)->isEnabled());
    QVERIFY(!window->smartMenu()->sectionMenu(TracerWindow::ViewSection)->isEnabled());
    QCOMPARE(window->viewListMenu()->actions().size(), 0);
}

void TracerWindowViewsTests::closeNodeOnAProjectRowDoesNothing()
{
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    Node* node = nodeNamed("[1] controller");
    // The node served only to reach its project. With the project's row current, Close Node has no
    // node to work on, and the project and its view must both stay.
    window->itemTree()->setCurrentItem(node->project->treeItem.data());
    window->action(TracerWindow::CloseNode)->trigger();
    deleteClosedViews();
    QCOMPARE(tracer->projects().size(), 1);
    QCOMPARE(window->nodeViews().size(), 1);
}

void TracerWindowViewsTests::closeProjectClosesItsViews()
{
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    window->openNodeTracefile(sample("node2.trace"), FROM_TRACER);
    nodeNamed("[2] router");
    // Gives the project a second view, so that Close Project has both the shared view and the one
    // apart to take away. The row last made current is a node's, not the project's.
    window->action(TracerWindow::ViewNodeApart)->trigger();
    window->action(TracerWindow::CloseProject)->trigger();
    deleteClosedViews();
    QVERIFY(tracer->projects().isEmpty());
    QVERIFY(window->nodeViews().isEmpty());
    QVERIFY(!window->smartMenu()->sectionMenu(TracerWindow::ViewsSection)->isEnabled());
}

// The nodes leave with their project: the view that goes with them neither aligns its
// clocks again nor tells the user, also while a box's event loop would run.
void TracerWindowViewsTests::closingAProjectAlignsNothing()
{
    for (const char* name : {"node1.trace", "node2.trace", "node3.trace"})
        window->openNodeTracefile(sample(name), FROM_TRACER);
    QCOMPARE(window->nodeViews().size(), 1);
    const int boxes = prompt.informations.size();
    // Opening the three nodes must have raised at least one box. Without this the unchanged count
    // at the end would prove little, as the recorder might never have been reached.
    QVERIFY(boxes > 0);
    // Lets events run for 10 ms inside a box, as a real one would, so work queued while the
    // project closes would get its chance to run there.
    prompt.boxEventLoop = [] { QTest::qWait(10); };
    nodeNamed("[2] router");
    window->action(TracerWindow::CloseProject)->trigger();
    // init() does not reset this, so it is dropped here, before the checks, which leave the slot
    // on failure.
    prompt.boxEventLoop = nullptr;
    deleteClosedViews();
    QCOMPARE(prompt.informations.size(), boxes);
    QVERIFY(tracer->projects().isEmpty());
    QVERIFY(window->nodeViews().isEmpty());
}

// The three sample traces opened together, a node of them shown in the statistics and
// viewed apart, then its project closed by its keys: the statistics pane, hidden and
// shown again, paints nothing of the nodes that went with the project.
void TracerWindowViewsTests::statisticsPaintNothingOfAClosedProject()
{
    // The project lets its nodes go in the order of its table: with this seed the node
    // shown is not the last one, so its row hands the tree's current item to a node
    // that is leaving as well.
    qSetGlobalQHashSeed(1);
    const int boxes = prompt.informations.size();
    window->openTracefiles({sample("node1.trace"), sample("node2.trace"), sample("node3.trace")}, FROM_TRACER);
    QVERIFY(loadsFinish(*window));
    // Three traces opened in one call are told in one box, not in one per node.
    QCOMPARE(prompt.informations.size(), boxes + 1);
    window->activateWindow();
    // Qt delivers a window's shortcuts only while that window is active, so this must hold before
    // the keys are sent.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    ItemTree* tree = window->itemTree();
    tree->setFocus();
    tree->setCurrentItem(itemNamed(tree, "[1] controller"));
    auto* statistics = window->taskStatsArea()->findChild<TaskStatChart*>();
    QVERIFY(statistics->shownNode());
    // Ctrl+Return adds the view apart, so the node is shown in two views when its project closes.
    QTest::keyClick(tree, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(window->nodeViews().size(), 2);
    QTest::keyClick(tree, Qt::Key_F4, Qt::ShiftModifier);
    QVERIFY(tracer->projects().isEmpty());
    QTest::keyClick(tree, Qt::Key_F7);
    QVERIFY(window->taskStatsArea()->isHidden());
    QTest::keyClick(tree, Qt::Key_F7);
    QVERIFY(window->taskStatsArea()->isVisible());
    // repaint() paints at once instead of queueing, so a pointer kept to a closed node would be
    // used here. The short wait after it lets queued paint events run too.
    statistics->repaint();
    QTest::qWait(20);
    QVERIFY(!statistics->shownNode());
    deleteClosedViews();
    QVERIFY(window->nodeViews().isEmpty());
    // Gives QHash a random seed again, so the tests that follow do not run on the fixed one.
    qSetGlobalQHashSeed(-1);
}

// A node shown in its project's view and in a view apart, then closed while the
// project's view is the active one: that view goes first, and the view apart, now
// active, hands the leaving node to the statistics before it lets the node go itself.
// The statistics show nothing of the node once it is gone.
void TracerWindowViewsTests::statisticsLetGoOfANodeClosedInTwoViews()
{
    window->openTracefiles({sample("node1.trace")}, FROM_TRACER);
    QVERIFY(loadsFinish(*window));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    ItemTree* tree = window->itemTree();
    tree->setFocus();
    tree->setCurrentItem(itemNamed(tree, "[1] controller"));
    QTest::keyClick(tree, Qt::Key_Return, Qt::ControlModifier);
    // Return without Ctrl shows the node in the project's own view, which already holds it. No
    // third view appears, but that view becomes the active one, the starting point this test
    // needs.
    QTest::keyClick(tree, Qt::Key_Return);
    QCOMPARE(window->nodeViews().size(), 2);
    QCOMPARE(window->viewArea()->activeSubWindow(), window->nodeViews().first());
    auto* statistics = window->taskStatsArea()->findChild<TaskStatChart*>();
    QVERIFY(statistics->shownNode());
    window->action(TracerWindow::CloseNode)->trigger();
    QVERIFY(tracer->projects().isEmpty());
    // Checked before the closed views are deleted: the pane has to let go of the node when the
    // node is closed, not when the views are destroyed.
    QVERIFY(!statistics->shownNode());
    statistics->repaint();
    deleteClosedViews();
    QVERIFY(window->nodeViews().isEmpty());
}

// The statistics show a node chosen in the view while the project's row is the tree's
// current one; Close Project takes the node, and nothing else that the screen shows
// changes: once the window has painted, the pane shows none of the node's bars.
void TracerWindowViewsTests::statisticsRepaintWhenTheirNodeGoes()
{
    window->openTracefiles({sample("node1.trace"), sample("node2.trace"), sample("node3.trace")}, FROM_TRACER);
    QVERIFY(loadsFinish(*window));
    // The screen is grabbed further down, which needs a window that is really exposed there.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    Node* router = nodeNamed("[2] router");
    // Moves the tree off the node, so that the statistics can get it only from the view's selector
    // below.
    window->itemTree()->setCurrentItem(router->project->treeItem.data());
    NodeViewWindow* view = window->nodeViews().first();
    view->nodeSelector()->setCurrentIndex(view->nodeSelector()->findText("[2] router"));
    auto* statistics = window->taskStatsArea()->findChild<TaskStatChart*>();
    QCOMPARE(statistics->shownNode(), router);
    QTest::qWait(50);
    // Shows that the bars were on the screen before the project closes; otherwise the plain pane
    // at the end would say nothing.
    QVERIFY(!isOneColour(onScreen(statistics)));
    window->action(TracerWindow::CloseProject)->trigger();
    QVERIFY(tracer->projects().isEmpty());
    // Waits instead of calling repaint(): the pane has to ask for its new painting itself, and a
    // forced one would hide that it did not.
    QTest::qWait(50);
    QVERIFY(!statistics->shownNode());
    QVERIFY(isOneColour(onScreen(statistics)));
    deleteClosedViews();
}

// Close Node on one of the three nodes of a view: the view aligns the two left and tells
// it in a box. While the box is up, no pane shows the closed node any more: neither the
// tree, nor the view's selector, counter and chart, nor the property browser, nor the
// statistics.
void TracerWindowViewsTests::closedNodeHasLeftEveryPaneWhenTheBoxComes()
{
    window->openTracefiles({sample("node1.trace"), sample("node2.trace"), sample("node3.trace")}, FROM_TRACER);
    QVERIFY(loadsFinish(*window));
    NodeViewWindow* view = window->nodeViews().first();
    QCOMPARE(view->nodeStates().size(), 3);
    nodeNamed("[2] router");
    auto* statistics = window->taskStatsArea()->findChild<TaskStatChart*>();
    QCOMPARE(statistics->shownNode()->id, 2);
    QVERIFY(showsText(window->propertyBrowser(), "router"));
    const int boxes = prompt.informations.size();
    // Collects names instead of checking inside the box: QVERIFY in a lambda leaves only the
    // lambda, and the test would go on. It also lets one run name every pane that still shows the
    // node.
    QStringList showing;
    prompt.boxEventLoop = [&] {
        if (itemNamed(window->itemTree(), "[2] router"))
            showing << "tree";
        // Three nodes less the closed one leave 2 on the counter, so an old "3" counts as still
        // showing it.
        if (view->nodeSelector()->findText("[2] router") >= 0 || view->nodeCounter()->text() != "2")
            showing << "view";
        // Besides the missing child the height must fit: rows for the visible descendants plus
        // two, and one more pixel. With 8 descendants visible that is 10 row heights plus 1; a
        // chart that dropped the node but kept its old height is caught by this.
        const EventChart* chart = view->chart();
        if (chart->viewRoot()->childById(2)
            || chart->contentHeight() != (chart->viewRoot()->visibleDescendantCount() + 2) * ChartFrame::rowHeight + 1)
            showing << "chart";
        if (showsText(window->propertyBrowser(), "router"))
            showing << "property browser";
        // The pane may have moved on to one of the two nodes left, so only id 2 counts against it.
        if (statistics->shownNode() && statistics->shownNode()->id == 2)
            showing << "statistics";
    };
    window->action(TracerWindow::CloseNode)->trigger();
    // The lambda refers to locals of this slot, so it must be gone before the slot can return, and
    // a failing check below returns at once.
    prompt.boxEventLoop = nullptr;
    // One more box proves that the lambda ran; without it the empty list below would mean nothing.
    QCOMPARE(prompt.informations.size(), boxes + 1);
    QVERIFY2(showing.isEmpty(), qPrintable("still shown by: " + showing.join(", ")));
    QCOMPARE(view->nodeStates().size(), 2);
}

// The views apart of a closed project go after their project: the views of another
// project keep their numbers, and the views that go read nothing of the project.
void TracerWindowViewsTests::closingViewsApartOfAClosedProject()
{
    QTemporaryDir elsewhere;
    QFile::copy(sample("node3.trace"), elsewhere.filePath("node3.trace"));
    window->openNodeTracefile(elsewhere.filePath("node3.trace"), FROM_TRACER);
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    window->openNodeTracefile(sample("node2.trace"), FROM_TRACER);
    nodeNamed("[2] router");
    window->action(TracerWindow::ViewNodeApart)->trigger();
    // The views are listed in the order they were opened: the other folder's single view with 0,
    // then the two of the sample project with 1 and 2.
    QCOMPARE(numbersOf(window->nodeViews()), (QList<int>{0, 1, 2}));
    window->action(TracerWindow::CloseProject)->trigger();
    deleteClosedViews();
    QCOMPARE(tracer->projects().size(), 1);
    QCOMPARE(numbersOf(window->nodeViews()), (QList<int>{0}));
    // Tells by the folder that the view left is the other project's, not merely that one view
    // remains.
    QCOMPARE(window->nodeViews().first()->title(), elsewhere.path());
}

void TracerWindowViewsTests::keysOpenViews_data()
{
    // "row" holds the text of a tree row, except for "project", which the test turns into the
    // project's own row. The modifiers travel as int and are cast back when the key event is
    // built.
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("views");
    QTest::addColumn<int>("nodesInFirst");
    // Node 1 is open in one view; node 2 and 3 are open too but the view is reset to node 1.
    QTest::newRow("Enter on the project: all nodes in one view") << "project" << 0 << 1 << 3;
    // The new view holds node 2 alone, so the first one stays at 1 node; without Ctrl, in the next
    // row, the node joins the first view and makes it 2.
    QTest::newRow("Ctrl+Enter on a node: a view apart") << "[2] router" << int(Qt::ControlModifier) << 2 << 1;
    QTest::newRow("Enter on a node: into the view") << "[2] router" << 0 << 1 << 2;
    QTest::newRow("Enter on a task: nothing") << "Steering" << 0 << 1 << 1;
}

void TracerWindowViewsTests::keysOpenViews()
{
    QFETCH(QString, row);
    QFETCH(int, modifiers);
    QFETCH(int, views);
    QFETCH(int, nodesInFirst);
    for (const char* name : {"node1.trace", "node2.trace", "node3.trace"})
        window->openNodeTracefile(sample(name), FROM_TRACER);
    // Leave only node 1 in the view.
    NodeViewWindow* view = window->nodeViews().first();
    // Both nodes are looked up before the first is taken out. Calling the slot directly removes
    // them from the view only: the project keeps them, and their rows can still be found in the
    // tree.
    for (Node* node : {nodeNamed("[2] router"), nodeNamed("[3] display")})
        view->on_nodeUnderRemoving(node);
    QCOMPARE(view->nodeStates().size(), 1);
    if (row == "project")
        window->itemTree()->setCurrentItem(view->project()->treeItem.data());
    else
        window->itemTree()->setCurrentItem(itemNamed(window->itemTree(), row));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
    // Emitting the signal directly needs neither focus nor an active window, unlike a key click.
    // The event lives on this slot's stack, so it may be used only while the signal is being
    // handled.
    emit window->itemTree()->itemTree_keyPressed(&enter);
    QCOMPARE(window->nodeViews().size(), views);
    QCOMPARE(window->nodeViews().first()->nodeStates().size(), nodesInFirst);
}

void TracerWindowViewsTests::axisToggleWithTwoNodes()
{
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    window->openNodeTracefile(sample("node2.trace"), FROM_TRACER);
    NodeViewWindow* view = window->nodeViews().first();
    QAction* toggle = window->action(TracerWindow::ChartMode);
    // With two nodes in the view the logarithmic axis is not on offer, so the toggle below has to
    // leave the chart linear.
    QVERIFY(!window->action(TracerWindow::LogarithmicMode)->isEnabled());
    toggle->trigger();
    QVERIFY(view->isChartLinear());
    QCOMPARE(toggle->text(), QString("Linear Mode"));
    // One node left: the entry comes back and F9 switches to the logarithmic axis.
    view->on_nodeUnderRemoving(nodeNamed("[2] router"));
    QVERIFY(window->action(TracerWindow::LogarithmicMode)->isEnabled());
    toggle->trigger();
    QVERIFY(!view->isChartLinear());
    QCOMPARE(toggle->text(), QString("Logarithmic Mode"));
    // A null icon has the cache key 0, so this checks that the entry has an icon at all.
    QCOMPARE(toggle->icon().cacheKey() != 0, true);
    // Text and tooltip differ here: the text names the axis now in use, the tooltip the one F9
    // leads back to.
    QCOMPARE(toggle->toolTip(), QString("Linear Mode (F9)"));
    toggle->trigger();
    QVERIFY(view->isChartLinear());
    QCOMPARE(toggle->text(), QString("Linear Mode"));
}

void TracerWindowViewsTests::headerToggleWithoutAView()
{
    QAction* toggle = window->action(TracerWindow::HeaderMode);
    QVERIFY(tracer->externalHeader());
    window->action(TracerWindow::InternalHeader)->trigger();
    QVERIFY(!tracer->externalHeader());
    // With no view open the text stays "External Header" although the header is now internal. The
    // test with a view expects the text to change.
    QCOMPARE(toggle->text(), QString("External Header"));
    QCOMPARE(toggle->toolTip(), QString("External Header (F10)"));
    toggle->trigger();
    QVERIFY(tracer->externalHeader());
    QCOMPARE(toggle->text(), QString("External Header"));
}

void TracerWindowViewsTests::headerToggleWithAView()
{
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    QAction* toggle = window->action(TracerWindow::HeaderMode);
    toggle->trigger();
    QVERIFY(!tracer->externalHeader());
    // Here the text and the tooltip both follow the header in use, in each direction.
    QCOMPARE(toggle->text(), QString("Internal Header"));
    QCOMPARE(toggle->toolTip(), QString("Internal Header (F10)"));
    toggle->trigger();
    QVERIFY(tracer->externalHeader());
    QCOMPARE(toggle->text(), QString("External Header"));
    QCOMPARE(toggle->toolTip(), QString("External Header (F10)"));
}

void TracerWindowViewsTests::verticalLinesToggle()
{
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    NodeViewWindow* view = window->nodeViews().first();
    QAction* lines = window->action(TracerWindow::VerticalLines);
    QVERIFY(view->chartVerticalLines());
    lines->trigger();
    QVERIFY(!view->chartVerticalLines());
    // The entry's check mark has to follow the chart both ways, starting from lines that are
    // shown.
    QVERIFY(!lines->isChecked());
    lines->trigger();
    QVERIFY(view->chartVerticalLines());
    QVERIFY(lines->isChecked());
}

void TracerWindowViewsTests::tileViewsVertically()
{
    window->resize(1000, 700);
    QTemporaryDir other;
    QTemporaryDir third;
    QFile::copy(sample("node2.trace"), other.filePath("node2.trace"));
    QFile::copy(sample("node3.trace"), third.filePath("node3.trace"));
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    window->openNodeTracefile(other.filePath("node2.trace"), FROM_TRACER);
    window->openNodeTracefile(third.filePath("node3.trace"), FROM_TRACER);
    // In the tabbed mode the area lays out its views itself; only as sub-windows can they be given
    // strips.
    window->viewArea()->setViewMode(QMdiArea::SubWindowView);
    window->action(TracerWindow::TileViewsVertically)->trigger();
    const QRect area = window->viewArea()->viewport()->rect();
    // Whole pixels only: a height of 500 gives strips of 166 at 0, 166 and 332, and the last 2
    // pixels stay uncovered. The oldest view is at the top.
    const int strip = area.height() / 3;
    const QList<NodeViewWindow*> views = window->nodeViews();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(views[i]->geometry(), QRect(0, i * strip, area.width(), strip));
}

void TracerWindowViewsTests::fitViews()
{
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    window->viewArea()->setViewMode(QMdiArea::SubWindowView);
    window->action(TracerWindow::FitViews)->trigger();
    // A single view gets the whole viewport, to the pixel.
    QCOMPARE(window->nodeViews().first()->geometry(), window->viewArea()->viewport()->rect());
}

void TracerWindowViewsTests::closeAllViewsAsks_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes closes them") << true;
    QTest::newRow("No keeps them") << false;
}

void TracerWindowViewsTests::closeAllViewsAsks()
{
    QFETCH(bool, yes);
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    nodeNamed("[1] controller");
    window->action(TracerWindow::ViewNodeApart)->trigger();
    // Queued before the action is triggered, because the question is asked and answered while
    // trigger() runs.
    prompt.answers << yes;
    window->action(TracerWindow::CloseAllViews)->trigger();
    deleteClosedViews();
    QCOMPARE(prompt.questions, QStringList{"Close all open views?"});
    // There are two views, the project's and the one apart: Yes takes both, No leaves both, and
    // the menu sections follow.
    QCOMPARE(window->nodeViews().size(), yes ? 0 : 2);
    QCOMPARE(window->smartMenu()->sectionMenu(TracerWindow::ViewsSection)->isEnabled(), !yes);
    QCOMPARE(window->smartMenu()->sectionMenu(TracerWindow::ViewSection)->isEnabled(), !yes);
    QCOMPARE(tracer->projects().size(), 1); // closing views closes no project
}

void TracerWindowViewsTests::closeActiveView()
{
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    window->action(TracerWindow::CloseView)->trigger();
    deleteClosedViews();
    QVERIFY(window->nodeViews().isEmpty());
    QVERIFY(!window->smartMenu()->sectionMenu(TracerWindow::ViewSection)->isEnabled());
    window->action(TracerWindow::CloseView)->trigger(); // nothing to close
}

void TracerWindowViewsTests::zoomOutFollowsTheChart()
{
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    NodeViewWindow* view = window->nodeViews().first();
    QAction* zoomOut = window->action(TracerWindow::ZoomOut);
    // Zooms out until the chart says it can go no further; the loop ends only because each trigger
    // brings it closer to that limit.
    while (view->chart()->canZoomOut())
        zoomOut->trigger();
    // One trigger more at the limit must change nothing. A single step in is then enough to enable
    // the action again.
    zoomOut->trigger();
    QVERIFY(!zoomOut->isEnabled());
    window->action(TracerWindow::ZoomIn)->trigger();
    QVERIFY(zoomOut->isEnabled());
    QVERIFY(view->chart()->canZoomOut());
}

// Supplies main(), which creates the application object and runs the slots. The class with
// Q_OBJECT is defined in this source file and not in a header, so the generated moc code has to be
// included below it.
QTEST_MAIN(TracerWindowViewsTests)
#include "TracerWindowViewsTests.moc"
