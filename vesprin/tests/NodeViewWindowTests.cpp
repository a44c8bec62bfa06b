// A node view over the nodes of one project: adding, re-adding and removing nodes with
// its counter and selector, its title, the current item its list selection makes, the
// scroll echo between list and chart, and each node's list position and selection kept
// while another node is shown.
#include "ViewTestSupport.h"
#include "model/Project.h"
#include "model/Task.h"
#include "resources/VesprinResources.h"
#include "widgets/NodeViewWindow.h"
#include "widgets/chart/ChartFrame.h"
#include "widgets/view/EventListModel.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QSignalSpy>
#include <QTableView>
#include <QTreeWidgetItem>
#include <QtTest>

namespace {

// A node whose two tasks take turns every microsecond.
TraceDocument turns(int id, int events)
{
    // The name repeats the ID, so the selector entry for node 5 reads "[5] n5".
    TraceDocument document(id, QString("n%1").arg(id));
    document.task(1, "a").task(2, "b");
    // Event 0 switches to task 1 at 1000, event 1 to task 2 at 2000, event 2 back to task 1 at
    // 3000: even indexes belong to task 1, odd ones to task 2.
    for (int i = 0; i < events; ++i)
        document.switchTo(1 + i % 2, 1000u * (i + 1));
    return document;
}

} // namespace

// Qt Test calls init and cleanup around each test and each data row, so every run gets a new
// tracer and view. The prompt, the tree root and the two folders live as long as the test object
// and carry over from one test to the next.
class NodeViewWindowTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void viewOfOneNode();
    void addingCountsNodes();
    void nodeOfAnotherProjectIsRefused();
    // Qt Test pairs a slot with the slot of the same name ending in _data: that one fills the
    // table, and the test then runs once per row.
    void titleCarriesTheNumber_data();
    void titleCarriesTheNumber();
    void closingTheOnlyNodeClosesTheView();
    void closingOneOfTwoNodesShowsTheOther();
    void alignmentOfTheNodesLeftComesOnceTheViewShowsThem();
    void listSelectionSetsTheCurrentItem_data();
    void listSelectionSetsTheCurrentItem();
    void chartScrollDoesNotEchoBack();
    void listScrollReachesTheChart();
    void nodeKeepsItsPositionAndSelection();
    void projectRemovalClosesTheView();
    void nodeLeavingWhileItsRowIsHeld_data();
    void nodeLeavingWhileItsRowIsHeld();
    void columnsHoldTheWidestNumbers();

private:
    // Writes the document into the folder and opens it through the tracer. The file is named after
    // the node ID, so a second document with the same ID in the same folder overwrites the first.
    // A write error ends the whole run, as no test could go on without its trace.
    Node* open(const TraceDocument& document, QTemporaryDir& folder)
    {
        const QString path = QDir(folder.path()).filePath(QString("node%1.trace").arg(document.nodeId));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(document.xml()) < 0)
            qFatal("cannot write %s", qPrintable(path));
        // Closing flushes the buffered text to disk; the tracer opens the file by its path and
        // would otherwise read an incomplete trace.
        file.close();
        return tracer->openTracefile(path, &projectsRoot, FROM_TRACER);
    }
    // Shows a view for the node's project but does not add the node: tests call addNode
    // themselves, so that they can attach signal spies first. The reference is valid until the
    // next viewOf or cleanup.
    NodeViewWindow& viewOf(Node* node, int number = 0)
    {
        view.reset(new NodeViewWindow(*tracer, prompt, node->project, number));
        // A fixed size on a shown window gives the list a real viewport height, from which the
        // tests work out how many rows fit.
        view->resize(900, 500);
        view->show();
        return *view;
    }

    // Members are destroyed in reverse order of declaration, so the prompt outlives the tracer and
    // the view that are built on it.
    PromptRecorder prompt;
    std::unique_ptr<Tracer> tracer;
    QTreeWidgetItem projectsRoot;
    // The folder decides the project: two nodes opened from one folder share a project, and a node
    // from the other folder is a stranger to it.
    QTemporaryDir folderA;
    QTemporaryDir folderB;
    std::unique_ptr<NodeViewWindow> view;
};

void NodeViewWindowTests::initTestCase()
{
    initVesprinResources();
}

void NodeViewWindowTests::init()
{
    // Stored settings outlive the process, so they are emptied before each test; values left by an
    // earlier test or run would make the results depend on the order of runs.
    QSettings("Morvane", "Vesprin").clear();
    tracer = std::make_unique<Tracer>(prompt);
    tracer->buildTables();
}

void NodeViewWindowTests::cleanup()
{
    // The view goes first, because it was built on the tracer and must not outlive it.
    view.reset();
    tracer.reset();
}

void NodeViewWindowTests::viewOfOneNode()
{
    Node* node = open(turns(5, 40), folderA);
    NodeViewWindow& window = viewOf(node);
    // The spy is attached before addNode, so the single recount expected below is the one that
    // adding the node causes.
    QSignalSpy recounted(&window, &NodeViewWindow::viewedNodesWasRecounted);
    QCOMPARE(window.addNode(node), QString());
    QCOMPARE(window.windowTitle(), node->project->folder);
    QCOMPARE(window.viewAction()->text(), node->project->folder);
    QCOMPARE(window.nodeCounter()->text(), QString("1"));
    QCOMPARE(window.nodeSelector()->count(), 1);
    QCOMPARE(window.nodeSelector()->itemText(0), QString("[5] n5"));
    QCOMPARE(window.nodeSelector()->itemData(0).toString(), node->fileName);
    QCOMPARE(window.eventList()->model()->rowCount(), node->eventCount());
    // Each of the five columns must start at its fixed width from listColumnWidths, whatever the
    // trace holds.
    for (int column = 0; column < 5; ++column)
        QCOMPARE(window.eventList()->columnWidth(column), NodeViewWindow::listColumnWidths[column]);
    QCOMPARE(window.currentNode(), node);
    QCOMPARE(recounted.count(), 1);
    QCOMPARE(window.eventList()->rowHeight(0), 18);
    // The list starts at row 0, so the last row is the viewport height divided by the row height
    // of 18: a viewport 450 pixels high would give 25.
    QCOMPARE(window.nodeStates().value(node->fileName).lastListRow, window.eventList()->viewport()->height() / 18);
}

void NodeViewWindowTests::addingCountsNodes()
{
    Node* first = open(turns(1, 20), folderA);
    Node* second = open(turns(2, 30), folderA);
    NodeViewWindow& window = viewOf(first);
    window.addNode(first);
    // Both spies start after the first node is in, so they count only what the second node and the
    // repeated add cause.
    QSignalSpy recounted(&window, &NodeViewWindow::viewedNodesWasRecounted);
    QSignalSpy switched(&window, &NodeViewWindow::curNode_Changed);
    window.addNode(second);
    QCOMPARE(window.nodeCounter()->text(), QString("2"));
    QCOMPARE(window.currentNode(), second);
    QCOMPARE(window.nodeSelector()->currentText(), QString("[2] n2"));
    QCOMPARE(window.eventList()->model()->rowCount(), second->eventCount());
    QCOMPARE(recounted.count(), 1);
    QCOMPARE(switched.count(), 1);
    // Again: no new entry, the same count, the entry brought forward.
    window.addNode(first);
    QCOMPARE(window.nodeSelector()->count(), 2);
    QCOMPARE(window.nodeCounter()->text(), QString("2"));
    QCOMPARE(window.nodeSelector()->currentText(), QString("[1] n1"));
    QCOMPARE(window.currentNode(), first);
    // The recount is signalled for the repeated add too, although the number of nodes stays 2.
    QCOMPARE(recounted.count(), 2);
}

void NodeViewWindowTests::nodeOfAnotherProjectIsRefused()
{
    Node* own = open(turns(1, 10), folderA);
    Node* stranger = open(turns(2, 10), folderB);
    NodeViewWindow& window = viewOf(own);
    window.addNode(own);
    // addNode reports a refusal through its return value; an empty string means there is nothing
    // to report, which also holds for the null node below.
    QCOMPARE(window.addNode(stranger),
             QString("Node '%1' doesn't belong to this Project and can't be viewed.").arg(stranger->fileName));
    QCOMPARE(window.nodeSelector()->count(), 1);
    // The refused node must leave no state behind either, not just no selector entry.
    QCOMPARE(window.nodeStates().size(), 1);
    QCOMPARE(window.addNode(nullptr), QString());
}

void NodeViewWindowTests::titleCarriesTheNumber_data()
{
    QTest::addColumn<int>("created");
    QTest::addColumn<int>("renumbered");
    QTest::addColumn<QString>("suffix");
    // A renumbered value of -1 means that the number given at creation stays. Number 0 stands for
    // a title without a suffix, so a view created as 3 and renumbered 0 goes from "folder (3)" to
    // "folder".
    QTest::newRow("created 2") << 2 << -1 << " (2)";
    QTest::newRow("0 renumbered 1") << 0 << 1 << " (1)";
    QTest::newRow("3 renumbered 0") << 3 << 0 << "";
}

void NodeViewWindowTests::titleCarriesTheNumber()
{
    QFETCH(int, created);
    QFETCH(int, renumbered);
    QFETCH(QString, suffix);
    Node* node = open(turns(1, 10), folderA);
    NodeViewWindow& window = viewOf(node, created);
    if (renumbered >= 0)
        window.setViewNumber(renumbered);
    QCOMPARE(window.windowTitle(), node->project->folder + suffix);
    QCOMPARE(window.viewAction()->text(), node->project->folder + suffix);
}

void NodeViewWindowTests::closingTheOnlyNodeClosesTheView()
{
    Node* node = open(turns(1, 10), folderA);
    NodeViewWindow& window = viewOf(node);
    window.addNode(node);
    QSignalSpy closing(&window, &NodeViewWindow::viewMustBeClosed);
    QSignalSpy recounted(&window, &NodeViewWindow::viewedNodesWasRecounted);
    window.on_closeNodeBtn_clicked();
    QCOMPARE(closing.count(), 1);
    // When the last node leaves, the view asks to be closed and signals no recount, though its
    // counter already reads 0.
    QCOMPARE(recounted.count(), 0);
    QCOMPARE(window.nodeCounter()->text(), QString("0"));
    QVERIFY(node->project->containsNode(node->fileName)); // the node stays in its project
    window.on_closeNodeBtn_clicked(); // an empty selector: nothing
    QCOMPARE(closing.count(), 1);
}

void NodeViewWindowTests::closingOneOfTwoNodesShowsTheOther()
{
    Node* first = open(turns(1, 10), folderA);
    Node* second = open(turns(2, 20), folderA);
    NodeViewWindow& window = viewOf(first);
    window.addNode(first);
    window.addNode(second);
    QSignalSpy recounted(&window, &NodeViewWindow::viewedNodesWasRecounted);
    QSignalSpy closing(&window, &NodeViewWindow::viewMustBeClosed);
    // The project lets the node go: the view follows.
    first->project->removeNode(second);
    QCOMPARE(window.nodeCounter()->text(), QString("1"));
    QCOMPARE(window.currentNode(), first);
    QCOMPARE(window.eventList()->model()->rowCount(), first->eventCount());
    QCOMPARE(recounted.count(), 1);
    QCOMPARE(closing.count(), 0);
    // States are keyed by the node's file name without its folder, which open() made node2.trace
    // for ID 2.
    QVERIFY(!window.nodeStates().contains("node2.trace"));
}

// The close button on one of three nodes: the view aligns the two left and tells it in a
// box, which comes once the view shows the two alone.
void NodeViewWindowTests::alignmentOfTheNodesLeftComesOnceTheViewShowsThem()
{
    Node* first = open(turns(1, 10), folderA);
    Node* second = open(turns(2, 20), folderA);
    Node* third = open(turns(3, 30), folderA);
    NodeViewWindow& window = viewOf(first);
    window.addNodes({first, second, third});
    QCOMPARE(window.currentNode(), third);
    // Adding three nodes may already have raised boxes, so the count is taken here and only the
    // box caused by closing is measured.
    const int boxes = prompt.informations.size();
    QStringList stale;
    // The hook notes what is out of date rather than checking on the spot: a failed QCOMPARE
    // returns from the enclosing function, which here would be the lambda and not the test.
    prompt.boxEventLoop = [&] {
        if (window.nodeCounter()->text() != "2" || window.nodeSelector()->count() != 2)
            stale << "node row";
        const QAbstractItemModel* list = window.eventList()->model();
        if (!list || !window.currentNode() || list->rowCount() != window.currentNode()->eventCount())
            stale << "event list";
        // The expected height is that of the visible rows plus two more, and one pixel: 10 visible
        // rows give 12 row heights + 1. Rows of the closed node still in the chart would make the
        // two sides differ.
        if (window.chart()->contentHeight()
            != (window.root()->visibleDescendantCount() + 2) * ChartFrame::rowHeight + 1)
            stale << "chart";
    };
    window.on_closeNodeBtn_clicked();
    // The hook holds references to locals of this test while the prompt lives on, so it is cleared
    // before the first check that could return early.
    prompt.boxEventLoop = nullptr;
    // Exactly one box must have come; without this check an empty stale list could also mean that
    // the hook never ran.
    QCOMPARE(prompt.informations.size(), boxes + 1);
    QVERIFY2(stale.isEmpty(), qPrintable("not yet shown alone by: " + stale.join(", ")));
    QCOMPARE(window.nodeStates().size(), 2);
}

void NodeViewWindowTests::listSelectionSetsTheCurrentItem_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("category");
    QTest::newRow("range") << 4 << 9 << int(TracerItem::TASK_EVENT_RANGE);
    QTest::newRow("one event") << 4 << 4 << int(TracerItem::TASK_EVENT);
    QTest::newRow("none") << -1 << -1 << int(TracerItem::NO_CATEGORY);
}

void NodeViewWindowTests::listSelectionSetsTheCurrentItem()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, category);
    Node* node = open(turns(1, 40), folderA);
    NodeViewWindow& window = viewOf(node);
    window.addNode(node);
    // Starting from rows 2 to 3 makes each data row a real change, including the one that clears
    // the selection with -1.
    window.on_selectionWasChangedOutside(2, 3);
    QSignalSpy items(tracer.get(), &Tracer::curTracerItem_Changed);
    QSignalSpy selections(&window, &NodeViewWindow::selectionWasChanged);
    window.on_selectionWasChangedOutside(first, last);
    QCOMPARE(items.count(), 1);
    QCOMPARE(tracer->currentCategory(), TracerItem::TracerItemCategory(category));
    QCOMPARE(items.last().at(2).toInt(), first);
    QCOMPARE(items.last().at(3).toInt(), category == TracerItem::TASK_EVENT ? first : last);
    QCOMPARE(selections.last(), (QList<QVariant>{first, last}));
    // A range of events selects the node itself, a single event selects the task it belongs to,
    // and no selection leaves no item. Row 4 of turns() belongs to task 1.
    TracerItem* expected = nullptr;
    if (category == TracerItem::TASK_EVENT_RANGE)
        expected = node;
    else if (category == TracerItem::TASK_EVENT)
        expected = node->tasks.value(node->record(first).taskId);
    QCOMPARE(tracer->currentItem(), expected);
    // Looking up an unknown task ID gives null, and the comparison above would then pass with no
    // current item at all; a single event must have found its task.
    QVERIFY(category != TracerItem::TASK_EVENT || expected);
    // The same selection again changes nothing.
    window.on_selectionWasChangedOutside(first, last);
    QCOMPARE(items.count(), 1);
}

void NodeViewWindowTests::chartScrollDoesNotEchoBack()
{
    Node* node = open(turns(1, 600), folderA);
    NodeViewWindow& window = viewOf(node);
    window.addNode(node);
    QSignalSpy listScrolls(&window, &NodeViewWindow::eventListScrolled);
    window.on_eventChartScrolled(120);
    // The scroll bar counts rows, not pixels, so the chart's row 120 is also the bar's value.
    QCOMPARE(window.eventList()->verticalScrollBar()->value(), 120);
    QCOMPARE(window.nodeStates().value(node->fileName).firstListRow, 120);
    QCOMPARE(listScrolls.count(), 0);
    // The guard lasts one scroll: the user's next scroll reaches the chart.
    window.eventList()->verticalScrollBar()->setValue(130);
    QCOMPARE(listScrolls.count(), 1);
    // The chart at the list's row already: nothing moves.
    window.on_eventChartScrolled(130);
    QCOMPARE(listScrolls.count(), 1);
}

void NodeViewWindowTests::listScrollReachesTheChart()
{
    Node* node = open(turns(1, 600), folderA);
    NodeViewWindow& window = viewOf(node);
    window.addNode(node);
    QSignalSpy chartScrolls(window.chart(), &EventChart::eventChartScrolled);
    QSignalSpy listScrolls(&window, &NodeViewWindow::eventListScrolled);
    window.eventList()->verticalScrollBar()->setValue(200);
    QCOMPARE(listScrolls.count(), 1);
    QCOMPARE(listScrolls.last().at(0).toInt(), 200);
    // Both ends of the visible range must move together: with the first row at 200, the last one
    // lies as many rows below it as fit into the viewport.
    const NodeViewState state = window.nodeStates().value(node->fileName);
    QCOMPARE(state.lastListRow - state.firstListRow, window.eventList()->viewport()->height() / 18);
}

void NodeViewWindowTests::nodeKeepsItsPositionAndSelection()
{
    Node* first = open(turns(1, 600), folderA);
    Node* second = open(turns(2, 600), folderA);
    NodeViewWindow& window = viewOf(first);
    window.addNode(first);
    window.eventList()->verticalScrollBar()->setValue(250);
    window.on_selectionWasChangedOutside(260, 264);
    window.addNode(second);
    // A node shown for the first time starts at the top with nothing selected; it does not inherit
    // the position 250 or the selection of the node shown before.
    QCOMPARE(window.eventList()->verticalScrollBar()->value(), 0);
    QVERIFY(window.eventList()->selectionModel()->selection().isEmpty());
    window.eventList()->verticalScrollBar()->setValue(40);
    // Index 0 is the first node, as entries keep the order in which nodes were added.
    window.nodeSelector()->setCurrentIndex(0);
    QCOMPARE(window.currentNode(), first);
    QCOMPARE(window.eventList()->model()->rowCount(), first->eventCount());
    QCOMPARE(window.eventList()->verticalScrollBar()->value(), 250);
    // The five rows 260 to 264 must come back as one block, not as separate selections.
    const QItemSelection selection = window.eventList()->selectionModel()->selection();
    QCOMPARE(selection.size(), 1);
    QCOMPARE(selection.first().top(), 260);
    QCOMPARE(selection.first().bottom(), 264);
    window.nodeSelector()->setCurrentIndex(1);
    QCOMPARE(window.eventList()->verticalScrollBar()->value(), 40);
}

void NodeViewWindowTests::projectRemovalClosesTheView()
{
    Node* node = open(turns(1, 10), folderA);
    NodeViewWindow& window = viewOf(node);
    window.addNode(node);
    QSignalSpy closing(&window, &NodeViewWindow::viewMustBeClosed);
    // After this call the checks use only the window, not the node or its project.
    tracer->removeProject(node->project);
    // The signal may come more than once while the project is taken apart; what counts is that it
    // comes.
    QVERIFY(closing.count() >= 1);
    QCOMPARE(window.nodeStates().size(), 0);
}

void NodeViewWindowTests::nodeLeavingWhileItsRowIsHeld_data()
{
    QTest::addColumn<bool>("nodeRow");
    QTest::newRow("node row, moving the node") << true;
    QTest::newRow("task row, extending the selection") << false;
}

// The mouse holds a row of a node that leaves the view before the mouse moves on: the
// drag lets the node go with it, and the chart goes on with the node left.
void NodeViewWindowTests::nodeLeavingWhileItsRowIsHeld()
{
    QFETCH(bool, nodeRow);
    Node* first = open(turns(1, 10), folderA);
    Node* second = open(turns(2, 20), folderA);
    NodeViewWindow& window = viewOf(first);
    window.addNodes({first, second});
    EventChart* chart = window.chart();
    // Item rectangles are read right below, so the geometry is brought up to date for the two
    // nodes first.
    chart->recountGeometry();
    ViewItem* held = window.root()->childById(second->id);
    // Two levels below the node lies the task row that the second data row presses.
    if (!nodeRow)
        held = held->child(0)->child(0);
    const QRect row = chart->itemRect(held);
    const QPoint at(chart->headerOffset() + 40, row.center().y());
    // A move event names no button as its cause and carries the held ones only in the buttons set,
    // whereas press and release name the left button.
    auto mouse = [](QEvent::Type type, const QPoint& point, Qt::MouseButtons buttons) {
        return QMouseEvent(type, point, point, point, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                           buttons, Qt::NoModifier);
    };
    QMouseEvent press = mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    chart->on_canvasMousePressEvent(&press);
    QCOMPARE(window.currentNode(), second);
    // The press has made the chart hold a row of this node. From here on the test does not use the
    // held pointer again, since its row leaves with the node.
    first->project->removeNode(second);
    QMouseEvent move = mouse(QEvent::MouseMove, at + QPoint(30, 0), Qt::LeftButton);
    chart->on_canvasMouseMoveEvent(&move);
    QMouseEvent release = mouse(QEvent::MouseButtonRelease, at + QPoint(30, 0), Qt::NoButton);
    chart->on_canvasMouseReleaseEvent(&release);
    QCOMPARE(window.currentNode(), first);
    // The drag of 30 pixels must not pass to the node that is left, so its displacement stays 0.
    QCOMPARE(window.root()->viewNode(0)->displacement, qint64(0));
}

// Numbers as wide as a trace of many millions of events holds: timestamps of 17 digits,
// a hub on a node of the largest ID, an undecoded argument of the most negative value, a
// gap of years to the next event. No cell of those columns is cut.
void NodeViewWindowTests::columnsHoldTheWidestNumbers()
{
    TraceDocument document(5, "wide");
    document.task(1, "a").hub(4, "mailbox").service(9, "SEND_TO_HUB");
    // The last switch comes 74,000,000,000,000,000 ns after the packet event, about 2.3 years,
    // which makes the delta 17 digits wide as well. The argument built from 0xFFFFFF and 4 names
    // hub 4 on node 16,777,215.
    document.switchTo(1, 25249719000000000ull)
        .event(L1_SERVICE_REQUEST, 25249719000001000ull, 9, TraceDocument::entity(0xFFFFFF, 4))
        .event(77, 25249719000002000ull, 3, INT32_MIN)
        .packet(SYNC_PACKET_SENDING, 25249719000003000ull, 5, 65535, 0)
        .switchTo(1, 99249719000003000ull);
    Node* node = open(document, folderA);
    NodeViewWindow& window = viewOf(node);
    window.addNode(node);
    const QTableView& list = *window.eventList();
    // Item views leave the style's focus margin plus one pixel free on each side of the text: a
    // margin of 2 takes 6 pixels from the column.
    const int margins = 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
    for (const int column : {EventListModel::NumberColumn, EventListModel::TimestampColumn,
                             EventListModel::Argument2Column, EventListModel::DeltaColumn}) {
        for (int row = 0; row < node->eventCount(); ++row) {
            const QString text = list.model()->index(row, column).data().toString();
            QVERIFY2(list.fontMetrics().horizontalAdvance(text) + margins <= list.columnWidth(column),
                     qPrintable(QString("row %1, column %2: %3").arg(row).arg(column).arg(text)));
        }
    }
}

QTEST_MAIN(NodeViewWindowTests)
#include "NodeViewWindowTests.moc"
