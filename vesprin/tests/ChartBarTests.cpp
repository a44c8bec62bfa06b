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
    QTest::newRow("50,000 busy events, 0.8 ms") << qint64(50000) << 800 * microsecond;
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
    QCOMPARE(count.missing, qint64(0));
    QCOMPARE(count.spurious, qint64(0));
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
            QVERIFY2(count.missing == 0 && count.spurious == 0,
                     qPrintable(QString("%1: %2 of %3 columns missing, %4 spurious")
                                    .arg(bars.frameText())
                                    .arg(count.missing)
                                    .arg(count.expected)
                                    .arg(count.spurious)));
        }
    }
}

QTEST_MAIN(ChartBarTests)
#include "ChartBarTests.moc"
