// What the event chart paints, probed pixel by pixel in images: the swimlane colour
// schemas, the hatching of events the list does not show, the selection, the kernel's
// hub arrows, the packet arrows between nodes, the header column, a trace painted far
// past 2.1 s, and how little a dense trace costs to paint.
#include "ViewTestSupport.h"
#include "model/Hub.h"
#include "model/Task.h"
#include "resources/VesprinResources.h"
#include "widgets/chart/ChartScene.h"
#include "widgets/chart/PacketArrows.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <memory>

namespace {

const QRgb hubWhite = 0xFFFFFF;
const QRgb syncColor = 0xFF0080;
const QRgb flatSwitchBar = 0x80FF80;
const QRgb flatPlainBar = 0xFF8080;

QRgb rgb(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

int count(const QImage& image, const QRect& area, QRgb color)
{
    int found = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            found += rgb(image, x, y) == color;
    }
    return found;
}

// Node 1 with tasks a (1) and b (2) and hub h (1): a runs from 0, b from 250 ns, a again
// from 500 ns. Traces this short fill the chart at their first layout.
TraceDocument twoTasks()
{
    TraceDocument document(1, "one");
    document.task(1, "a").task(2, "b").hub(1, "h");
    return document.switchTo(1, 0).switchTo(2, 250).switchTo(1, 500);
}

// A node whose kernel (task 0) sends, routes or receives packet 7 of node 1 at 200 ns.
TraceDocument packetNode(int id, int type, int hop)
{
    TraceDocument document(id, QString("n%1").arg(id));
    document.task(0, "Kernel Task").switchTo(0, 0).packet(type, 50 + 150 * quint64(hop), 1, 7, hop);
    return document.switchTo(0, 500);
}

} // namespace

class ChartPaintingTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void swimlaneSchemas_data();
    void swimlaneSchemas();
    void eventsOutsideTheListAreHatched_data();
    void eventsOutsideTheListAreHatched();
    void selectionFill_data();
    void selectionFill();
    void hubRequestArrowAndMarker_data();
    void hubRequestArrowAndMarker();
    void packetArrowsFollowTheRoute();
    void packetArrowsSkipNodesNotViewed();
    void receivingJoinsItsNotification();
    void headerColumn_data();
    void headerColumn();
    void tenSecondTracePaintsPastTwoSeconds();
    void denseTracePaintsFromItsSummary();

private:
    EventChart& chartOf(const QList<Node*>& nodes, bool externalHeader = true, QSize size = QSize(800, 300));
    QImage paint();
    ViewNode& viewNode(int row) const { return view->viewNode(row); }
    int xOf(const ViewNode& node, int event) const;
    int topOf(const ViewItem& item) const { return view->chart->scene().frame.top(item); }
    const ViewItem& taskRow(int nodeRow, int taskId) const { return *viewNode(nodeRow).tasks->childById(taskId); }
    const ViewItem& hubRow(int nodeRow, int hubId) const { return *viewNode(nodeRow).hubs->childById(hubId); }

    NodeFixture fixture;
    std::unique_ptr<ChartFixture> view;
};

void ChartPaintingTests::initTestCase()
{
    initVesprinResources();
}

void ChartPaintingTests::init()
{
    view.reset(new ChartFixture);
}

void ChartPaintingTests::cleanup()
{
    view.reset();
}

// The chart shown, so that it lays itself out for its size; hubs are white.
EventChart& ChartPaintingTests::chartOf(const QList<Node*>& nodes, bool externalHeader, QSize size)
{
    for (Node* node : nodes) {
        for (const auto& hub : qAsConst(node->hubs))
            hub->color = Qt::white;
    }
    EventChart& chart = view->chartOf(nodes, externalHeader, size);
    chart.show();
    QApplication::processEvents();
    return chart;
}

QImage ChartPaintingTests::paint()
{
    QImage image(view->chart->viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    view->chart->paintChart(painter, image.rect());
    return image;
}

int ChartPaintingTests::xOf(const ViewNode& node, int event) const
{
    const ChartFrame frame = view->chart->scene().frame;
    return frame.header + int(frame.paintedX(frame.axisPosition(node, event)));
}

void ChartPaintingTests::swimlaneSchemas_data()
{
    QTest::addColumn<uint>("schema");
    QTest::addColumn<QRgb>("rowA");
    QTest::addColumn<QRgb>("rowB");
    QTest::newRow("task colours") << 0u << QRgb(0x40C0C0) << QRgb(0xC0C040);
    QTest::newRow("monochrome") << 1u << QRgb(0xF8F8F8) << QRgb(0xF8F8F8);
    QTest::newRow("striped: odd row, even row") << 2u << QRgb(0xF8F8F8) << QRgb(0xE8E8E8);
}

void ChartPaintingTests::swimlaneSchemas()
{
    QFETCH(uint, schema);
    QFETCH(QRgb, rowA);
    QFETCH(QRgb, rowB);
    QSettings("Morvane", "Vesprin").setValue("settings/node_swimlines_schema", schema);
    Node* node = fixture.load(twoTasks());
    node->tasks.value(1)->color = QColor(0x40C0C0);
    node->tasks.value(2)->color = QColor(0xC0C040);
    chartOf({node});
    const QImage image = paint();
    const ViewItem& a = taskRow(0, 1);
    const ViewItem& b = taskRow(0, 2);
    QCOMPARE(a.rowNumber, 3);
    // Where the other task runs, the row shows its own colour.
    const int whileB = (xOf(viewNode(0), 1) + xOf(viewNode(0), 2)) / 2;
    const int whileA = (xOf(viewNode(0), 0) + xOf(viewNode(0), 1)) / 2;
    QCOMPARE(rgb(image, whileB, topOf(a) + 9), rowA);
    QCOMPARE(rgb(image, whileA, topOf(b) + 9), rowB);
    QCOMPARE(rgb(image, whileA, topOf(a) + 9), flatSwitchBar);
}

void ChartPaintingTests::eventsOutsideTheListAreHatched_data()
{
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<QList<int>>("hatched");
    QTest::addColumn<QList<int>>("clear");
    QTest::newRow("rows 10 to 30") << 10 << 30 << QList<int>{0, 5, 9, 31, 60, 98} << QList<int>{10, 20, 30};
    QTest::newRow("rows 1 to 20") << 1 << 20 << QList<int>{21, 50} << QList<int>{0, 1, 10};
}

void ChartPaintingTests::eventsOutsideTheListAreHatched()
{
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    QFETCH(QList<int>, hatched);
    QFETCH(QList<int>, clear);
    TraceDocument document(1, "one");
    document.task(1, "a").task(2, "b").hub(1, "h");
    for (int i = 0; i < 100; ++i)
        document.switchTo(1 + i % 2, quint64(i) * 5);
    Node* node = fixture.load(document);
    chartOf({node}, true, QSize(1200, 300));
    view->nodeStates[node->fileName].firstListRow = firstRow;
    view->nodeStates[node->fileName].lastListRow = lastRow;
    const QImage image = paint();
    const int y = topOf(hubRow(0, 1)) + 4;
    const auto grey = [&](int event) {
        const int left = xOf(viewNode(0), event) + 2;
        return count(image, QRect(left, y, 8, 10), QColor(Qt::gray).rgb() & 0xFFFFFF);
    };
    for (int event : hatched)
        QVERIFY2(grey(event) > 0, qPrintable(QString("event %1").arg(event)));
    for (int event : clear)
        QVERIFY2(grey(event) == 0, qPrintable(QString("event %1").arg(event)));
}

void ChartPaintingTests::selectionFill_data()
{
    QTest::addColumn<bool>("current");
    QTest::addColumn<QRgb>("blend");
    QTest::newRow("current node: blue") << true << QRgb(0x7F7FFF);
    QTest::newRow("other node: grey blue") << false << QRgb(0xC7C7DF);
}

// A selection of event 5 alone covers its bar's span across the node's task and hub rows.
void ChartPaintingTests::selectionFill()
{
    QFETCH(bool, current);
    QFETCH(QRgb, blend);
    TraceDocument document(1, "one");
    document.task(1, "a").task(2, "b").hub(1, "h");
    for (int i = 0; i < 10; ++i)
        document.switchTo(1 + i % 2, quint64(i) * 50);
    Node* node = fixture.load(document);
    Node* other = fixture.load(TraceDocument(2, "two").task(1, "t").switchTo(1, 0).switchTo(1, 450));
    chartOf({node, other});
    if (!current)
        view->root.setCurrentNode(other);
    view->nodeStates[node->fileName].selectionFirst = view->nodeStates[node->fileName].selectionLast = 5;
    const QImage image = paint();
    const int y = topOf(hubRow(0, 1)) + 9;
    const int middle = (xOf(viewNode(0), 5) + xOf(viewNode(0), 6)) / 2;
    const QRgb shown = rgb(image, middle, y);
    QVERIFY2(qAbs(qRed(shown) - qRed(blend)) <= 2 && qAbs(qBlue(shown) - qBlue(blend)) <= 2,
             qPrintable(QString::number(shown, 16)));
    QCOMPARE(rgb(image, (xOf(viewNode(0), 7) + xOf(viewNode(0), 8)) / 2, y), hubWhite);
    QCOMPARE(rgb(image, xOf(viewNode(0), 5) - 3, y), hubWhite);
}

void ChartPaintingTests::hubRequestArrowAndMarker_data()
{
    QTest::addColumn<bool>("verticalLines");
    QTest::newRow("with vertical lines") << true;
    QTest::newRow("marker only") << false;
}

// The kernel puts to hub 1 of its own node: a line from below its bar down to the hub
// row, and the 14 x 8 marker in the transmit colour near the hub row's bottom.
void ChartPaintingTests::hubRequestArrowAndMarker()
{
    QFETCH(bool, verticalLines);
    TraceDocument document(1, "one");
    document.task(0, "Kernel Task").task(1, "a").hub(1, "h").service(1, "L1_PUT_TO_HUB");
    document.switchTo(0, 0).event(L1_KERNEL_SERVICING_REQUEST, 100, 1, TraceDocument::entity(1, 1));
    document.switchTo(1, 300).switchTo(0, 500);
    chartOf({fixture.load(document)});
    view->chart->setVerticalLines(verticalLines);
    const QImage image = paint();
    // Half way along the request's 200 ns bar.
    const int x0 = xOf(viewNode(0), 1) + int(0.5 * 200 * view->chart->scale());
    const int hubTop = topOf(hubRow(0, 1));
    const QRgb transmit = 0x008000;
    QCOMPARE(count(image, QRect(x0 - 7, hubTop + 18 - 13, 14, 8), transmit), 14 * 8);
    QCOMPARE(rgb(image, x0 - 8, hubTop + 18 - 9), hubWhite);
    // Between the kernel's row and the hub row lie task a's row and the Hubs row.
    const int between = topOf(*viewNode(0).hubs) + 9;
    QCOMPARE(rgb(image, x0, between) == transmit, verticalLines);
    QCOMPARE(rgb(image, x0, hubTop + 2) == transmit, verticalLines);
}

// Packet 7 goes from N1 (hop 0) through N2 (hop 1) to N3 (hop 2), viewed top to bottom:
// each arrow joins neighbouring hops, its head at the later one.
void ChartPaintingTests::packetArrowsFollowTheRoute()
{
    Node* n1 = fixture.load(packetNode(1, SYNC_PACKET_SENDING, 0));
    Node* n2 = fixture.load(packetNode(2, SYNC_PACKET_ROUTING, 1));
    Node* n3 = fixture.load(packetNode(3, SYNC_PACKET_RECEIVING, 2));
    chartOf({n1, n2, n3}, true, QSize(800, 400));
    const QImage image = paint();
    const ChartScene scene = view->chart->scene();
    const int header = scene.frame.header;
    const auto point = [&](int row, int rowsTop) {
        return QPointF(xOf(viewNode(row), 1) - header, rowsTop);
    };
    const int R = 18;
    const QRect rows1 = scene.itemRect(viewNode(0).tasks.data());
    const QRect rows2 = scene.itemRect(viewNode(1).tasks.data());
    const QRect rows3 = scene.itemRect(viewNode(2).tasks.data());

    PacketArrows fromSender(scene);
    fromSender.addArrows(viewNode(0), 1, n1->record(1));
    QCOMPARE(fromSender.lines().size(), 3);
    QCOMPARE(fromSender.lines()[0], QLineF(point(0, rows1.top() + R - 3), point(1, rows2.top() + R - 3)));

    PacketArrows fromRouter(scene);
    fromRouter.addArrows(viewNode(1), 1, n2->record(1));
    QCOMPARE(fromRouter.lines().size(), 6);
    QCOMPARE(fromRouter.lines()[0], QLineF(point(1, rows2.top() + R - 3), point(2, rows3.top() + R - 3)));
    QCOMPARE(fromRouter.lines()[3], QLineF(point(0, rows1.bottom() + 3), point(1, rows2.top() + R - 3)));

    PacketArrows fromReceiver(scene);
    fromReceiver.addArrows(viewNode(2), 1, n3->record(1));
    QCOMPARE(fromReceiver.lines().size(), 3);
    QCOMPARE(fromReceiver.lines()[0], QLineF(point(1, rows2.bottom() + 3), point(2, rows3.top() + R - 3)));

    // Heads point in the direction of travel: both strokes lie back along the shaft.
    for (const PacketArrows* arrows : {&fromSender, &fromRouter, &fromReceiver}) {
        for (int shaft = 0; shaft < arrows->lines().size(); shaft += 3) {
            const QLineF line = arrows->lines()[shaft];
            for (int stroke = 1; stroke <= 2; ++stroke) {
                const QLineF head = arrows->lines()[shaft + stroke];
                const double angle = head.angleTo(QLineF(line.p2(), line.p1()));
                QCOMPARE(head.p1(), line.p2());
                QVERIFY2(qAbs(angle - 20) < 1e-6 || qAbs(angle - 340) < 1e-6, qPrintable(QString::number(angle)));
                QVERIFY(qAbs(head.length() - 12) < 1e-9);
            }
        }
    }
    // And they are painted in the sync marker colour.
    const QLineF shaft = fromSender.lines()[0].translated(header, 0);
    const QPoint middle = shaft.pointAt(0.5).toPoint();
    QVERIFY(count(image, QRect(middle - QPoint(1, 1), QSize(3, 3)), syncColor) > 0);
}

void ChartPaintingTests::packetArrowsSkipNodesNotViewed()
{
    Node* n1 = fixture.load(packetNode(1, SYNC_PACKET_SENDING, 0));
    Node* n3 = fixture.load(packetNode(3, SYNC_PACKET_RECEIVING, 2));
    chartOf({n1, n3});
    const ChartScene scene = view->chart->scene();
    PacketArrows arrows(scene);
    arrows.addArrows(viewNode(0), 1, n1->record(1));
    QCOMPARE(arrows.lines().size(), 3);
    QCOMPARE(arrows.lines()[0].p2().x(), double(xOf(viewNode(1), 1) - scene.frame.header));

    PacketArrows none(scene);
    none.addArrows(viewNode(0), 0, n1->record(0));
    TraceEvent marker = n1->record(1);
    marker.type = SYNC_MARKER;
    none.addArrows(viewNode(0), 1, marker);
    marker.type = USER_MARKER;
    none.addArrows(viewNode(0), 1, marker);
    QVERIFY(none.lines().isEmpty());
}

// On the receiving node, the arrow runs from 3 pixels below the task rows at the
// receiving event to 3 pixels above the first task row at its notification.
void ChartPaintingTests::receivingJoinsItsNotification()
{
    TraceDocument document(3, "n3");
    document.task(0, "Kernel Task").switchTo(0, 0).packet(SYNC_PACKET_RECEIVING, 150, 1, 7, 2);
    Node* n3 = fixture.load(document.packet(SYNC_PACKET_RECEIVING_NOTIFICATION, 350, 1, 7, 2).switchTo(0, 500));
    chartOf({n3});
    const ChartScene scene = view->chart->scene();
    const QRect rows = scene.itemRect(viewNode(0).tasks.data());
    PacketArrows arrows(scene);
    arrows.addArrows(viewNode(0), 1, n3->record(1));
    QCOMPARE(arrows.lines().size(), 3);
    const double header = scene.frame.header;
    QCOMPARE(arrows.lines()[0], QLineF(xOf(viewNode(0), 1) - header, rows.bottom() + 3,
                                       xOf(viewNode(0), 2) - header, rows.top() + 18 - 3));
}

void ChartPaintingTests::headerColumn_data()
{
    QTest::addColumn<bool>("external");
    QTest::newRow("external header") << true;
    QTest::newRow("internal header") << false;
}

void ChartPaintingTests::headerColumn()
{
    QFETCH(bool, external);
    Node* node = fixture.load(twoTasks());
    node->tasks.value(2)->color = QColor(0x40C0C0);
    chartOf({node}, external);
    const QImage image = paint();
    const int groupTop = topOf(*viewNode(0).tasks);
    const QRgb white = 0xFFFFFF;
    const int textInColumn = count(image, QRect(18, groupTop, 60, 18), white);
    const int textInRow = count(image, QRect(200 + 2, groupTop, 60, 18), white);
    const int textAtRowStart = count(image, QRect(2, groupTop, 60, 18), white);
    // Task a runs first: at x 195 its row shows its bar, unless the column covers it.
    const QRgb taskA = rgb(image, 195, topOf(taskRow(0, 1)) + 9);
    if (external) {
        QVERIFY(textInColumn > 10);
        QCOMPARE(textInRow, 0);
        QCOMPARE(rgb(image, 190, 2), QRgb(0));
        QCOMPARE(rgb(image, 195, topOf(taskRow(0, 2)) + 9), QRgb(0x40C0C0));
        QVERIFY(taskA != flatSwitchBar);
        // The current node's rows are outlined in blue across the chart.
        QCOMPARE(rgb(image, 0, topOf(viewNode(0)) + 9), QRgb(0x0000FF));
    } else {
        QVERIFY(textAtRowStart > 10);
        QCOMPARE(taskA, flatSwitchBar);
    }
}

// Ten seconds of a task switch every second, zoomed in to 16 pixels per ns and scrolled
// to 9 s: the bar of the switch at 9 s starts where it should, 1.44e11 pixels in.
void ChartPaintingTests::tenSecondTracePaintsPastTwoSeconds()
{
    TraceDocument document(1, "one");
    document.task(1, "a").task(2, "b");
    for (int s = 0; s <= 10; ++s)
        document.switchTo(1 + s % 2, quint64(s) * 1000000000u);
    chartOf({fixture.load(document)});
    while (view->chart->zoomIn()) {
    }
    view->chart->setHorizontalValue(16 * 9000000000LL - 100);
    const QImage image = paint();
    const int at = 200 + 100;
    const int nine = topOf(taskRow(0, 2));
    const int eight = topOf(taskRow(0, 1));
    QCOMPARE(rgb(image, at + 10, nine + 9), flatSwitchBar);
    QVERIFY(rgb(image, at - 10, nine + 9) != flatSwitchBar);
    QCOMPARE(rgb(image, at - 10, eight + 9), flatSwitchBar);
    QVERIFY(rgb(image, at + 10, eight + 9) != flatSwitchBar);
    QCOMPARE(rgb(image, at, nine + 9), QRgb(0));
    QVERIFY(view->chart->lastPaintStatistics().eventsVisited <= 3);
}

// A fitted trace of 100,000 events is painted from its summary, a zoomed-in part of it
// event by event: either way only what fits the pixels is visited.
void ChartPaintingTests::denseTracePaintsFromItsSummary()
{
    SyntheticTrace::Options options;
    options.eventCount = 100000;
    options.taskCount = 8;
    chartOf({fixture.loadSynthetic(options)}, true, QSize(1000, 300));
    while (view->chart->zoomOut()) {
    }
    QImage image = paint();
    const ChartPaintStatistics fitted = view->chart->lastPaintStatistics();
    QCOMPARE(fitted.eventsVisited, qint64(0));
    QVERIFY(fitted.summaryEntries > 0 && fitted.summaryEntries < 8 * 3 * 800);
    for (int task = 1; task < 8; ++task) {
        const int y = topOf(taskRow(0, task)) + 9;
        QVERIFY2(count(image, QRect(200, y, 800, 1), flatPlainBar) > 400, qPrintable(QString("task %1").arg(task)));
    }
    for (int step = 0; step < 40; ++step)
        view->chart->zoomIn();
    view->chart->setHorizontalValue(view->chart->contentWidth() / 2);
    image = paint();
    const ChartPaintStatistics zoomed = view->chart->lastPaintStatistics();
    QVERIFY2(zoomed.eventsVisited > 0 && zoomed.eventsVisited < 1000, qPrintable(QString::number(zoomed.eventsVisited)));
    QCOMPARE(zoomed.summaryEntries, qint64(0));
}

QTEST_MAIN(ChartPaintingTests)
#include "ChartPaintingTests.moc"
