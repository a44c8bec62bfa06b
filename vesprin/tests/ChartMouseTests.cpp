// The event chart under the mouse: selecting by click, Shift-click and on empty space,
// extending by drag, moving a node by its row and putting it back by a double click, and
// the tooltip of an event.
#include "ViewTestSupport.h"
#include "model/Project.h"
#include "resources/VesprinResources.h"
#include "widgets/chart/ChartFrame.h"
#include "widgets/chart/ChartScene.h"
#include "widgets/chart/EventChartCanvas.h"
#include "widgets/chart/EventToolTip.h"

#include <QDir>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTreeWidgetItem>
#include <QtTest>

namespace {

// Two tasks of a node taking turns every second, from 0 s to 9 s.
TraceDocument turns(int id)
{
    TraceDocument document(id, QString("n%1").arg(id));
    document.task(1, "a").task(2, "b");
    // Even seconds switch to task 1 and odd ones to task 2: s = 5 gives 1 + 5 % 2 = 2 at
    // 5,000,000,000 ns. The cast comes before the multiplication because from s = 5 on the product
    // no longer fits 32 bits. The last switch, at 9 s, has no successor to end its run.
    for (int s = 0; s < 10; ++s)
        document.switchTo(1 + s % 2, quint64(s) * 1000000000u);
    return document;
}

QMouseEvent mouse(QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Qt names the button that caused an event apart from the buttons held during it. A move is
    // caused by none, so the held ones come from the caller; a release is caused by the left
    // button while none is held any more.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    return QMouseEvent(type, at, at, at, button, buttons, modifiers);
}

} // namespace

// The tests call the chart's mouse handlers directly with events built on the stack, so each
// effect can be checked as soon as the call returns. The chart is new for every test, while the
// loaded nodes and the folder stay until the test object goes.
class ChartMouseTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clicksSelect();
    void dragExtendsTheSelection();
    void pressPicksTheRowsNode();
    void nodeDragAndDoubleClickRestore();
    void releaseEndsTheDrag();
    void toolTipOfATaskSwitch();
    void toolTipOfAPacketEvent();
    void toolTipOfARemoteHubRequest();
    void toolTipShowsNamesAsWritten();

private:
    // The whole trace in the chart's width.
    static void showWhole(EventChart& chart)
    {
        chart.show();
        chart.recountGeometry();
        // Zooms out until the chart refuses, so that every time the tests point at lies within the
        // width. Points have to be computed after this, because they depend on the scale.
        while (chart.canZoomOut())
            chart.zoomOut();
    }
    // Where the time (ns from the node's first event) of a node lies on the row.
    QPoint pointAt(const ViewItem& row, double ns, const ViewNode& node) const
    {
        // The frame is read anew at each call, so a point holds only until the next zoom, scroll
        // or node drag.
        const ChartFrame frame = view->chart->scene().frame;
        // The painted x counts from the right edge of the header, hence the header's width is
        // added to get a canvas position. Vertically the point is the middle of the row: row 3 of
        // an unscrolled chart gives 3.5 row heights.
        return QPoint(int(frame.paintedX(ns + double(node.displacement)) + frame.header),
                      row.rowNumber * ChartFrame::rowHeight - frame.verticalOffset + ChartFrame::rowHeight / 2);
    }
    ViewItem& taskRow(int node, int task) const
    {
        // The node is given by its position in the view, the task by its id. The task must exist
        // in that node, since the result of the lookup is dereferenced at once.
        return *view->viewNode(node).child(0)->childById(task);
    }
    void press(const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event = mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
        view->chart->on_canvasMousePressEvent(&event);
    }
    // Opens the document through the tracer rather than the node fixture, so that the node belongs
    // to a project. Nodes opened with the same root come into one project, which a tooltip needs
    // to name a hub of another node.
    Node* openInProject(const TraceDocument& document)
    {
        const QString path = QDir(folder.path()).filePath(QString("node%1.trace").arg(document.nodeId));
        QFile file(path);
        // Opening for writing only empties an existing file, so a later test can use the same node
        // ids again in the shared folder.
        if (!file.open(QIODevice::WriteOnly) || file.write(document.xml()) < 0)
            qFatal("cannot write %s", qPrintable(path));
        // Closing flushes what is still buffered; the tracer reads the file by its path right
        // after.
        file.close();
        return view->tracer.openTracefile(path, &projectsRoot, FROM_TRACER);
    }

    // Declared before the view and so destroyed after it: the chart never outlives the nodes it
    // shows.
    NodeFixture nodes;
    std::unique_ptr<ChartFixture> view;
    QTemporaryDir folder;
    QTreeWidgetItem projectsRoot;
};

void ChartMouseTests::initTestCase()
{
    initVesprinResources();
}

void ChartMouseTests::init()
{
    // Qt Test calls this before each test, so no selection, zoom or displacement carries over from
    // the one before.
    view.reset(new ChartFixture);
}

void ChartMouseTests::cleanup()
{
    view.reset();
}

void ChartMouseTests::clicksSelect()
{
    Node* node = nodes.load(turns(1));
    EventChart& chart = view->chartOf({node}, false, QSize(800, 300));
    showWhole(chart);
    const ViewNode& viewNode = view->viewNode(0);
    QSignalSpy selections(&chart, &EventChart::selectionWasChanged);
    // The expected indexes are asked of the chart instead of being written down. The check below
    // makes sure that both times hit an event and that they are different ones, or the comparisons
    // would prove little.
    const int third = chart.eventAt(viewNode, 2.5e9, -1);
    const int sixth = chart.eventAt(viewNode, 5.5e9, -1);
    QVERIFY(third >= 0 && sixth > third);
    press(pointAt(taskRow(0, 1), 2.5e9, viewNode));
    QCOMPARE(selections.last(), (QList<QVariant>{third, third}));
    // Shift extends from the first event, on any task row of the node.
    press(pointAt(taskRow(0, 2), 5.5e9, viewNode), Qt::ShiftModifier);
    QCOMPARE(selections.last(), (QList<QVariant>{third, sixth}));
    // The selection is also kept outside the chart, in the node states under the node's file name,
    // and has to agree with the signal.
    QCOMPARE(view->nodeStates[node->fileName].selectionFirst, third);
    QCOMPARE(view->nodeStates[node->fileName].selectionLast, sixth);
    // Past the last bar: nothing is hit, the selection is cleared.
    press(pointAt(taskRow(0, 1), 9.5e9, viewNode));
    QCOMPARE(selections.last(), (QList<QVariant>{-1, -1}));
    // Without the left button nothing happens.
    QMouseEvent right(QEvent::MouseButtonPress, pointAt(taskRow(0, 1), 2.5e9, viewNode), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    chart.on_canvasMousePressEvent(&right);
    chart.on_canvasMousePressEvent(nullptr);
    // Three presses with the left button gave three signals; the right button and the null event
    // added none.
    QCOMPARE(selections.count(), 3);
}

void ChartMouseTests::dragExtendsTheSelection()
{
    Node* node = nodes.load(turns(1));
    EventChart& chart = view->chartOf({node}, false, QSize(800, 300));
    showWhole(chart);
    const ViewNode& viewNode = view->viewNode(0);
    QSignalSpy selections(&chart, &EventChart::selectionWasChanged);
    // At 1.5 s task 2 runs, yet the press is on the row of task 1; at 4.5 s it is the other way
    // round. The time alone decides which event is taken, not the task whose row is under the
    // mouse.
    press(pointAt(taskRow(0, 1), 1.5e9, viewNode));
    QMouseEvent move = mouse(QEvent::MouseMove, pointAt(taskRow(0, 2), 4.5e9, viewNode), Qt::LeftButton);
    chart.on_canvasMouseMoveEvent(&move);
    QCOMPARE(selections.last(),
             (QList<QVariant>{chart.eventAt(viewNode, 1.5e9, -1), chart.eventAt(viewNode, 4.5e9, -1)}));
    // A miss while dragging keeps the selection.
    const int count = selections.count();
    QMouseEvent miss = mouse(QEvent::MouseMove, pointAt(taskRow(0, 2), 9.5e9, viewNode), Qt::LeftButton);
    chart.on_canvasMouseMoveEvent(&miss);
    // A click at this same time clears the selection with a signal of -1, -1; during a drag there
    // must be no signal at all.
    QCOMPARE(selections.count(), count);
}

void ChartMouseTests::pressPicksTheRowsNode()
{
    Node* first = nodes.load(turns(1));
    Node* second = nodes.load(turns(2));
    EventChart& chart = view->chartOf({first, second}, false, QSize(800, 400));
    showWhole(chart);
    QSignalSpy switched(&view->root, &ViewRoot::currentNodeWasChanged);
    QCOMPARE(view->root.currentNode(), first);
    press(pointAt(taskRow(1, 2), 3.5e9, view->viewNode(1)));
    QCOMPARE(view->root.currentNode(), second);
    QCOMPARE(switched.count(), 1);
    press(pointAt(taskRow(1, 1), 2.5e9, view->viewNode(1)));
    // The second press is on a node that is already current, so the signal is not sent again.
    QCOMPARE(switched.count(), 1);
}

void ChartMouseTests::nodeDragAndDoubleClickRestore()
{
    TraceDocument a = turns(1);
    TraceDocument b = turns(2);
    Node* first = nodes.load(a);
    Node* second = nodes.load(b);
    EventChart& chart = view->chartOf({first, second}, false, QSize(800, 400));
    showWhole(chart);
    ViewNode& moved = view->viewNode(1);
    const qint64 aligned = moved.displacement;
    // The point is on the node's own row, not on one of its task rows: a press here grabs the node
    // instead of selecting an event.
    const QPoint start = pointAt(moved, 1e9, moved);
    press(start);
    QCOMPARE(chart.canvas()->cursor().shape(), Qt::ClosedHandCursor);
    QMouseEvent drag = mouse(QEvent::MouseMove, start + QPoint(100, 0), Qt::LeftButton);
    chart.on_canvasMouseMoveEvent(&drag);
    // The shift may be recorded in the displacement of either node, so a change in one of them is
    // enough.
    QVERIFY(moved.displacement != aligned || view->viewNode(0).displacement != 0);
    QMouseEvent release = mouse(QEvent::MouseButtonRelease, start + QPoint(100, 0), Qt::NoButton);
    chart.on_canvasMouseReleaseEvent(&release);
    QCOMPARE(chart.canvas()->cursor().shape(), Qt::OpenHandCursor);
    // The point is computed again because the drag has moved the node's 1 s mark away from where
    // the press was.
    QMouseEvent twice = mouse(QEvent::MouseButtonDblClick, pointAt(moved, 1e9, moved), Qt::LeftButton);
    chart.on_canvasMouseDoubleClickEvent(&twice);
    QCOMPARE(moved.displacement, aligned);
    // Both nodes are checked, as the drag may have changed the other one's displacement too.
    QCOMPARE(view->viewNode(0).displacement, qint64(0));
}

void ChartMouseTests::releaseEndsTheDrag()
{
    Node* first = nodes.load(turns(1));
    Node* second = nodes.load(turns(2));
    EventChart& chart = view->chartOf({first, second}, false, QSize(800, 400));
    showWhole(chart);
    ViewNode& moved = view->viewNode(1);
    const QPoint start = pointAt(moved, 1e9, moved);
    press(start);
    // Released far below the last row: the drag ends all the same.
    QMouseEvent release = mouse(QEvent::MouseButtonRelease, QPoint(start.x(), 5000), Qt::NoButton);
    chart.on_canvasMouseReleaseEvent(&release);
    // Read after the release, so that only what the following move does can make a difference.
    const qint64 displacement = moved.displacement;
    QMouseEvent after = mouse(QEvent::MouseMove, start + QPoint(200, 0), Qt::NoButton);
    chart.on_canvasMouseMoveEvent(&after);
    QCOMPARE(moved.displacement, displacement);
}

void ChartMouseTests::toolTipOfATaskSwitch()
{
    Node* node = nodes.load(TraceDocument(1, "one").task(1, "a").task(2, "b").switchTo(1, 1000).switchTo(2, 3500));
    // Index 0 is shown as #1. The timestamp is the one in the trace, not counted from the first
    // event, and the duration reaches to the next switch: 3500 - 1000 = 2500 ns.
    QCOMPARE(eventToolTip(*node, 0),
             QString("<table><tr><td colspan='3'>#1</td></tr>"
                     "<tr><td colspan='2'><b>Timestamp:</b></td><td> 1000 ns </td></tr>"
                     "<tr><td colspan='2'><b>Duration:</b></td><td> 2500 ns </td></tr>"
                     "<tr><td><b>Type:</b></td><td><img src=':/sysevents/resources/sys_task_switch.png'></td>"
                     "<td> L1_TASK_SWITCH</td></tr></table>"));
}

void ChartMouseTests::toolTipOfAPacketEvent()
{
    TraceDocument document(1, "one");
    // The sequence number is shown as one number, not split into its halves: 2 * 65536 + 7 =
    // 131079. The entity of node 2 and port 3 appears as 3 [2].
    document.task(1, "a").switchTo(1, 1000).event(SYNC_PACKET_SENDING, 2000, TraceDocument::entity(2, 3), (2 << 16) | 7);
    document.switchTo(1, 3000);
    Node* node = nodes.load(document);
    int sending = -1;
    for (int i = 0; i < node->eventCount(); ++i)
        if (node->record(i).type == SYNC_PACKET_SENDING)
            sending = i;
    // A switch precedes the packet, so index 0 would be as wrong as the -1 of a failed search.
    QVERIFY(sending > 0);
    // The duration is 0 although the next event comes 1000 ns later: a packet event is shown
    // without one.
    QCOMPARE(eventToolTip(*node, sending),
             QString("<table><tr><td colspan='3'>#%1</td></tr>"
                     "<tr><td colspan='2'><b>Timestamp:</b></td><td> 2000 ns </td></tr>"
                     "<tr><td colspan='2'><b>Duration:</b></td><td> 0 ns </td></tr>"
                     "<tr><td><b>Type:</b></td><td><img src=':/sysevents/resources/sync_send_packet.png'></td>"
                     "<td> SYNC_PACKET_SENDING</td></tr>"
                     "<tr><td colspan='2'><b>Port ID [Node ID]:</b></td><td>3 [2]</td></tr>"
                     "<tr><td colspan='2'><b>Sequence Number:</b></td><td> 131079</td></tr></table>")
                 .arg(sending + 1));
}

void ChartMouseTests::toolTipOfARemoteHubRequest()
{
    // Only node 2 has hub 4, so the name in the tooltip of node 5 can come only from the other
    // node of the project.
    Node* other = openInProject(TraceDocument(2, "two").hub(4, "h").service(9, "SEND_TO_HUB").switchTo(0, 10));
    Node* node = openInProject(TraceDocument(5, "five")
                                   .task(1, "a")
                                   .service(9, "SEND_TO_HUB")
                                   .switchTo(1, 1000)
                                   .event(L1_SERVICE_REQUEST, 1500, 9, TraceDocument::entity(2, 4))
                                   .switchTo(1, 2000));
    QVERIFY(other && node && other->project == node->project);
    // The switch at 1000 ns has index 0, so the request is index 1 and shown as #2; it lasts until
    // the switch at 2000 ns, 500 ns later.
    QCOMPARE(eventToolTip(*node, 1),
             QString("<table><tr><td colspan='3'>#2</td></tr>"
                     "<tr><td colspan='2'><b>Timestamp:</b></td><td> 1500 ns </td></tr>"
                     "<tr><td colspan='2'><b>Duration:</b></td><td> 500 ns </td></tr>"
                     "<tr><td><b>Type:</b></td><td><img src=':/sysevents/resources/sys_service_request.png'></td>"
                     "<td> L1_SERVICE_REQUEST</td></tr>"
                     "<tr><td><b>Service:</b></td><td><img src=':/services/resources/SRV_SEND_TO_HUB.png'></td>"
                     "<td> SEND_TO_HUB</td></tr>"
                     "<tr><td colspan='2'><b>Task/Hub ID:</b></td><td> [4]h   (Node: [2] two )</td></tr></table>"));
    view->tracer.removeProject(node->project);
}

// Names with markup characters are shown as they are written, not read as markup.
void ChartMouseTests::toolTipShowsNamesAsWritten()
{
    // The document is XML, so the names are escaped here once for the file; reading it turns them
    // back into plain characters.
    Node* other = openInProject(
        TraceDocument(2, "&lt;i&gt;two").hub(4, "&lt;b&gt;h &amp; i").service(9, "SEND_TO_HUB").switchTo(0, 10));
    Node* node = openInProject(TraceDocument(5, "five")
                                   .task(1, "a")
                                   .service(9, "SEND_TO_HUB &lt;x&gt;")
                                   .switchTo(1, 1000)
                                   .event(L1_SERVICE_REQUEST, 1500, 9, TraceDocument::entity(2, 4))
                                   .switchTo(1, 2000));
    QVERIFY(other && node && other->project == node->project);
    // Shows that the node holds the decoded name, so the escapes found in the tooltip below were
    // put there by the tooltip itself.
    QCOMPARE(other->hubs.value(4)->name, QString("<b>h & i"));
    const QString tip = eventToolTip(*node, 1);
    QVERIFY2(tip.contains("<td> SEND_TO_HUB &lt;x&gt;</td></tr>"), qPrintable(tip));
    QVERIFY2(tip.contains("<td> [4]&lt;b&gt;h &amp; i   (Node: [2] &lt;i&gt;two )</td>"), qPrintable(tip));
    view->tracer.removeProject(node->project);
}

// Supplies the main function, which creates the application object that widgets need and runs the
// test slots. The moc output is included after it because the class with Q_OBJECT is defined in a
// source file, not in a header.
QTEST_MAIN(ChartMouseTests)
#include "ChartMouseTests.moc"
