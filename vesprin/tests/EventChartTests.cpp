// The event chart's axis: layout, zoom and its limits, the axis modes, the look
// settings, 64-bit scrolling of long traces, the binary-search hit test and the scroll
// synchronisation with the event list.
#include "ViewTestSupport.h"
#include "resources/VesprinResources.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Builds small traces in memory, shows them in a chart 1003 pixels wide and compares scale, width,
// scroll position, look and hit results with numbers worked out by hand. Each test loads a node
// through the shared fixture and passes it to chartOf, which attaches a signal spy before the
// first layout, so states() lists what the chart reported from that layout on. Tests that count
// later reports clear the spy first. The view and spy are replaced for each test, while the node
// fixture stays for the whole run.
Q_DECLARE_METATYPE(EventChart::EventChartState)

namespace {

// A node of two tasks that take turns at the given times (ns).
TraceDocument turns(int id, const QList<quint64>& times)
{
    // The index picks the task, so times {0, 100, 10100} switch to task 1, then 2, then 1. A
    // single time gives a node with one event, although both tasks are declared.
    TraceDocument document(id, QString("n%1").arg(id));
    document.task(1, "a").task(2, "b");
    for (int i = 0; i < times.size(); ++i)
        document.switchTo(1 + i % 2, times[i]);
    return document;
}

// The first time is 0, so seconds(11) ends at 10 s, not 11 s. The cast comes before the
// multiplication because 5 s in nanoseconds no longer fits in 32 bits.
QList<quint64> seconds(int count)
{
    QList<quint64> times;
    for (int s = 0; s < count; ++s)
        times << quint64(s) * 1000000000u;
    return times;
}

// The look's fields under the ids of the settings they come from.
QVariantMap lookOf(const ChartLook& look)
{
    // The pen styles are stored as int so that they compare as plain numbers with the int values
    // in the data rows. A field left out here would escape the whole-map comparison in
    // eachSettingChangesItsField.
    return {{"packet_arrow_width", look.packetArrowWidth},
            {"packet_transmit_arrow_style", int(look.transmitArrowStyle)},
            {"packet_receive_arrow_style", int(look.receiveArrowStyle)},
            {"packet_transmit_arrow_color", look.transmitArrowColor},
            {"packet_receive_arrow_color", look.receiveArrowColor},
            {"packet_ioctl_arrow_color", look.ioctlArrowColor},
            {"syncmarker_color", look.syncMarkerColor},
            {"usermarker_color", look.userMarkerColor},
            {"node_swimlines_schema", look.swimlaneSchema},
            {"event_bar_filling", look.eventBarFilling},
            {"show_syncmarker_icons", look.showSyncMarkerIcons}};
}

} // namespace

class EventChartTests : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, and init and cleanup around each test function and each of its data
    // rows. A slot ending in _data fills the table for the slot of the same name and is not run as
    // a test itself.
    void initTestCase();
    void init();
    void cleanup();
    void layoutFitsNarrowContent_data();
    void layoutFitsNarrowContent();
    void zoomStopsAtTheFittedScale_data();
    void zoomStopsAtTheFittedScale();
    void zoomInIsClamped();
    void logarithmicZoomStepsByATenth();
    void axisModeSwitches();
    void axisEndOfZero();
    void settingsAreReadByKey();
    void eachSettingChangesItsField_data();
    void eachSettingChangesItsField();
    void arrowStyles_data();
    void arrowStyles();
    void longTraceScrollsIn64Bits();
    void hitTestFindsTheBarUnderAPosition();
    void scrollSynchronisation();
    void chartFollowsTheListForward();

private:
    // A chart 1003 pixels wide over a view of the nodes, laid out once.
    EventChart& chartOf(const QList<Node*>& nodes, bool externalHeader = true);
    QList<EventChart::EventChartState> states() const;

    // Declared before the view and the spy, so it is destroyed after them and outlives the chart
    // that shows its nodes.
    NodeFixture fixture;
    std::unique_ptr<ChartFixture> view;
    std::unique_ptr<QSignalSpy> stateSpy;
};

void EventChartTests::initTestCase()
{
    initVesprinResources();
    // The spy stores signal arguments as QVariant, which needs the state type registered before
    // the first spy is created.
    qRegisterMetaType<EventChart::EventChartState>();
}

void EventChartTests::init()
{
    view.reset(new ChartFixture);
}

void EventChartTests::cleanup()
{
    // The spy goes first because it is connected to the chart that came from the view.
    stateSpy.reset();
    view.reset();
}

// The spy has to be in place before recountGeometry, or the state reported by the first layout
// would be missed. Calling this twice in one test replaces the spy and drops what it had recorded.
EventChart& EventChartTests::chartOf(const QList<Node*>& nodes, bool externalHeader)
{
    EventChart& chart = view->chartOf(nodes, externalHeader, QSize(1003, 300));
    stateSpy.reset(new QSignalSpy(&chart, &EventChart::eventChartStateChanged));
    chart.recountGeometry();
    return chart;
}

QList<EventChart::EventChartState> EventChartTests::states() const
{
    // Takes the first argument of each recorded signal, in the order of emission, so a test can
    // compare both which states were reported and their sequence.
    QList<EventChart::EventChartState> reported;
    for (const QList<QVariant>& arguments : *stateSpy)
        reported << arguments.at(0).value<EventChart::EventChartState>();
    return reported;
}

void EventChartTests::layoutFitsNarrowContent_data()
{
    QTest::addColumn<quint64>("end");
    QTest::addColumn<double>("scale");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<int>("state");
    // The chart has 1003 - 200 - 3 = 800 pixels left for the axis, so 400 ns are stretched to 2
    // pixels each. In the next row 10 ms at scale 1.0 already need more than that, so the scale
    // stays at 1.0 and the content becomes 10000203 pixels wide.
    QTest::newRow("400 ns fill the chart") << quint64(400) << 2.0 << qint64(1003) << int(EventChart::ScaleChanged);
    QTest::newRow("10 ms are wider") << quint64(10000000) << 1.0 << qint64(200 + 10000000 + 3)
                                     << int(EventChart::ContentWider);
}

void EventChartTests::layoutFitsNarrowContent()
{
    QFETCH(quint64, end);
    QFETCH(double, scale);
    QFETCH(qint64, width);
    QFETCH(int, state);
    EventChart& chart = chartOf({fixture.load(turns(1, {0, end}))});
    QCOMPARE(chart.scale(), scale);
    QCOMPARE(chart.contentWidth(), width);
    // The scroll range is the part of the content that does not fit: 0 for the first row, 10000203
    // - 1003 = 9999200 for the second.
    QCOMPARE(chart.horizontalScrollBar()->maximum(), int(width - 1003));
    // The sum is 7, so the height is 7 * 18 + 1 = 127. It does not depend on the length of the
    // trace, hence the same number for both rows.
    QCOMPARE(chart.contentHeight(), (1 + 1 + 2 + 1 + 2) * 18 + 1);
    QCOMPARE(states(), QList<EventChart::EventChartState>{EventChart::EventChartState(state)});
}

void EventChartTests::zoomStopsAtTheFittedScale_data()
{
    QTest::addColumn<bool>("externalHeader");
    QTest::addColumn<double>("fitted");
    // With the external header 200 pixels are taken from the axis, 1003 - 200 - 3 = 800; with the
    // internal one just the 3 go, which leaves 1000.
    QTest::newRow("external header") << true << 800.0;
    QTest::newRow("internal header") << false << 1000.0;
}

void EventChartTests::zoomStopsAtTheFittedScale()
{
    QFETCH(bool, externalHeader);
    QFETCH(double, fitted);
    EventChart& chart = chartOf({fixture.load(turns(1, {0, 400}))}, externalHeader);
    // Multiplying by the 400 ns of the trace turns the scale into axis pixels, which makes both
    // header variants comparable with the fitted column.
    QCOMPARE(chart.scale() * 400, fitted);
    stateSpy->clear();
    QVERIFY(chart.zoomIn());
    // One linear step multiplies the scale by 1.2, so 800 pixels become 960. The product is
    // rounded in floating point, so the comparison is fuzzy.
    QVERIFY(qFuzzyCompare(chart.scale() * 400, fitted * 1.2));
    QCOMPARE(states().last(), EventChart::ScaleChanged);
    // Zooming out returns to the fitted scale, also beside the header column.
    QVERIFY(chart.canZoomOut());
    QVERIFY(chart.zoomOut());
    QVERIFY(qFuzzyCompare(chart.scale() * 400, fitted));
    QVERIFY(!chart.canZoomOut());
    QVERIFY(!chart.zoomOut());
    // Seven steps widen the axis about 3.6 times. Zooming back must end on the fitted scale in
    // spite of the rounding in between, and the loop relies on zoomOut returning false there.
    for (int step = 0; step < 7; ++step)
        chart.zoomIn();
    while (chart.zoomOut()) {
    }
    QVERIFY(qFuzzyCompare(chart.scale() * 400, fitted));
    QCOMPARE(chart.horizontalScrollBar()->maximum(), 0);
}

// Zooming in ends at 16 pixels per nanosecond; the left edge keeps its time.
void EventChartTests::zoomInIsClamped()
{
    // The last event is at 10 s, so the content is far wider than the chart and there is room to
    // scroll at each scale the loop passes.
    EventChart& chart = chartOf({fixture.load(turns(1, seconds(11)))});
    int steps = 0;
    double leftTime = 0;
    double tolerance = 0;
    while (chart.zoomIn()) {
        // Keeps a zoom that fails to reach its limit from looping forever. From scale 1.0 the
        // limit takes 16 steps: 1.2 to the 15th is about 15.4, and the next step would give 18.5
        // and is cut to 16.
        QVERIFY(++steps < 200);
        // Runs once, at the first step where the content exceeds three chart widths. A third of it
        // is then a position well inside the scroll range, so the left edge is not pushed back by
        // the end of the content.
        if (chart.contentWidth() > 3 * 1003 && leftTime == 0) {
            chart.setHorizontalValue(chart.contentWidth() / 3);
            leftTime = chart.horizontalValue() / chart.scale();
            // Each step may lose a pixel of the step's scale: at most 6 of the first.
            tolerance = 6 / chart.scale();
        }
        // A pixel lost at scale s is 1 / s ns, and each later step loses 1.2 times less. The
        // series 1 + 1/1.2 + 1/1.44 + ... adds up to 6, which is where the tolerance of 6 pixels
        // of the first scale comes from.
        if (leftTime > 0)
            QVERIFY(std::abs(chart.horizontalValue() / chart.scale() - leftTime) <= tolerance);
    }
    // An exact comparison works here because the last step is set to the limit instead of being
    // multiplied up to it.
    QCOMPARE(chart.scale(), EventChart::largestLinearScale);
    QCOMPARE(chart.contentWidth(), qint64(200 + 16 * 10000000000LL + 3));
    QVERIFY(chart.canZoomOut());
    // One step down and up again must land on the limit itself, not slightly beside it through
    // rounding.
    QVERIFY(chart.zoomOut());
    QVERIFY(chart.zoomIn());
    QCOMPARE(chart.scale(), EventChart::largestLinearScale);
}

// On the logarithmic axis each step is a tenth; zooming out stops at the fitted scale.
void EventChartTests::logarithmicZoomStepsByATenth()
{
    // The trace is longer than the 800 pixels of the axis, so the linear scale is not the fitted
    // one. Zooming it once gives it a value that a mix-up with the logarithmic scale would change.
    EventChart& chart = chartOf({fixture.load(turns(1, {0, 100, 10100, 20100}))});
    QVERIFY(chart.zoomIn());
    const double linear = chart.scale();
    chart.setLinearMode(false);
    const double fitted = chart.scale();
    QVERIFY(chart.zoomIn());
    QVERIFY(qFuzzyCompare(chart.scale(), fitted * 1.1));
    QVERIFY(chart.zoomIn());
    QVERIFY(qFuzzyCompare(chart.scale(), fitted * 1.21));
    QVERIFY(chart.zoomOut());
    QVERIFY(qFuzzyCompare(chart.scale(), fitted * 1.1));
    // Two steps in were made, so the second step out succeeds and reaches the fitted scale, and
    // the third is refused.
    QVERIFY(chart.zoomOut());
    QVERIFY(!chart.zoomOut());
    QVERIFY(qFuzzyCompare(chart.scale(), fitted));
    // The linear axis kept its own scale meanwhile.
    chart.setLinearMode(true);
    QCOMPARE(chart.scale(), linear);
}

void EventChartTests::axisModeSwitches()
{
    EventChart& chart = chartOf({fixture.load(turns(1, {0, 100, 10100, 20100}))});
    stateSpy->clear();
    // The chart starts in linear mode, so this call changes nothing and must not report anything.
    chart.setLinearMode(true);
    QVERIFY(stateSpy->isEmpty());
    chart.setLinearMode(false);
    QVERIFY(!chart.isLinearMode());
    // The new scale is reported before the new mode, so whoever handles AxisModeChanged finds the
    // layout already done. The extra parentheses keep the comma inside the braces from splitting
    // the macro's arguments.
    QCOMPARE(states(), (QList<EventChart::EventChartState>{EventChart::ScaleChanged, EventChart::AxisModeChanged}));
    // The logarithmic axis ends at the last event's log position (about 23.0).
    QCOMPARE(chart.axisEnd(), qint64(23));
    // The logarithmic axis is fitted into the same 800 pixels as the linear one, about 34.8 pixels
    // per unit.
    QCOMPARE(chart.scale(), 800.0 / 23);
}

// A view whose nodes span no time lays out and paints without dividing by its length.
void EventChartTests::axisEndOfZero()
{
    // The single event is at 5 ns, yet the axis ends at 0: its length is the time spanned, not the
    // last timestamp.
    EventChart& chart = chartOf({fixture.load(turns(1, {5}))});
    QCOMPARE(chart.axisEnd(), qint64(0));
    QCOMPARE(chart.scale(), 1.0);
    // The axis adds no pixels, so 200 + 0 + 3 would be 203; the content is widened to the chart
    // instead.
    QCOMPARE(chart.contentWidth(), qint64(1003));
    QCOMPARE(states(), QList<EventChart::EventChartState>{EventChart::ContentWider});
    QVERIFY(!chart.canZoomOut());
    // Painting goes into an image, so the paint code runs without the widget being shown.
    QImage image(chart.viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    chart.paintChart(painter, image.rect());
    QCOMPARE(chart.lastPaintStatistics().eventsVisited, qint64(0));

    // The logarithmic axis of one event ends at 0 too.
    chart.setLinearMode(false);
    QCOMPARE(chart.axisEnd(), qint64(0));
    QCOMPARE(chart.scale(), 2.0);
    QCOMPARE(chart.contentWidth(), qint64(1003));
    QVERIFY(!chart.zoomOut());
    // Zooming in is still accepted, but a larger scale times an axis of length 0 adds no width, so
    // the content keeps the width of the chart.
    QVERIFY(chart.zoomIn());
    QCOMPARE(chart.contentWidth(), qint64(1003));
    chart.paintChart(painter, image.rect());
    QCOMPARE(chart.lastPaintStatistics().eventsVisited, qint64(0));
}

void EventChartTests::settingsAreReadByKey()
{
    EventChart& chart = chartOf({fixture.load(turns(1, {0, 400}))});
    // These are the values the look has before anything is stored; the checks below depend on them
    // to tell a field that was re-read from one that was left alone.
    QCOMPARE(chart.look().userMarkerColor, QColor(0xFF8000));
    QCOMPARE(chart.look().syncMarkerColor, QColor(0xFF0080));
    QCOMPARE(chart.look().swimlaneSchema, 0u);
    QVERIFY(!chart.look().eventBarFilling);
    QVERIFY(chart.look().showSyncMarkerIcons);
    QSettings settings("Morvane", "Vesprin");
    // Settings are stored under the prefix "settings/", while notifications and readSettings take
    // the bare id.
    settings.setValue("settings/usermarker_color", 0x123456u);
    settings.setValue("settings/syncmarker_color", 0x654321u);
    settings.setValue("settings/show_syncmarker_icons", "Show");
    settings.sync();
    stateSpy->clear();
    view->tracer.notifySettingsUpdated({"usermarker_color"});
    QCOMPARE(chart.look().userMarkerColor, QColor(0x123456));
    // The new sync marker colour is already stored, but its id was not announced, so the chart
    // keeps the old one.
    QCOMPARE(chart.look().syncMarkerColor, QColor(0xFF0080));
    QCOMPARE(stateSpy->size(), 1);
    // An id that the look does not use leads to no new layout, so the count of reports stays at 1.
    view->tracer.notifySettingsUpdated({"recent_nodes_max_count"});
    QCOMPARE(stateSpy->size(), 1);
    // With a null id the fields stored earlier but not announced are read as well, here the sync
    // marker colour and the icon switch.
    QVERIFY(chart.readSettings(QString()));
    QCOMPARE(chart.look().syncMarkerColor, QColor(0x654321));
    // The stored text is "Show" with a capital letter, and it reads as false: the text is compared
    // with its case.
    QVERIFY(!chart.look().showSyncMarkerIcons);
}

void EventChartTests::eachSettingChangesItsField_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("read");
    QTest::newRow("arrow width") << "packet_arrow_width" << QVariant("3") << QVariant(3);
    // Text that is not a number reads as 0, not as the previous or default width.
    QTest::newRow("arrow width not a number") << "packet_arrow_width" << QVariant("wide") << QVariant(0);
    QTest::newRow("transmit style") << "packet_transmit_arrow_style" << QVariant("dotted") << QVariant(int(Qt::DotLine));
    QTest::newRow("receive style") << "packet_receive_arrow_style" << QVariant("dashdotted")
                                   << QVariant(int(Qt::DashDotLine));
    QTest::newRow("transmit colour") << "packet_transmit_arrow_color" << QVariant(0x112233u)
                                     << QVariant(QColor(0x112233));
    // A colour may also be stored as decimal text: 1193046 is 0x123456.
    QTest::newRow("receive colour") << "packet_receive_arrow_color" << QVariant("1193046")
                                    << QVariant(QColor(0x123456));
    QTest::newRow("ioctl colour") << "packet_ioctl_arrow_color" << QVariant(0xABCDEFu) << QVariant(QColor(0xABCDEF));
    QTest::newRow("sync marker colour") << "syncmarker_color" << QVariant(0x000001u) << QVariant(QColor(0x000001));
    QTest::newRow("user marker colour") << "usermarker_color" << QVariant(0x00FF00u) << QVariant(QColor(0x00FF00));
    QTest::newRow("swimlane schema") << "node_swimlines_schema" << QVariant(2) << QVariant(2u);
    QTest::newRow("bar filling") << "event_bar_filling" << QVariant("1") << QVariant(true);
    QTest::newRow("marker icons hidden") << "show_syncmarker_icons" << QVariant("hide") << QVariant(false);
}

// A changed setting re-reads its own field of the look, leaves every other one and lays
// the chart out again.
void EventChartTests::eachSettingChangesItsField()
{
    QFETCH(QString, id);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, read);
    EventChart& chart = chartOf({fixture.load(turns(1, {0, 400}))});
    QVariantMap expected = lookOf(chart.look());
    // Guards the assignment below, which would add a new entry for a misspelt id instead of
    // replacing a field.
    QVERIFY(expected.contains(id));
    expected[id] = read;
    // Every other setting changes too, but is not announced.
    QSettings settings("Morvane", "Vesprin");
    for (const QString& other : expected.keys())
        settings.setValue("settings/" + other, "7");
    // Must follow the loop, which also wrote "7" under the id being tested.
    settings.setValue("settings/" + id, stored);
    settings.sync();
    stateSpy->clear();
    view->tracer.notifySettingsUpdated({id});
    // Comparing the whole map shows both that the announced field took its new value and that no
    // other field picked up the "7" stored for it.
    QCOMPARE(lookOf(chart.look()), expected);
    QCOMPARE(stateSpy->size(), 1);
}

void EventChartTests::arrowStyles_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("style");
    QTest::newRow("dotted") << QVariant("dotted") << int(Qt::DotLine);
    QTest::newRow("dashed") << QVariant("dashed") << int(Qt::DashLine);
    QTest::newRow("dashdotted") << QVariant("dashdotted") << int(Qt::DashDotLine);
    // Style names are matched with their case, so "Dashed" is not recognised and falls back to a
    // solid line, as does an absent setting.
    QTest::newRow("other case") << QVariant("Dashed") << int(Qt::SolidLine);
    QTest::newRow("solid") << QVariant("solid") << int(Qt::SolidLine);
    QTest::newRow("absent") << QVariant() << int(Qt::SolidLine);
}

void EventChartTests::arrowStyles()
{
    QFETCH(QVariant, stored);
    QFETCH(int, style);
    // The value is stored before the chart exists, since no notification follows: the chart has to
    // pick it up while it is set up. The temporary QSettings writes its change out when it is
    // destroyed at the end of the statement. An invalid QVariant leaves the key absent.
    if (stored.isValid())
        QSettings("Morvane", "Vesprin").setValue("settings/packet_receive_arrow_style", stored);
    EventChart& chart = chartOf({fixture.load(turns(1, {0, 400}))});
    QCOMPARE(int(chart.look().receiveArrowStyle), style);
    // The receive style must not leak into the transmit style, which has its own setting.
    QCOMPARE(int(chart.look().transmitArrowStyle), int(Qt::SolidLine));
}

// Scrolled to 9 s at 16 pixels per ns, the chart's offset is 1.44e11 pixels: far past
// what an int holds, and still exact.
void EventChartTests::longTraceScrollsIn64Bits()
{
    EventChart& chart = chartOf({fixture.load(turns(1, seconds(11)))});
    while (chart.zoomIn()) {
    }
    const qint64 nineSeconds = 16 * 9000000000LL;
    chart.setHorizontalValue(nineSeconds);
    QCOMPARE(chart.horizontalValue(), nineSeconds);
    QScrollBar* bar = chart.horizontalScrollBar();
    QVERIFY(bar->maximum() > 0 && bar->maximum() <= (1 << 30));
    // The scroll bar holds an int, so one bar step stands for several pixels: the range divided by
    // 2^30, rounded up. Here 159999999200 / 2^30 is just over 149, so the unit is 150, and 9 s
    // gives the bar value 960000000.
    const qint64 unit = (chart.contentWidth() - 1003 + (qint64(1) << 30) - 1) >> 30;
    QCOMPARE(qint64(bar->value()), nineSeconds / unit);
    // Moving the bar by hand puts the offset on a multiple of the unit, 960000001 * 150 =
    // 144000000150. The offset set through setHorizontalValue, in contrast, is kept to the pixel.
    bar->setValue(bar->value() + 1);
    QCOMPARE(chart.horizontalValue(), (nineSeconds / unit + 1) * unit);
    // The largest offset, 159999999200, is not a multiple of 150, so the bar's last position has
    // to be mapped to the exact end.
    bar->setValue(bar->maximum());
    QCOMPARE(chart.horizontalValue(), chart.contentWidth() - 1003);
    // An offset beyond the content is cut to the largest one.
    chart.setHorizontalValue(qint64(1) << 62);
    QCOMPARE(chart.horizontalValue(), chart.contentWidth() - 1003);
}

void EventChartTests::hitTestFindsTheBarUnderAPosition()
{
    // Events 0 to 9 are switches at whole seconds, with task 2 starting at 9 s. The marker and the
    // request that follow fall inside that last stretch.
    TraceDocument document = turns(1, seconds(10));
    document.event(SYNC_MARKER, 9200000000u, TraceDocument::entity(1, 2), 3);
    // Not a switch: the task of 9 s keeps running across 9.4 s.
    document.event(L1_SERVICE_REQUEST, 9400000000u, 1, 0);
    document.switchTo(1, 10000000000u);
    Node* node = fixture.load(document);
    EventChart& chart = chartOf({node});
    const ViewNode& viewNode = view->viewNode(0);
    // Looks an event up by its timestamp, so the test does not depend on how many events the
    // reader puts in between. The result -2 for a missing time cannot be mistaken for the -1 that
    // eventAt returns when it hits nothing.
    const auto index = [&](quint64 ns) {
        for (int i = 0; i < node->eventCount(); ++i) {
            if (node->record(i).ts == ns)
                return i;
        }
        return -2;
    };
    const int ninth = index(9000000000u);
    QCOMPARE(chart.eventAt(viewNode, 9100000000.0, -1), ninth);
    // The sync marker at 9.2 s starts no bar of its own, so the bar of 9 s still covers 9.3 s.
    QCOMPARE(chart.eventAt(viewNode, 9300000000.0, -1), ninth);
    QCOMPARE(chart.eventAt(viewNode, 9300000000.0, node->record(ninth).taskId), ninth);
    // The tasks are 1 and 2, so 3 minus the running task is the other one, which has no bar at
    // this time.
    QCOMPARE(chart.eventAt(viewNode, 9300000000.0, 3 - node->record(ninth).taskId), -1);
    // The service request does start a bar, even though the same task keeps running.
    QCOMPARE(chart.eventAt(viewNode, 9500000000.0, -1), index(9400000000u));
    // A position exactly on an event's time belongs to the bar that starts there, not to the one
    // that ends.
    QCOMPARE(chart.eventAt(viewNode, 3000000000.0, -1), 3);
    // The last event is at 10 s and no bar extends past it.
    QCOMPARE(chart.eventAt(viewNode, 10500000000.0, -1), -1);
    QCOMPARE(chart.eventAt(viewNode, 0.0, -1), 0);
    QCOMPARE(chart.eventAt(viewNode, -1.0, -1), -1);
    chart.setLinearMode(false);
    // In logarithmic mode the position is given in the units of logPos instead of nanoseconds.
    QCOMPARE(chart.eventAt(viewNode, double(node->record(3).logPos) + 0.5, -1), 3);
}

void EventChartTests::scrollSynchronisation()
{
    Node* node = fixture.load(turns(1, seconds(11)));
    EventChart& chart = chartOf({node});
    for (int step = 0; step < 12; ++step)
        chart.zoomIn();
    QSignalSpy scrolled(&chart, &EventChart::eventChartScrolled);
    // The offset lies at 4.5 s, in the middle of event 4's bar, so event 4 is the one reported at
    // the left edge and rounding cannot tip it to a neighbour.
    const qint64 fourSeconds = qint64(chart.scale() * 4.5e9);
    chart.setHorizontalValue(fourSeconds);
    QCOMPARE(scrolled.size(), 1);
    QCOMPARE(scrolled.last().at(0).toInt(), 4);

    // The list scrolls back to event 2, before what the chart painted: the chart follows
    // without reporting its scroll back.
    view->nodeStates[node->fileName].chartFirst = 4;
    // Nothing is painted in this test, so the range of painted events that the chart consults is
    // set by hand.
    view->nodeStates[node->fileName].chartLast = 5;
    chart.on_eventListScrolled(2);
    // Event 2 is at 2 s, and its time, rounded down to a whole pixel, becomes the left edge.
    QCOMPARE(chart.horizontalValue(), qint64(std::floor(chart.scale() * 2e9)));
    QCOMPARE(scrolled.size(), 1);

    // With synchronisation off neither direction works: the chart's own scroll is not reported,
    // and the list's scroll to event 1 does not move it.
    chart.setScrollSynchronized(false);
    chart.setHorizontalValue(fourSeconds);
    QCOMPARE(scrolled.size(), 1);
    chart.on_eventListScrolled(1);
    QCOMPARE(chart.horizontalValue(), fourSeconds);
}

// A chart at its start that shows a few of the node's events follows the list forward; a
// chart that shows the node to its end stays where it is.
void EventChartTests::chartFollowsTheListForward()
{
    Node* node = fixture.load(turns(1, seconds(11)));
    EventChart& chart = chartOf({node});
    chart.show();
    QApplication::processEvents();
    QImage image(chart.viewport()->size(), QImage::Format_RGB32);
    // The painter lives just for one call, since an image can have one active painter at a time
    // and the next call needs to open another.
    const auto paint = [&] {
        QPainter painter(&image);
        chart.paintChart(painter, image.rect());
    };
    // Zooms out until the chart spans at least 3 s, which is several of the events but not the
    // whole 10 s. The second condition ends the loop if the fitted scale comes first.
    while (chart.viewport()->width() / chart.scale() < 3e9 && chart.zoomOut()) {
    }
    paint();
    QCOMPARE(chart.horizontalValue(), qint64(0));
    // Painting recorded the last event it showed, and the node goes on after it. This is the
    // condition under which the chart follows the list forward.
    QVERIFY(view->nodeStates[node->fileName].chartLast < node->eventCount() - 1);
    chart.on_eventListScrolled(3);
    QCOMPARE(chart.horizontalValue(), qint64(std::floor(chart.scale() * 3e9)));

    while (chart.zoomOut()) {
    }
    // The chart has to be back at its start and painted again before the next list scroll, because
    // the decision depends on the range recorded by the last painting.
    chart.setHorizontalValue(0);
    paint();
    QCOMPARE(view->nodeStates[node->fileName].chartLast, node->eventCount() - 1);
    chart.on_eventListScrolled(7);
    QCOMPARE(chart.horizontalValue(), qint64(0));
}

// Supplies a main with a QApplication, which the widgets need. The moc file is included because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(EventChartTests)
#include "EventChartTests.moc"
