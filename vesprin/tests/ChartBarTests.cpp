// The bars the event chart paints, recorded as painted, against the runs of traces whose
// runs are known: each task row shows its task's runs within one pixel, at every zoom
// (linear and logarithmic) and every density of events, whether the chart draws the
// events one by one or from their summary.
#include "ViewTestSupport.h"
#include "chartstage/BarTruth.h"
#include "widgets/chart/ChartFrame.h"
#include "resources/VesprinResources.h"
#include "tracegen/TaskRunTrace.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {

constexpr qint64 microsecond = 1000;
constexpr qint64 millisecond = 1000 * microsecond;

} // namespace

Q_DECLARE_METATYPE(TaskRunTrace::Options)

class ChartBarTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void busyStartBeforeIdleTail_data();
    void busyStartBeforeIdleTail();
    void randomTracesAtRandomFrames_data();
    void randomTracesAtRandomFrames();
    void wrongBarsAreCounted();

private:
    BarTruth& chartOf(const TaskRunTrace::Options& options, int width);

    NodeFixture fixture;
    std::unique_ptr<ChartFixture> view;
    std::vector<TaskRunTrace::Run> runs;
    std::unique_ptr<BarTruth> truth;
};

void ChartBarTests::initTestCase()
{
    initVesprinResources();
}

void ChartBarTests::init()
{
    view.reset(new ChartFixture);
}

void ChartBarTests::cleanup()
{
    truth.reset();
    view.reset();
}

// A chart as wide as asked and high enough for every task row.
BarTruth& ChartBarTests::chartOf(const TaskRunTrace::Options& options, int width)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!TaskRunTrace::write(buffer, options, runs))
        qFatal("cannot write a trace of known runs");
    Node* node = fixture.load(buffer.data());
    EventChart& chart = view->chartOf({node}, true, QSize(width, (options.taskCount + 6) * ChartFrame::rowHeight + 40));
    chart.show();
    QApplication::processEvents();
    truth.reset(new BarTruth(chart, view->viewNode(0), runs));
    return *truth;
}

// Two tasks take turns in runs of 400 us among events 20 ns apart, then the node idles
// with an event every 100 ms; the window shows 1.6 ms of the busy start, more events
// per pixel column than the chart draws one by one, and far finer than the node's
// average density.
void ChartBarTests::busyStartBeforeIdleTail_data()
{
    QTest::addColumn<qint64>("busyEvents");
    QTest::addColumn<qint64>("window");
    QTest::newRow("200,000 busy events, 1.6 ms") << qint64(200000) << 1600 * microsecond;
    QTest::newRow("100,000 busy events, 1.6 ms") << qint64(100000) << 1600 * microsecond;
    QTest::newRow("400,000 busy events, 3 ms") << qint64(400000) << 3000 * microsecond;
}

void ChartBarTests::busyStartBeforeIdleTail()
{
    QFETCH(qint64, busyEvents);
    QFETCH(qint64, window);
    TaskRunTrace::Options options;
    options.taskCount = 2;
    options.stretches = {{busyEvents, 20, 20, 400 * microsecond}, {2000, 100 * millisecond, 100 * millisecond, 0}};
    BarTruth& bars = chartOf(options, 1200);
    EventChart& chart = *view->chart;
    while (chart.zoomOut()) {
    }
    const int width = chart.viewport()->width() - chart.headerOffset();
    while (width / chart.scale() > window && chart.zoomIn()) {
    }
    chart.setHorizontalValue(qint64(double(busyEvents / 2 * 20) * chart.scale()) - width / 2);
    const BarTruth::Count count = bars.paintAndCount();
    QVERIFY(count.expected > width / 2);
    QVERIFY2(count.missing == 0 && count.spurious == 0, qPrintable(bars.describe(count)));
}

void ChartBarTests::randomTracesAtRandomFrames_data()
{
    QTest::addColumn<TaskRunTrace::Options>("options");
    for (const quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        const TaskRunTrace::Options options = TaskRunTrace::random(seed, 40000);
        QTest::newRow(qPrintable(QString("seed %1, %2 stretches, %3 tasks")
                                     .arg(seed)
                                     .arg(options.stretches.size())
                                     .arg(options.taskCount)))
            << options;
    }
}

void ChartBarTests::randomTracesAtRandomFrames()
{
    QFETCH(TaskRunTrace::Options, options);
    BarTruth& bars = chartOf(options, 900);
    QRandomGenerator random(options.seed);
    for (const bool linear : {true, false}) {
        view->chart->setLinearMode(linear);
        for (int frame = 0; frame < 20; ++frame) {
            bars.pickFrame(random);
            const BarTruth::Count count = bars.paintAndCount();
            QVERIFY2(count.missing == 0 && count.spurious == 0, qPrintable(bars.describe(count)));
        }
    }
}

// The check itself: held against runs whose tasks are swapped, or moved by a few
// pixels, the right bars show up as missing and spurious columns.
void ChartBarTests::wrongBarsAreCounted()
{
    TaskRunTrace::Options options;
    options.taskCount = 2;
    options.stretches = {{2000, 50, 50, 5 * microsecond}};
    chartOf(options, 900);
    EventChart& chart = *view->chart;
    while (chart.zoomOut()) {
    }
    const int width = chart.viewport()->width() - chart.headerOffset();
    const qint64 pixel = qint64(std::ceil(1 / chart.scale()));
    const auto countWith = [&](const auto& change) {
        std::vector<TaskRunTrace::Run> changed = runs;
        for (TaskRunTrace::Run& run : changed)
            change(run);
        return BarTruth(chart, view->viewNode(0), changed).paintAndCount();
    };
    const BarTruth::Count right = countWith([](TaskRunTrace::Run&) {});
    QVERIFY(right.expected > width);
    QCOMPARE(right.missing + right.spurious, qint64(0));
    const BarTruth::Count swapped = countWith([](TaskRunTrace::Run& run) { run.task = 3 - run.task; });
    QVERIFY(swapped.missing > width / 4);
    QVERIFY(swapped.spurious > width / 4);
    const BarTruth::Count moved = countWith([pixel](TaskRunTrace::Run& run) {
        run.start += 3 * pixel;
        run.end += 3 * pixel;
    });
    QVERIFY(moved.missing > 0);
    QVERIFY(moved.spurious > 0);
}

QTEST_MAIN(ChartBarTests)
#include "ChartBarTests.moc"
