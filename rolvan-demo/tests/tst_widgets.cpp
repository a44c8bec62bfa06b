#include "paramchart.h"
#include "startup.h"
#include "wheelslider.h"

#include <QImage>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

class WidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void chartKeepsTheNewestPointsUpToItsCapacity();
    void chartTraceRunsFromNewestOnTheLeftToOldestOnTheRight();
    void chartDrawsNoTraceWithoutTimeSpan_data();
    void chartDrawsNoTraceWithoutTimeSpan();
    void chartStaysFiniteForAnyPeerValues();
    void chartPaintsFrameMiddleLineAndTrace();
    void sliderStartsCentredWithItsSteps();
    void sliderDoubleClickRecentres();
    void modelFolderFromArguments_data();
    void modelFolderFromArguments();
    void opensMaximizedFromThreeQuartersOfTheDesktop_data();
    void opensMaximizedFromThreeQuartersOfTheDesktop();
};

void WidgetsTest::chartKeepsTheNewestPointsUpToItsCapacity()
{
    ParamChart chart(1000, 25, -25);
    for (int i = 1; i <= 1001; ++i)
        chart.addValue(i, float(i));
    QCOMPARE(chart.points().size(), 1000);
    QCOMPARE(chart.points().first(), ParamChart::Point(2, 2.0f));
    QCOMPARE(chart.points().last(), ParamChart::Point(1001, 1001.0f));
}

void WidgetsTest::chartTraceRunsFromNewestOnTheLeftToOldestOnTheRight()
{
    ParamChart chart(1000, 25, -25);
    chart.addValue(0, 25);
    chart.addValue(1000, -25);
    QCOMPARE(chart.traceLines(200, 100), QVector<QLineF>{QLineF(200, 0, 0, 100)});
    chart.addValue(1500, 0);
    const QVector<QLineF> lines = chart.traceLines(200, 100);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QLineF(200, 0, 66, 100)); // 200 - 1000 * 0.1333 truncated
    QCOMPARE(lines[1], QLineF(66, 100, 0, 50));
}

void WidgetsTest::chartDrawsNoTraceWithoutTimeSpan_data()
{
    QTest::addColumn<QVector<int>>("times");
    QTest::newRow("no point") << QVector<int>{};
    QTest::newRow("one point") << QVector<int>{5};
    QTest::newRow("same time") << QVector<int>{5, 7, 5};
}

void WidgetsTest::chartDrawsNoTraceWithoutTimeSpan()
{
    QFETCH(QVector<int>, times);
    ParamChart chart(1000, 25, -25);
    for (int time : times)
        chart.addValue(time, 1);
    QVERIFY(chart.traceLines(180, 180).isEmpty());
}

void WidgetsTest::chartStaysFiniteForAnyPeerValues()
{
    ParamChart chart(1000, 25, -25);
    chart.resize(180, 180);
    const int extremes[] = {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0,
                            std::numeric_limits<int>::min() + 1};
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

void WidgetsTest::chartPaintsFrameMiddleLineAndTrace()
{
    ParamChart chart(1000, 25, -25);
    chart.resize(200, 100);
    chart.addValue(0, 10);
    chart.addValue(1000, 10);
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    chart.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRgb darkGreen = QColor(Qt::darkGreen).rgb();
    QCOMPARE(image.pixel(100, 0), darkGreen);   // frame
    QCOMPARE(image.pixel(0, 60), darkGreen);    // frame
    QCOMPARE(image.pixel(120, 50), darkGreen);  // middle line
    QCOMPARE(image.pixel(100, 30), QColor(Qt::green).rgb()); // 10 lies at (10 - 25) * -2 = 30
}

void WidgetsTest::sliderStartsCentredWithItsSteps()
{
    WheelSlider slider(Qt::Vertical);
    QCOMPARE(slider.minimum(), 0);
    QCOMPARE(slider.maximum(), 50);
    QCOMPARE(slider.value(), 25);
    QTest::keyClick(&slider, Qt::Key_PageUp);
    QCOMPARE(slider.value(), 35);
    QTest::keyClick(&slider, Qt::Key_Down);
    QCOMPARE(slider.value(), 34);
    QTest::keyClick(&slider, Qt::Key_PageDown);
    QCOMPARE(slider.value(), 24);
    QTest::keyClick(&slider, Qt::Key_Up);
    QCOMPARE(slider.value(), 25);
}

void WidgetsTest::sliderDoubleClickRecentres()
{
    WheelSlider slider(Qt::Vertical);
    QSignalSpy changes(&slider, &QSlider::valueChanged);
    slider.setValue(40);
    auto doubleClick = [&slider] {
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&slider, &event);
    };
    doubleClick();
    QCOMPARE(slider.value(), 25);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.last().at(0).toInt(), 25);
    doubleClick();
    QCOMPARE(changes.size(), 2);
}

void WidgetsTest::modelFolderFromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder");
    QTest::newRow("no argument") << QStringList{"RolvanDemo"} << "";
    QTest::newRow("folder") << QStringList{"RolvanDemo", "--model-dir=models"} << "models";
    QTest::newRow("two arguments") << QStringList{"RolvanDemo", "--model-dir=models", "x"} << "";
    QTest::newRow("second = ends the folder") << QStringList{"RolvanDemo", "--model-dir=a=b"} << "a";
    QTest::newRow("doubled = counts as one") << QStringList{"RolvanDemo", "--model-dir==models"} << "models";
    QTest::newRow("capitals") << QStringList{"RolvanDemo", "--MODEL-DIR=models"} << "";
    QTest::newRow("bare folder") << QStringList{"RolvanDemo", "models"} << "";
    QTest::newRow("option alone") << QStringList{"RolvanDemo", "--model-dir"} << "";
    QTest::newRow("option with empty folder") << QStringList{"RolvanDemo", "--model-dir="} << "";
    QTest::newRow("folder outside Latin-1")
        << QStringList{"RolvanDemo", QString::fromUtf8("--model-dir=/tmp/mod\u00e8les-\u65e5\u672c")}
        << QString::fromUtf8("/tmp/mod\u00e8les-\u65e5\u672c");
}

void WidgetsTest::modelFolderFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
    QCOMPARE(::modelFolderFromArguments(arguments), folder);
}

void WidgetsTest::opensMaximizedFromThreeQuartersOfTheDesktop_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("maximized");
    QTest::newRow("exactly 75 %") << QSize(750, 1000) << true;
    QTest::newRow("74.9 %") << QSize(749, 1000) << false;
    QTest::newRow("small") << QSize(700, 700) << false;
    QTest::newRow("larger than the desktop") << QSize(1200, 1100) << true;
}

void WidgetsTest::opensMaximizedFromThreeQuartersOfTheDesktop()
{
    QFETCH(QSize, window);
    QFETCH(bool, maximized);
    QCOMPARE(opensMaximized(window, QSize(1000, 1000)), maximized);
}

QTEST_MAIN(WidgetsTest)
#include "tst_widgets.moc"
