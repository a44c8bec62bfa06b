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
#include "widgets/chart/UprightLines.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

#include <functional>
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

// A node whose kernel logs the packet event of hop `hop` of packet 7 of node 1 (event 1)
// and, later, its notification (event 2).
TraceDocument notifiedPacketNode(int id, int type, int hop, quint64 at, quint64 notifiedAt)
{
    TraceDocument document(id, QString("n%1").arg(id));
    document.task(0, "Kernel Task").switchTo(0, 0).packet(type, at, 1, 7, hop);
    return document.packet(-type, notifiedAt, 1, 7, hop).switchTo(0, 500);
}

// One expected packet arrow: from an event of a viewed node to another, each end 3
// pixels inside the top task row or 3 pixels below the node's task rows.
struct ExpectedArrow {
    int fromRow, fromEvent;
    bool fromBelow;
    int toRow, toEvent;
    bool toBelow;
};

// A white 200 x 200 image painted by `draw` through `transform`, clipped to a rectangle
// within it where `clipped`.
QImage paintedThrough(const QTransform& transform, bool clipped, const std::function<void(QPainter&)>& draw)
{
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setTransform(transform);
    if (clipped)
        painter.setClipRect(QRect(30, 40, 90, 70));
    draw(painter);
    return image;
}

} // namespace

Q_DECLARE_METATYPE(QList<ExpectedArrow>)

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
    void barKinds_data();
    void barKinds();
    void markers_data();
    void markers();
    void hubArrowsByKindAndPlace_data();
    void hubArrowsByKindAndPlace();
    void packetArrowsFollowTheRoute();
    void packetArrowsSkipNodesNotViewed();
    void notificationArrowsRunBack_data();
    void notificationArrowsRunBack();
    void packetArrowsReachFarOutOfView_data();
    void packetArrowsReachFarOutOfView();
    void receivingJoinsItsNotification();
    void nodeRowsShowTheCurrentNode_data();
    void nodeRowsShowTheCurrentNode();
    void headerColumn_data();
    void headerColumn();
    void tenSecondTracePaintsPastTwoSeconds();
    void logarithmicAxisPlacesBarsByLogPosition();
    void zeroSpansDrawNothing_data();
    void zeroSpansDrawNothing();
    void denseTracePaintsFromItsSummary();
    void longStretchWithoutBarsIsNotWalked();
    void uprightLinesPaintTheStrokesPixels_data();
    void uprightLinesPaintTheStrokesPixels();
    void rectOutlinesPaintTheStrokesPixels_data();
    void rectOutlinesPaintTheStrokesPixels();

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

void ChartPaintingTests::barKinds_data()
{
    QTest::addColumn<bool>("gradient");
    QTest::addColumn<bool>("verticalLines");
    QTest::addColumn<QList<QRgb>>("colors");
    // Task a: its switch, the first bar after it, a plain one, the last of its run; then
    // task b's switch. Gradients are probed half way down the bar, at their middle stop.
    const QList<QRgb> flat{0x80FF80, 0xFF8080, 0xFF8080, 0xFF8080, 0x80FF80};
    QTest::newRow("flat") << false << true << flat;
    QTest::newRow("gradient") << true << true << QList<QRgb>{0x8080FF, 0x80FF80, 0x80FF80, 0xFF8080, 0x8080FF};
    QTest::newRow("flat, without vertical lines") << false << false << flat;
}

// Each bar shows its kind: a switch, the first bar after it, plain bars and the last
// bar of a task's run, outlined in black; with vertical lines, a switch draws a black
// line from its bar to the row of the task it follows, across the rows between.
void ChartPaintingTests::barKinds()
{
    QFETCH(bool, gradient);
    QFETCH(bool, verticalLines);
    QFETCH(QList<QRgb>, colors);
    QSettings("Morvane", "Vesprin").setValue("settings/event_bar_filling", gradient ? 1 : 0);
    TraceDocument document(1, "one");
    document.task(1, "a").task(2, "c").task(3, "b").hub(1, "h").switchTo(1, 0);
    for (quint64 at : {100, 200, 300})
        document.event(L1_SERVICE_REQUEST, at, 0, 0);
    chartOf({fixture.load(document.switchTo(3, 400).switchTo(1, 500))});
    view->chart->setVerticalLines(verticalLines);
    const QImage image = paint();
    const ViewNode& node = viewNode(0);
    for (int event = 0; event < colors.size(); ++event) {
        const int x = (xOf(node, event) + xOf(node, event + 1)) / 2;
        const int top = topOf(taskRow(0, event < 4 ? 1 : 3));
        const QRgb shown = rgb(image, x, top + 8);
        const QByteArray where = QString("event %1 shows %2").arg(event).arg(shown, 6, 16, QChar('0')).toLatin1();
        QVERIFY2(qAbs(qRed(shown) - qRed(colors[event])) <= 24 && qAbs(qGreen(shown) - qGreen(colors[event])) <= 24
                     && qAbs(qBlue(shown) - qBlue(colors[event])) <= 24,
                 where.constData());
        QCOMPARE(rgb(image, x, top + 1), QRgb(0));
        QCOMPARE(rgb(image, x, top + 17), QRgb(0));
    }
    // The switch to b at event 4 reaches up from b's bar across c's row to a's.
    const int c = topOf(taskRow(0, 2));
    QCOMPARE(count(image, QRect(xOf(node, 4), c, 1, 18), 0), verticalLines ? 18 : 0);
}

void ChartPaintingTests::markers_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("icons");
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<bool>("icon");
    QTest::newRow("sync marker with its icon") << int(SYNC_MARKER) << "show" << syncColor << true;
    QTest::newRow("sync marker, icons hidden") << int(SYNC_MARKER) << "hide" << syncColor << false;
    QTest::newRow("packet sent, icons hidden") << int(SYNC_PACKET_SENDING) << "hide" << syncColor << false;
    QTest::newRow("user marker, icon always") << int(USER_MARKER) << "hide" << QRgb(0xFF8000) << true;
}

// A marker is a line through the node's task rows in its colour, a 5 x 5 square at each
// end, and an icon over the "Tasks" row: the sync markers' as the settings say, the user
// markers' always.
void ChartPaintingTests::markers()
{
    QFETCH(int, type);
    QFETCH(QString, icons);
    QFETCH(QRgb, color);
    QFETCH(bool, icon);
    QSettings("Morvane", "Vesprin").setValue("settings/show_syncmarker_icons", icons);
    TraceDocument document(1, "one");
    document.task(1, "a").task(2, "b").hub(1, "h").switchTo(1, 0);
    document.event(type, 250, TraceDocument::entity(1, 2), 7);
    chartOf({fixture.load(document.switchTo(2, 400).switchTo(1, 500))});
    const QImage image = paint();
    const int x = xOf(viewNode(0), 1);
    const int groupTop = topOf(*viewNode(0).tasks);
    const int groupBottom = topOf(taskRow(0, 2)) + 17;
    for (int task : {1, 2})
        QCOMPARE(rgb(image, x, topOf(taskRow(0, task)) + 9), color);
    QCOMPARE(count(image, QRect(x - 2, groupTop + 18 - 5, 5, 5), color), 25);
    QCOMPARE(count(image, QRect(x - 2, groupBottom + 2, 5, 5), color), 25);
    // Over the "Tasks" row, above the square, only the icon differs from the row's grey.
    const QRect above(x - 8, groupTop, 24, 12);
    const int grey = count(image, above, QColor(Qt::gray).rgb() & 0xFFFFFF);
    QCOMPARE(grey < above.width() * above.height(), icon);
}

void ChartPaintingTests::hubArrowsByKindAndPlace_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("hubAbove");
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<bool>("headAtHub");
    QTest::addColumn<bool>("headAtBar");
    const QRgb none = 0xFFFFFFFF;
    QTest::newRow("put, hub below") << "L1_PUT_TO_HUB" << false << QRgb(0x008000) << true << false;
    QTest::newRow("get, hub below") << "L1_GET_FROM_HUB" << false << QRgb(0x000080) << false << true;
    QTest::newRow("ioctl, hub below") << "L1_IOCTL_HUB" << false << QRgb(0xFF5733) << true << true;
    QTest::newRow("put, hub above") << "L1_PUT_TO_HUB" << true << QRgb(0x008000) << true << false;
    QTest::newRow("get, hub above") << "L1_GET_FROM_HUB" << true << QRgb(0x000080) << false << true;
    QTest::newRow("ioctl, hub above") << "L1_IOCTL_HUB" << true << QRgb(0xFF5733) << true << true;
    QTest::newRow("not a hub service") << "L1_START_TASK" << false << none << false << false;
}

// The kernel of node 2 asks for a service on hub 1 of node 1, which the view shows below
// or above it: the shaft crosses node 1's or node 2's node row in the service's colour,
// heads mark the hub end of a put, the bar end of a get and both ends of an ioctl, and
// the hub row gets the 14 x 8 marker.
void ChartPaintingTests::hubArrowsByKindAndPlace()
{
    QFETCH(QString, service);
    QFETCH(bool, hubAbove);
    QFETCH(QRgb, color);
    QFETCH(bool, headAtHub);
    QFETCH(bool, headAtBar);
    Node* hubNode = fixture.load(TraceDocument(1, "one").task(1, "a").hub(1, "h").switchTo(1, 0).switchTo(1, 500));
    TraceDocument document(2, "two");
    document.task(0, "Kernel Task").task(1, "b").service(1, service);
    document.switchTo(0, 0).event(L1_KERNEL_SERVICING_REQUEST, 100, 1, TraceDocument::entity(1, 1));
    Node* kernelNode = fixture.load(document.switchTo(1, 300).switchTo(0, 500));
    chartOf(hubAbove ? QList<Node*>{hubNode, kernelNode} : QList<Node*>{kernelNode, hubNode}, true, QSize(800, 400));
    const QImage image = paint();
    const ViewNode& kernelView = viewNode(hubAbove ? 1 : 0);
    const int x0 = xOf(kernelView, 1) + int(0.5 * 200 * view->chart->scale());
    const int R = 18;
    const int hubTop = topOf(hubRow(hubAbove ? 0 : 1, 1));
    const int kernelTop = topOf(*kernelView.tasks->childById(0));
    const bool drawn = color != 0xFFFFFFFF;
    QCOMPARE(count(image, QRect(x0 - 7, hubTop + R - 13, 14, 8), color), drawn ? 14 * 8 : 0);
    // Between the two rows lies the second node's own row.
    QCOMPARE(rgb(image, x0, topOf(viewNode(1)) + 9) == color, drawn);
    // Heads: strokes to 4 pixels either side, 4 pixels back along the shaft.
    const int hubHeadY = hubAbove ? hubTop + R - 1 : hubTop + 1;
    const int barHeadY = hubAbove ? kernelTop - 2 : kernelTop + R + 4;
    for (int side : {-3, 3}) {
        QCOMPARE(rgb(image, x0 + side, hubHeadY) == color, headAtHub);
        QCOMPARE(rgb(image, x0 + side, barHeadY) == color, headAtBar);
    }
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

void ChartPaintingTests::notificationArrowsRunBack_data()
{
    QTest::addColumn<bool>("routerViewed");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<ExpectedArrow>>("arrows");
    // Rows: N1 (sender), N2 (router, when viewed), N3 (receiver); event 2 is each node's
    // notification, event 1 its packet event.
    QTest::newRow("sending notification, from the router's")
        << true << 0 << QList<ExpectedArrow>{{1, 2, false, 0, 2, false}};
    QTest::newRow("routing notification, on to the sender's and from the receiver's")
        << true << 1 << QList<ExpectedArrow>{{1, 2, false, 0, 2, true}, {2, 2, false, 1, 2, false}};
    QTest::newRow("receiving notification, on to the router's and from its receiving event")
        << true << 2 << QList<ExpectedArrow>{{2, 2, false, 1, 2, true}, {2, 1, false, 2, 2, true}};
    QTest::newRow("sending notification, router not viewed: from the receiver's")
        << false << 0 << QList<ExpectedArrow>{{1, 2, false, 0, 2, false}};
    QTest::newRow("receiving notification, router not viewed: on to the sender's")
        << false << 1 << QList<ExpectedArrow>{{1, 2, false, 0, 2, true}, {1, 1, false, 1, 2, true}};
}

// Notifications travel back from the receiver through the routers to the sender; each
// notification's arrows join it with the neighbouring hops' notifications.
void ChartPaintingTests::notificationArrowsRunBack()
{
    QFETCH(bool, routerViewed);
    QFETCH(int, row);
    QFETCH(QList<ExpectedArrow>, arrows);
    QList<Node*> nodes{fixture.load(notifiedPacketNode(1, SYNC_PACKET_SENDING, 0, 50, 450))};
    if (routerViewed)
        nodes << fixture.load(notifiedPacketNode(2, SYNC_PACKET_ROUTING, 1, 200, 420));
    nodes << fixture.load(notifiedPacketNode(3, SYNC_PACKET_RECEIVING, 2, 350, 400));
    chartOf(nodes, true, QSize(800, 400));
    const ChartScene scene = view->chart->scene();
    const auto end = [&](int nodeRow, int event, bool below) {
        const QRect rows = scene.itemRect(viewNode(nodeRow).tasks.data());
        return QPointF(xOf(viewNode(nodeRow), event) - scene.frame.header, below ? rows.bottom() + 3 : rows.top() + 18 - 3);
    };
    PacketArrows drawn(scene);
    drawn.addArrows(viewNode(row), 2, nodes[row]->record(2));
    QCOMPARE(drawn.lines().size(), 3 * arrows.size());
    for (int i = 0; i < arrows.size(); ++i) {
        const ExpectedArrow& arrow = arrows[i];
        QCOMPARE(drawn.lines()[3 * i], QLineF(end(arrow.fromRow, arrow.fromEvent, arrow.fromBelow),
                                               end(arrow.toRow, arrow.toEvent, arrow.toBelow)));
        QCOMPARE(drawn.lines()[3 * i + 1].p1(), drawn.lines()[3 * i].p2());
    }
}

void ChartPaintingTests::packetArrowsReachFarOutOfView_data()
{
    QTest::addColumn<qint64>("scrolledTo");
    QTest::addColumn<int>("shown");
    QTest::newRow("the sending event in view") << qint64(999999990) << 1;
    QTest::newRow("both ends out of view, either side") << qint64(5000000000) << 1;
    QTest::newRow("both ends left of the view") << qint64(9500000000) << 0;
}

// Zoomed in to 16 pixels per ns, the arrow of a packet whose events lie 8 s apart on the
// axis (the receiver's row dragged back to where its trace puts it, 8 s after the
// sending) is 1.28e11 pixels long: it is cut where it leaves the painted range, keeps
// its direction, and loses its head when its end is cut away.
void ChartPaintingTests::packetArrowsReachFarOutOfView()
{
    QFETCH(qint64, scrolledTo);
    QFETCH(int, shown);
    const auto node = [](int id, int type, quint64 at) {
        TraceDocument document(id, QString("n%1").arg(id));
        document.task(0, "Kernel Task").switchTo(0, 0).packet(type, at, 1, 7, type == SYNC_PACKET_SENDING ? 0 : 1);
        return document.switchTo(0, 10000000000u);
    };
    Node* sender = fixture.load(node(1, SYNC_PACKET_SENDING, 1000000000u));
    Node* receiver = fixture.load(node(3, SYNC_PACKET_RECEIVING, 9000000000u));
    chartOf({sender, receiver});
    viewNode(1).displacement = viewNode(0).displacement;
    view->root.normalizeDisplacements();
    view->chart->recountGeometry();
    while (view->chart->zoomIn()) {
    }
    view->chart->setHorizontalValue(16 * scrolledTo);
    const QImage image = paint();
    const ChartScene scene = view->chart->scene();
    PacketArrows arrows(scene);
    arrows.addArrows(viewNode(0), 1, sender->record(1));
    QCOMPARE(arrows.lines().size(), shown);
    if (!shown)
        return;
    const QLineF shaft = arrows.lines()[0];
    const double xo = double(scene.frame.paintedX(scene.frame.axisPosition(viewNode(0), 1)));
    const double yo = scene.itemRect(viewNode(0).tasks.data()).top() + 18 - 3;
    const double yt = scene.itemRect(viewNode(1).tasks.data()).top() + 18 - 3;
    QCOMPARE(shaft.p2().x(), double(image.width() + ChartFrame::margin));
    QVERIFY(shaft.p2().y() > yo && shaft.p2().y() < yt);
    if (xo >= 0) {
        QCOMPARE(shaft.p1(), QPointF(xo, yo));
    } else {
        QCOMPARE(shaft.p1().x(), double(-ChartFrame::margin));
        QVERIFY(shaft.p1().y() > yo && shaft.p1().y() < shaft.p2().y());
    }
    // Across the view the shaft is as good as level, in the sync marker colour.
    const double y = shaft.p1().y() + (300 - shaft.p1().x()) * shaft.dy() / shaft.dx();
    QVERIFY(count(image, QRect(scene.frame.header + 300, qRound(y) - 1, 1, 3), syncColor) > 0);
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

void ChartPaintingTests::nodeRowsShowTheCurrentNode_data()
{
    QTest::addColumn<bool>("external");
    QTest::addColumn<int>("current");
    QTest::newRow("external header, first current") << true << 0;
    QTest::newRow("external header, second current") << true << 1;
    QTest::newRow("internal header, second current") << false << 1;
}

// The current node's row is blue, the others grey, in the header column and across the
// chart alike.
void ChartPaintingTests::nodeRowsShowTheCurrentNode()
{
    QFETCH(bool, external);
    QFETCH(int, current);
    const QList<Node*> nodes{fixture.load(twoTasks()), fixture.load(TraceDocument(2, "two").task(1, "t").switchTo(1, 0))};
    chartOf(nodes, external);
    view->root.setCurrentNode(nodes[current]);
    const QImage image = paint();
    for (int row = 0; row < 2; ++row) {
        for (int x : {100, 500}) {
            const QRgb shown = rgb(image, x, topOf(viewNode(row)) + 9);
            const QByteArray where = QString("row %1 at %2: %3").arg(row).arg(x).arg(shown, 6, 16).toLatin1();
            if (row == current)
                QVERIFY2(shown == 0x9999FF, where.constData());
            else
                QVERIFY2(qRed(shown) == qBlue(shown) && qRed(shown) >= 0x70 && qRed(shown) <= 0x80, where.constData());
        }
    }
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

// On the logarithmic axis a bar starts at its event's log position times the scale and
// is as long as the log of its duration: short events get room beside long ones.
void ChartPaintingTests::logarithmicAxisPlacesBarsByLogPosition()
{
    TraceDocument document(1, "one");
    document.task(1, "a").task(2, "b").hub(1, "h");
    // The last event ends the axis: the bars are checked up to the one before it, so
    // that the pixels just after each lie in the image.
    const QList<quint64> times{0, 10, 1000000, 1000020, 3000000, 3000100};
    for (int i = 0; i < times.size(); ++i)
        document.switchTo(1 + i % 2, times[i]);
    Node* node = fixture.load(document);
    chartOf({node});
    view->chart->setLinearMode(false);
    const QImage image = paint();
    const double scale = view->chart->scale();
    const auto x = [&](int event) { return 200 + int(double(node->record(event).logPos) * scale); };
    for (int event = 0; event + 2 < times.size(); ++event) {
        QVERIFY(image.rect().contains(x(event + 1) + 3, 0));
        const int top = topOf(taskRow(0, 1 + event % 2));
        const QByteArray where = QString("event %1").arg(event).toLatin1();
        QVERIFY2(x(event + 1) - x(event) >= 20, where.constData());
        QVERIFY2(rgb(image, (x(event) + x(event + 1)) / 2, top + 9) == flatSwitchBar, where.constData());
        QVERIFY2(rgb(image, x(event + 1) + 3, top + 9) != flatSwitchBar, where.constData());
    }
}

void ChartPaintingTests::zeroSpansDrawNothing_data()
{
    QTest::addColumn<int>("current");
    QTest::newRow("the spanning node current") << 0;
    QTest::newRow("the node of one event current") << 1;
    QTest::newRow("the node without events current") << 2;
}

// Beside a node that spans time, a node of one event (no total time) and one without
// events keep only the grey band in their rows; list rows and selections that lie past a
// node's events draw nothing.
void ChartPaintingTests::zeroSpansDrawNothing()
{
    QFETCH(int, current);
    const QList<Node*> nodes{fixture.load(twoTasks()), fixture.load(TraceDocument(2, "two").task(1, "t").switchTo(1, 0)),
                             fixture.load(TraceDocument(3, "three").task(1, "t"))};
    chartOf(nodes);
    view->root.setCurrentNode(nodes[current]);
    const auto setStates = [&](int listFirst, int listLast, int selectionFirst, int selectionLast) {
        for (Node* node : nodes) {
            NodeViewState& state = view->nodeStates[node->fileName];
            state.firstListRow = listFirst;
            state.lastListRow = listLast;
            state.selectionFirst = selectionFirst;
            state.selectionLast = selectionLast;
        }
    };
    setStates(5, 7, 3, 9);
    const QImage stale = paint();
    setStates(0, 7, -1, -1);
    const QImage cleared = paint();
    QVERIFY(stale == cleared);
    const QRgb band = QColor(Qt::lightGray).rgb() & 0xFFFFFF;
    for (int row : {1, 2}) {
        const int y = topOf(taskRow(row, 1)) + 9;
        QCOMPARE(count(cleared, QRect(220, y, 560, 1), band), 560);
    }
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

// One bar under 20,000 packet events: zoomed in to the middle, the chart draws the bar
// over the whole view and the markers in it, and reads the events about the
// view, not all those since the bar began.
void ChartPaintingTests::longStretchWithoutBarsIsNotWalked()
{
    TraceDocument document(1, "one");
    document.task(0, "Kernel Task").task(1, "a").switchTo(1, 0);
    for (int packet = 0; packet < 20000; ++packet)
        document.packet(SYNC_PACKET_SENDING, 1000 + 1000 * quint64(packet), 1, packet, 0);
    chartOf({fixture.load(document.switchTo(0, 30000000))});
    while (view->chart->zoomOut()) {
    }
    for (int step = 0; step < 30; ++step)
        view->chart->zoomIn();
    view->chart->setHorizontalValue(view->chart->contentWidth() / 2);
    const QImage image = paint();
    const qint64 visited = view->chart->lastPaintStatistics().eventsVisited;
    QVERIFY2(visited > 10 && visited < 1000, qPrintable(QString::number(visited)));
    const int y = topOf(taskRow(0, 0)) + 9;
    QVERIFY(count(image, QRect(0, y, image.width(), 1), flatSwitchBar) > image.width() / 2);
    const int groupTop = topOf(*viewNode(0).tasks);
    QVERIFY(count(image, QRect(0, groupTop + 18 - 5, image.width(), 5), syncColor) > 100);
}

void ChartPaintingTests::uprightLinesPaintTheStrokesPixels_data()
{
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("clipped");
    QTest::newRow("unmoved") << QTransform() << QColor(Qt::red) << false;
    QTest::newRow("moved by whole pixels") << QTransform::fromTranslate(7, -11) << QColor(Qt::blue) << false;
    QTest::newRow("clipped") << QTransform::fromTranslate(-3, 5) << QColor(Qt::green) << true;
    QTest::newRow("translucent") << QTransform() << QColor(255, 0, 0, 100) << false;
    QTest::newRow("moved by half a pixel") << QTransform::fromTranslate(0.5, 0.5) << QColor(Qt::red) << false;
    QTest::newRow("scaled") << QTransform::fromScale(2, 2) << QColor(Qt::red) << false;
}

// Upright lines of every length (none, one pixel, down and up), reaching past the
// edges, paint what stroking them paints.
void ChartPaintingTests::uprightLinesPaintTheStrokesPixels()
{
    QFETCH(QTransform, transform);
    QFETCH(QColor, color);
    QFETCH(bool, clipped);
    QRandomGenerator random(17);
    QVector<QLine> lines;
    for (int i = 0; i < 400; ++i) {
        const int x = random.bounded(-20, 220);
        const int y = random.bounded(-20, 220);
        lines.append(QLine(x, y, x, y + random.bounded(-60, 60)));
    }
    lines << QLine(5, 5, 5, 5) << QLine(6, 5, 6, 6) << QLine(7, 6, 7, 5);
    // Runs of neighbouring columns, over the same rows and not, given down and up, into
    // the left edge, and a column given twice.
    for (int x = -4; x < 60; ++x)
        lines << (x % 2 ? QLine(x, 30, x, 90) : QLine(x, 90, x, 30));
    for (int x = 60; x < 70; ++x)
        lines << QLine(x, 30, x, 90 + x % 3);
    lines << QLine(70, 30, 70, 90) << QLine(70, 30, 70, 90) << QLine(71, 30, 71, 90);
    const QImage filled
        = paintedThrough(transform, clipped, [&](QPainter& painter) { drawUprightLines(painter, lines, color); });
    const QImage stroked = paintedThrough(transform, clipped, [&](QPainter& painter) {
        painter.setPen(color);
        painter.drawLines(lines);
    });
    QCOMPARE(filled, stroked);
}

void ChartPaintingTests::rectOutlinesPaintTheStrokesPixels_data()
{
    uprightLinesPaintTheStrokesPixels_data();
}

// Outlines of rectangles of every size (none, one pixel, wide and flat), inside and
// reaching past every edge, paint what stroking them paints.
void ChartPaintingTests::rectOutlinesPaintTheStrokesPixels()
{
    QFETCH(QTransform, transform);
    QFETCH(QColor, color);
    QFETCH(bool, clipped);
    QRandomGenerator random(23);
    QVector<QRect> rects{QRect(5, 5, 1, 1), QRect(9, 9, 0, 0), QRect(20, 20, 150, 17), QRect(-30, 60, 300, 17),
                         QRect(40, -8, 30, 17), QRect(150, 190, 80, 40)};
    for (int i = 0; i < 300; ++i)
        rects.append(QRect(random.bounded(-60, 220), random.bounded(-30, 220), random.bounded(0, 250),
                           random.bounded(0, 40)));
    for (const QRect& rect : qAsConst(rects)) {
        const QImage filled
            = paintedThrough(transform, clipped, [&](QPainter& painter) { drawRectOutline(painter, rect, color); });
        const QImage stroked = paintedThrough(transform, clipped, [&](QPainter& painter) {
            painter.setPen(color);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect);
        });
        QVERIFY2(filled == stroked, qPrintable(QString("%1,%2 %3x%4")
                                                             .arg(rect.x())
                                                             .arg(rect.y())
                                                             .arg(rect.width())
                                                             .arg(rect.height())));
    }
}

QTEST_MAIN(ChartPaintingTests)
#include "ChartPaintingTests.moc"
