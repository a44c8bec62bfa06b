/*
 * Checks the chart widget in two ways: by the points and trace lines it returns, and by what it
 * paints into an image or a shown window. The charts hold 1000 points and span the values 25 at
 * the top to -25 at the bottom. Trace coordinates are worked out for a given width and height, so
 * those tests need no visible window; only the paint-counting test shows one and depends on the
 * event loop.
 */
#include "widgets/paramchart.h"

#include <QImage>
#include <QtTest>
#include <cmath>
#include <limits>

class ParamChartTest : public QObject {
    Q_OBJECT
private slots:
    void chartKeepsTheNewestPointsUpToItsCapacity();
    void chartTraceRunsFromNewestOnTheLeftToOldestOnTheRight();
    void chartDrawsNoTraceWithoutTimeSpan_data();
    void chartDrawsNoTraceWithoutTimeSpan();
    void chartStaysFiniteForAnyPeerValues();
    void chartPaintsFrameMiddleLineAndTrace();
    void chartDrawsManyValuesInOnePaint();
};

// Adding 1001 points to a chart for 1000 pushes out the oldest, so the first one left is point 2.
void ParamChartTest::chartKeepsTheNewestPointsUpToItsCapacity()
{
    ParamChart chart(1000, 25, -25);
    for (int i = 1; i <= 1001; ++i)
        chart.addValue(i, float(i));
    QCOMPARE(chart.points().size(), 1000);
    QCOMPARE(chart.points().first(), ParamChart::Point(2, 2.0f));
    QCOMPARE(chart.points().last(), ParamChart::Point(1001, 1001.0f));
}

void ParamChartTest::chartTraceRunsFromNewestOnTheLeftToOldestOnTheRight()
{
    ParamChart chart(1000, 25, -25);
    chart.addValue(0, 25);
    chart.addValue(1000, -25);
    QCOMPARE(chart.traceLines(200, 100), QVector<QLineF>{QLineF(200, 0, 0, 100)});
    chart.addValue(1500, 0);
    // The span has grown from 1000 to 1500, so the point at 1000 moves from the left edge to x 66,
    // and the new one takes x 0. Its value 0 lies halfway, at y 50.
    const QVector<QLineF> lines = chart.traceLines(200, 100);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QLineF(200, 0, 66, 100)); // 200 - 1000 * 0.1333 truncated
    QCOMPARE(lines[1], QLineF(66, 100, 0, 50));
}

void ParamChartTest::chartDrawsNoTraceWithoutTimeSpan_data()
{
    QTest::addColumn<QVector<int>>("times");
    QTest::newRow("no point") << QVector<int>{};
    QTest::newRow("one point") << QVector<int>{5};
    // The first and last times are equal although 7 lies between them. The span is 0, and scaling
    // by it would divide by zero.
    QTest::newRow("same time") << QVector<int>{5, 7, 5};
}

void ParamChartTest::chartDrawsNoTraceWithoutTimeSpan()
{
    QFETCH(QVector<int>, times);
    ParamChart chart(1000, 25, -25);
    for (int time : times)
        chart.addValue(time, 1);
    QVERIFY(chart.traceLines(180, 180).isEmpty());
}

void ParamChartTest::chartStaysFiniteForAnyPeerValues()
{
    ParamChart chart(1000, 25, -25);
    chart.resize(180, 180);
    // The times run backwards and lie so far apart that the difference of the first and last does
    // not fit an int.
    const int extremes[] = {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0,
                            std::numeric_limits<int>::min() + 1};
    // Odd times get the large positive value, the others the large negative one. Unlimited,
    // 8388607 would lie about 30 million pixels above a chart 180 high, far beyond the bound
    // checked below.
    for (int time : extremes)
        chart.addValue(time, time % 2 ? 8388607.0f : -8388608.0f);
    for (const QLineF &line : chart.traceLines(180, 180)) {
        for (qreal c : {line.x1(), line.y1(), line.x2(), line.y2()}) {
            QVERIFY(std::isfinite(c));
            QVERIFY(std::abs(c) <= 1 << 20);
        }
    }
    QImage image(180, 180, QImage::Format_RGB32);
    chart.render(&image);
}

void ParamChartTest::chartPaintsFrameMiddleLineAndTrace()
{
    ParamChart chart(1000, 25, -25);
    chart.resize(200, 100);
    chart.addValue(0, 10);
    chart.addValue(1000, 10);
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    // Leaving out DrawWindowBackground keeps the black fill, so the pixels checked come from the
    // chart's own painting.
    chart.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRgb darkGreen = QColor(Qt::darkGreen).rgb();
    QCOMPARE(image.pixel(100, 0), darkGreen);   // frame
    // Row 60 avoids the middle line at 50 and the trace at 30, so only the frame can colour this
    // pixel.
    QCOMPARE(image.pixel(0, 60), darkGreen);    // frame
    QCOMPARE(image.pixel(120, 50), darkGreen);  // middle line
    QCOMPARE(image.pixel(100, 30), QColor(Qt::green).rgb()); // 10 lies at (10 - 25) * -2 = 30
}

// Values that arrive together are drawn together, when the event loop next paints.
void ParamChartTest::chartDrawsManyValuesInOnePaint()
{
    // Counts the paint events and passes them on, so the chart still draws as usual.
    class CountingChart : public ParamChart {
    public:
        using ParamChart::ParamChart;
        int paints = 0;

    protected:
        void paintEvent(QPaintEvent *event) override
        {
            ++paints;
            ParamChart::paintEvent(event);
        }
    };
    CountingChart chart(1000, 25, -25);
    chart.resize(180, 180);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QTRY_VERIFY(chart.paints > 0);
    // Taken after the window's first paint, so that one is not counted with the new values.
    const int before = chart.paints;
    for (int i = 0; i < 500; ++i)
        chart.addValue(i, float(i % 50 - 25));
    // No event has been processed since, so a higher count would mean that addValue() paints at
    // once.
    QCOMPARE(chart.paints, before);
    QTRY_COMPARE(chart.paints, before + 1);
    // Leaves time for a late second paint, which the check just before would have missed.
    QTest::qWait(50);
    QCOMPARE(chart.paints, before + 1);
}

// Widgets need a full QApplication, unlike the loader's test.
QTEST_MAIN(ParamChartTest)
#include "tst_paramchart.moc"
