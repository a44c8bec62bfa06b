/*
 * Draws polylines with HairlineRaster into small images and judges them by the alpha of their
 * pixels. The images start transparent and the ink is opaque, so alpha tells how far a line covers
 * a pixel, from 0 for not at all to 255 for wholly. The tests go from single lines and joints,
 * through lines that leave the image or have unusable coordinates, to a comparison with QPainter.
 * Pixel x reaches from x to x + 1, so its centre lies at x + 0.5; the coordinates in the tests are
 * chosen by that.
 */
#include "project/scenes/HairlineRaster.h"

#include <QPainter>
#include <QtTest>

#include <cmath>
#include <limits>

// One-pixel lines written straight into an image's memory.
class TestHairlineRaster : public QObject
{
    Q_OBJECT

private slots:
    void lineGivesEachStepItsWholeColour_data();
    void lineGivesEachStepItsWholeColour();
    void lineBetweenRowsIsSharedByBoth();
    void joinedLinesLeaveNoSeam();
    void plainLinesTakeTheNearestPixel();
    void nothingIsWrittenOutsideTheImage_data();
    void nothingIsWrittenOutsideTheImage();
    void looksLikeThePaintersHairline();
};

namespace {

const QColor ink(56, 81, 106);

QImage blank(int width, int height)
{
    // A format of four bytes per pixel, which the offset in nothingIsWrittenOutsideTheImage()
    // relies on.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void draw(QImage *image, std::initializer_list<QPointF> points, bool antialiased = true)
{
    HairlineRaster raster(image, ink, antialiased);
    const QVector<QPointF> line(points);
    raster.drawPolyline(line.constData(), line.size());
}

int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

// The coverage of each pixel along the longer axis, summed across the line.
QVector<int> coverageAlong(const QImage &image, bool steep)
{
    // One sum per row for a steep line and one per column otherwise, all starting at 0. An
    // antialiased line spreads each step over neighbouring pixels; adding them up gives the step's
    // whole share wherever the line runs between them.
    QVector<int> sums(steep ? image.height() : image.width());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            sums[steep ? y : x] += alphaAt(image, x, y);
    }
    return sums;
}

} // namespace

// A line through pixel centres gives every step between its ends the whole
// colour, shared between the two pixels nearest to it; its ends half of it.
void TestHairlineRaster::lineGivesEachStepItsWholeColour_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("steep");
    // Each line runs from 2.5 to 17.5 along its longer axis, in either direction, so the same
    // steps are expected in every row. For the diagonal both axes are equally long and either sum
    // would do.
    QTest::newRow("horizontal") << QPointF(2.5, 5.5) << QPointF(17.5, 5.5) << false;
    QTest::newRow("backwards") << QPointF(17.5, 5.5) << QPointF(2.5, 5.5) << false;
    QTest::newRow("vertical") << QPointF(5.5, 2.5) << QPointF(5.5, 17.5) << true;
    QTest::newRow("shallow slope") << QPointF(2.5, 3.5) << QPointF(17.5, 9.5) << false;
    QTest::newRow("steep slope, upwards") << QPointF(9.5, 17.5) << QPointF(3.5, 2.5) << true;
    QTest::newRow("diagonal") << QPointF(2.5, 2.5) << QPointF(17.5, 17.5) << true;
}

void TestHairlineRaster::lineGivesEachStepItsWholeColour()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(bool, steep);
    QImage image = blank(20, 20);
    draw(&image, {from, to});
    const QVector<int> sums = coverageAlong(image, steep);
    for (int step = 0; step < sums.size(); ++step) {
        // A line from 2.5 covers just the half of step 2 from 2.5 to 3, hence 127 of 255; the same
        // goes for step 17. Steps 3 to 16 are whole and the rest stay blank. The tolerance of 3
        // leaves room for rounding when a step is split between two pixels.
        const int expected = step == 2 || step == 17 ? 127 : step > 2 && step < 17 ? 255 : 0;
        QVERIFY2(qAbs(sums.at(step) - expected) <= 3, qPrintable(QString("step %1: %2").arg(step).arg(sums.at(step))));
    }
    // Where it covers a pixel wholly, the pixel is the colour itself.
    if (from.y() == to.y())
        QCOMPARE(QColor(image.pixel(10, 5)), ink);
}

void TestHairlineRaster::lineBetweenRowsIsSharedByBoth()
{
    QImage image = blank(20, 20);
    // 6.0 is the border of rows 5 and 6, equally far from their centres at 5.5 and 6.5, so each
    // gets half.
    draw(&image, {{2.5, 6.0}, {17.5, 6.0}});
    QVERIFY(qAbs(alphaAt(image, 10, 5) - 127) <= 2);
    QVERIFY(qAbs(alphaAt(image, 10, 6) - 127) <= 2);
    QCOMPARE(alphaAt(image, 10, 4), 0);
    QCOMPARE(alphaAt(image, 10, 7), 0);
}

// Where two lines of a polyline meet, the step is drawn once and whole: no
// lighter dot, no darker one.
void TestHairlineRaster::joinedLinesLeaveNoSeam()
{
    QImage image = blank(30, 20);
    // The joint at 10.3 lies off the pixel centre and the one at 20.5 on it, so both cases are
    // covered. The loop leaves out the half-covered ends at 2 and 27.
    draw(&image, {{2.5, 5.5}, {10.3, 5.5}, {20.5, 5.5}, {27.5, 5.5}});
    for (int x = 3; x <= 26; ++x)
        QVERIFY2(alphaAt(image, x, 5) >= 253, qPrintable(QString("x %1: %2").arg(x).arg(alphaAt(image, x, 5))));
}

void TestHairlineRaster::plainLinesTakeTheNearestPixel()
{
    QImage image = blank(20, 20);
    // 5.4 lies in row 5, a little above its centre. With antialiasing row 4 would get a share;
    // without it row 5 takes everything.
    draw(&image, {{2.5, 5.4}, {17.5, 5.4}}, false);
    for (int x = 3; x <= 16; ++x) {
        QCOMPARE(QColor(image.pixel(x, 5)), ink);
        QCOMPARE(alphaAt(image, x, 4) + alphaAt(image, x, 6), 0);
    }
}

// Lines that leave the image, lie far beyond it or are not numbers at all write
// nothing outside it (the sanitizer build checks every write).
void TestHairlineRaster::nothingIsWrittenOutsideTheImage_data()
{
    // Far beyond the range of int, so such a coordinate cannot be turned into a pixel index before
    // the line is cut to the image.
    const double huge = 1e12;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinite = std::numeric_limits<double>::infinity();
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("inkInside");
    QTest::newRow("across the whole image") << QPointF(-50, -30) << QPointF(70, 50) << true;
    QTest::newRow("steep across it") << QPointF(3, -40) << QPointF(12, 60) << true;
    // On the edge itself the line is shared between row -1 and row 0, so half of it still falls
    // inside.
    QTest::newRow("along the top edge") << QPointF(-5, 0) << QPointF(25, 0) << true;
    QTest::newRow("along the right edge") << QPointF(20, -5) << QPointF(20, 25) << true;
    QTest::newRow("above it") << QPointF(-5, -3) << QPointF(25, -3) << false;
    QTest::newRow("beside it") << QPointF(-3, 5) << QPointF(-3, 15) << false;
    // The line's bounding box overlaps the image, but the line does not: at x = 20 it is at y =
    // -5, and it reaches y = 0 at x = 25.
    QTest::newRow("passing a corner") << QPointF(15, -10) << QPointF(30, 5) << false;
    QTest::newRow("from far beyond it to far beyond it") << QPointF(10 - huge, 10 - huge / 2) << QPointF(10 + huge, 10 + huge / 2) << true;
    QTest::newRow("far away") << QPointF(huge, huge) << QPointF(huge + 5, huge) << false;
    QTest::newRow("not a number") << QPointF(nan, 5) << QPointF(10, 5) << false;
    QTest::newRow("infinite") << QPointF(5, 5) << QPointF(infinite, 5) << false;
    QTest::newRow("a single point") << QPointF(5.5, 5.5) << QPointF(5.5, 5.5) << false;
}

void TestHairlineRaster::nothingIsWrittenOutsideTheImage()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(bool, inkInside);
    // The image lies in the middle of a larger one whose border must stay blank.
    QImage whole = blank(40, 40);
    // A view into the memory of the larger image, not a copy: it starts 10 rows down and 10 pixels
    // in and keeps the larger image's bytes per line. Overrunning a row thus lands in the border,
    // where the test can see it. The larger image has to outlive the view.
    QImage inside(whole.bits() + 10 * whole.bytesPerLine() + 10 * 4, 20, 20, whole.bytesPerLine(),
                  QImage::Format_ARGB32_Premultiplied);
    for (bool antialiased : {true, false})
        draw(&inside, {from, to}, antialiased);
    // Counts inked pixels and hides the colour of the same name. Both drawings, with and without
    // antialiasing, are in the image by now, so one of them leaving ink is enough.
    int ink = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool within = x >= 10 && x < 30 && y >= 10 && y < 30;
            if (!within)
                QVERIFY2(alphaAt(whole, x, y) == 0, qPrintable(QString("outside at %1, %2").arg(x).arg(y)));
            else
                ink += alphaAt(whole, x, y) > 0;
        }
    }
    QCOMPARE(ink > 0, inkInside);
}

// Over many lines of all directions, the picture differs little from the
// painter's own antialiased hairlines.
void TestHairlineRaster::looksLikeThePaintersHairline()
{
    QImage ours = blank(200, 200);
    QImage painters = blank(200, 200);
    QPainter painter(&painters);
    painter.setRenderHint(QPainter::Antialiasing);
    // Width 0 makes a cosmetic pen, one pixel wide under any transformation.
    painter.setPen(QPen(ink, 0));
    HairlineRaster raster(&ours, ink, true);
    // 36 lines, 10 degrees apart, make a full circle; the offset of 0.1 keeps them off the exact
    // axes and diagonals. They start 20 pixels from the centre, where neighbours are about 3.5
    // pixels apart, so they do not run into each other, and end at 90, inside the image.
    for (int i = 0; i < 36; ++i) {
        const double angle = i * M_PI / 18 + 0.1;
        const QPointF centre(100.3, 99.6);
        const QPointF points[] = {centre + 20 * QPointF(std::cos(angle), std::sin(angle)),
                                  centre + 90 * QPointF(std::cos(angle), std::sin(angle))};
        raster.drawPolyline(points, 2);
        painter.drawLine(points[0], points[1]);
    }
    painter.end();
    qint64 oursInk = 0;
    qint64 paintersInk = 0;
    qint64 difference = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            oursInk += alphaAt(ours, x, y);
            paintersInk += alphaAt(painters, x, y);
            difference += qAbs(alphaAt(ours, x, y) - alphaAt(painters, x, y));
        }
    }
    // The totals may differ by less than a twentieth, but they say nothing about where the ink
    // lies. The sum of differences per pixel does: lines in quite other places would bring it to
    // both totals together, far above the half allowed below.
    QVERIFY2(qAbs(oursInk - paintersInk) < paintersInk / 20, qPrintable(QString("%1 %2").arg(oursInk).arg(paintersInk)));
    QVERIFY2(difference < paintersInk / 2, qPrintable(QString("%1 of %2").arg(difference).arg(paintersInk)));
}

QTEST_MAIN(TestHairlineRaster)
#include "tst_HairlineRaster.moc"
