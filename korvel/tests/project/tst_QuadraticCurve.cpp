#include "project/scenes/QuadraticCurve.h"

#include <QPainterPath>
#include <QtTest>

// A quadratic curve measured by a table of chords, against the painter path's
// own measures of the same curve.
class TestQuadraticCurve : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithThePainterPath_data();
    void agreesWithThePainterPath();
    void distancesOutsideTheCurveStopAtItsEnds();
    void curveOfOnePointHasNoLength();
};

void TestQuadraticCurve::agreesWithThePainterPath_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("control");
    QTest::addColumn<QPointF>("end");
    QTest::newRow("straight") << QPointF(0, 0) << QPointF(50, 0) << QPointF(100, 0);
    QTest::newRow("straight, backwards and down") << QPointF(300, 20) << QPointF(150, 120) << QPointF(0, 220);
    QTest::newRow("gently bent") << QPointF(0, 0) << QPointF(200, 40) << QPointF(400, 0);
    QTest::newRow("sharply bent") << QPointF(0, 0) << QPointF(50, 300) << QPointF(100, 0);
    QTest::newRow("control on the start") << QPointF(10, 10) << QPointF(10, 10) << QPointF(200, 90);
}

void TestQuadraticCurve::agreesWithThePainterPath()
{
    QFETCH(QPointF, start);
    QFETCH(QPointF, control);
    QFETCH(QPointF, end);
    QPainterPath path(start);
    path.quadTo(control, end);
    const QuadraticCurve curve(start, control, end);
    QVERIFY(qAbs(curve.length() - path.length()) < path.length() * 1e-3);
    for (int i = 0; i <= 10; ++i) {
        const qreal t = i / 10.0;
        QVERIFY(QLineF(curve.pointAt(t), path.pointAtPercent(t)).length() < 1e-6);
        // A direction is compared away from a control point on an end, where the
        // path has none to give.
        if (t > 0)
            QVERIFY2(qAbs(curve.angleAt(t) - path.angleAtPercent(t)) < 1e-3,
                     qPrintable(QString("%1: %2 %3").arg(t).arg(curve.angleAt(t)).arg(path.angleAtPercent(t))));
        // The point at a distance lies that far along the curve, measured finely,
        // to a thousandth of its length: a small part of a pixel for a label.
        const qreal distance = curve.length() * t;
        qreal along = 0;
        const qreal reached = curve.percentAtLength(distance);
        for (int k = 0; k < 10000; ++k)
            along += QLineF(curve.pointAt(reached * k / 10000), curve.pointAt(reached * (k + 1) / 10000)).length();
        QVERIFY2(qAbs(along - distance) < curve.length() * 1e-3, qPrintable(QString("%1: %2 %3").arg(t).arg(along).arg(distance)));
    }
}

void TestQuadraticCurve::distancesOutsideTheCurveStopAtItsEnds()
{
    const QuadraticCurve curve({0, 0}, {50, 50}, {100, 0});
    QCOMPARE(curve.percentAtLength(-5), 0.0);
    QCOMPARE(curve.percentAtLength(qQNaN()), 0.0);
    QCOMPARE(curve.percentAtLength(curve.length() + 1), 1.0);
}

void TestQuadraticCurve::curveOfOnePointHasNoLength()
{
    const QuadraticCurve curve({7, 7}, {7, 7}, {7, 7});
    QCOMPARE(curve.length(), 0.0);
    QCOMPARE(curve.percentAtLength(3), 0.0);
    QCOMPARE(curve.pointAt(0.5), QPointF(7, 7));
}

QTEST_MAIN(TestQuadraticCurve)
#include "tst_QuadraticCurve.moc"
