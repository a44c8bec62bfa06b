/*
 * Checks the geometry and the painting of the diagram items without a real diagram. The tests
 * place nodes and links in a RecordingScene and compare the points, paths and shapes that the
 * links compute with values worked out by hand. Painting is judged by rendering a part of the
 * scene into a transparent image and counting the painted pixels, so the nodes are hidden wherever
 * only a link's ink may count. The drag test alone uses a view, because it needs mouse events. The
 * expected numbers rest on nodes whose outline is a circle of radius 10 around their position.
 */
#include "DiagramTestSupport.h"
#include "project/scenes/FakeLink.h"

#include <QImage>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

// The node, link and rubber-band items that both diagrams share.
class TestDiagramItems : public QObject
{
    Q_OBJECT

private slots:
    void types();
    void curveOffsets_data();
    void curveOffsets();
    void labelPathRunsLeftToRight_data();
    void labelPathRunsLeftToRight();
    void labelText_data();
    void labelText();
    void shapeIsABandAlongTheCurve();
    void arrowHead();
    void hiddenLinkPaintsNothing();
    void arrowHeadsAndSelection();
    void labelFollowsZoomAndHeldNode();
    void coincidingNodes();
    void linksFollowADraggedNode();
    void fakeLink();

private:
    // The link painted alone into an image of the scene's area at the scale.
    static QImage render(RecordingScene &scene, const QRectF &area, qreal scale = 1.0);
};

// Paints whatever is visible in the area, nodes included, so a test that counts pixels has to hide
// the nodes first. The image takes the proportions of the area: 100 by 20 units at scale 4 give
// 400 by 80 pixels.
QImage TestDiagramItems::render(RecordingScene &scene, const QRectF &area, qreal scale)
{
    QImage image((area.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill they would be counted as ink.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(), image.size()), area);
    return image;
}

void TestDiagramItems::types()
{
    RecordingScene scene;
    RoundNode *a = scene.addNode({0, 0});
    RoundNode *b = scene.addNode({100, 0});
    DiagramLink *link = scene.addLink(a, b);
    // The numbers are spelled out so that a changed type value shows up here.
    // QGraphicsItem::UserType is 65536, so a node is one above it, a link three above it, and the
    // rubber band has the bare value.
    QCOMPARE(a->type(), 65537);
    QCOMPARE(link->type(), 65539);
    QCOMPARE(scene.fakeLink()->type(), int(QGraphicsItem::UserType));
    // Nodes lie above links, so a link does not cover the nodes it joins.
    QVERIFY(a->zValue() > link->zValue());
    QVERIFY(a->flags() & QGraphicsItem::ItemIsMovable);
    QVERIFY(!(link->flags() & QGraphicsItem::ItemIsMovable));
    QVERIFY(link->flags() & QGraphicsItem::ItemIsSelectable);
    // Without ends a link has no extent.
    DiagramLink loose;
    QCOMPARE(loose.boundingRect(), QRectF());
}

void TestDiagramItems::curveOffsets_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QPointF>("control");
    QTest::addColumn<QPointF>("sourcePoint");
    // Between (0, 0) and (100, 0) the normal (dy, -dx) points up (negative y).
    QTest::newRow("straight") << 0 << QPointF(50, 0) << QPointF(10, 0);
    // The offset is the distance of the control point from the midpoint along the normal: 20 gives
    // (50, -20). That point is about 53.85 away from the source, so the outline is met at (50,
    // -20) * 10 / 53.85, about (9.28, -3.71).
    QTest::newRow("bent up") << 20 << QPointF(50, -20) << QPointF(50, -20) * (10 / std::hypot(50.0, 20.0));
    QTest::newRow("bent down") << -20 << QPointF(50, 20) << QPointF(50, 20) * (10 / std::hypot(50.0, 20.0));
}

void TestDiagramItems::curveOffsets()
{
    QFETCH(int, offset);
    QFETCH(QPointF, control);
    QFETCH(QPointF, sourcePoint);
    RecordingScene scene;
    DiagramLink *link = scene.addLink(scene.addNode({0, 0}), scene.addNode({100, 0}));
    link->setCurveOffset(offset);
    // Each row sets the offset first and then has the link work out its points again.
    link->updatePosition();
    QCOMPARE(link->controlPoint(), control);
    // The ends sit on the outlines in the direction of the control point.
    QCOMPARE(link->sourcePoint(), sourcePoint);
    // The curve is symmetrical about x = 50, so the target point mirrors the source point: for the
    // offset 20 it is about (90.72, -3.71).
    QCOMPARE(link->targetPoint(), QPointF(100, 0) + QPointF(-sourcePoint.x(), sourcePoint.y()));
}

void TestDiagramItems::labelPathRunsLeftToRight_data()
{
    QTest::addColumn<QPointF>("target");
    QTest::addColumn<qreal>("distance");
    QTest::newRow("target to the right: from the source, 3 above") << QPointF(100, 0) << 3.0;
    // Here the link runs from right to left. The path has to start at the target instead, or the
    // text along it would stand upside down.
    QTest::newRow("target to the left: from the target, 2 above") << QPointF(-100, 0) << 2.0;
}

void TestDiagramItems::labelPathRunsLeftToRight()
{
    QFETCH(QPointF, target);
    QFETCH(qreal, distance);
    RecordingScene scene;
    DiagramLink *link = scene.addLink(scene.addNode({0, 0}), scene.addNode(target));
    const QPainterPath path = link->labelPath();
    QVERIFY(path.pointAtPercent(0).x() < path.pointAtPercent(1).x());
    QCOMPARE(path.pointAtPercent(0).y(), -distance);
    QCOMPARE(path.pointAtPercent(1).y(), -distance);
    // The left end lies on the outline of the left node. With the target at 100 that is the
    // source's right side, min(10, 110) = 10; with the target at -100 it is the target's right
    // side, min(10, -90) = -90.
    QCOMPARE(qMin(path.pointAtPercent(0).x(), path.pointAtPercent(1).x()), qMin(10.0, target.x() + 10));
}

void TestDiagramItems::labelText_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<uint>("count");
    QTest::addColumn<QString>("shown");
    // A count of 1 adds nothing to the label.
    QTest::newRow("one") << "L1_SendPacket" << 1u << "L1_SendPacket";
    QTest::newRow("three") << "L1_SendPacket" << 3u << "L1_SendPacket // 3";
    // The label must not be taken for a format. If label and count were filled in by chained arg()
    // calls, the count would replace the %1 inside the label and give "x2 // %2".
    QTest::newRow("a marker in the label") << "x%1" << 2u << "x%1 // 2";
    QTest::newRow("empty") << "" << 4u << " // 4";
}

void TestDiagramItems::labelText()
{
    QFETCH(QString, label);
    QFETCH(uint, count);
    QFETCH(QString, shown);
    DiagramLink link;
    link.setLabel(label);
    link.setCount(count);
    QCOMPARE(link.labelText(), shown);
}

void TestDiagramItems::shapeIsABandAlongTheCurve()
{
    RecordingScene scene;
    DiagramLink *link = scene.addLink(scene.addNode({0, 0}), scene.addNode({100, 0}));
    const QPainterPath shape = link->shape();
    // The shape is wider than the drawn line so that a link is easy to hit. It reaches at least
    // 3.5 to either side of the curve and less than 5.
    QVERIFY(shape.contains(QPointF(50, 3.5)));
    QVERIFY(shape.contains(QPointF(50, -3.5)));
    QVERIFY(!shape.contains(QPointF(50, 5)));
    // The extent grows from the label path, not from the curve, by 55.5 on each side. This fixes
    // the exact value, so a change to the margin has to be made here as well.
    QCOMPARE(link->boundingRect(), link->labelPath().boundingRect().adjusted(-55.5, -55.5, 55.5, 55.5));
}

void TestDiagramItems::arrowHead()
{
    // The second point is the tip. The base lies 10 back along the direction and reaches 2 to
    // either side, hence (90, 2) and (90, -2).
    const QPolygonF head = DiagramLink::arrowHead(QPointF(0, 0), QPointF(100, 0));
    QCOMPARE(head, QPolygonF({QPointF(100, 0), QPointF(90, 2), QPointF(90, -2)}));
    // Coinciding points give a degenerate head.
    const QPolygonF point = DiagramLink::arrowHead(QPointF(5, 5), QPointF(5, 5));
    QCOMPARE(point, QPolygonF({QPointF(5, 5), QPointF(5, 5), QPointF(5, 5)}));
}

void TestDiagramItems::hiddenLinkPaintsNothing()
{
    RecordingScene scene;
    RoundNode *a = scene.addNode({0, 0});
    RoundNode *b = scene.addNode({100, 0});
    DiagramLink *link = scene.addLink(a, b);
    link->setLabel("hidden");
    a->hide();
    b->hide();
    const QRectF area(-20, -60, 140, 120);
    // Shows that the link does leave ink in this area; otherwise the zero after hiding would prove
    // nothing.
    QVERIFY(paintedPixels(render(scene, area)) > 0);
    const QRectF bounds = link->boundingRect();
    link->setHidden(true);
    QCOMPARE(paintedPixels(render(scene, area)), 0);
    // It keeps its extent and shape for the scene.
    QCOMPARE(link->boundingRect(), bounds);
    QVERIFY(link->shape().contains(QPointF(50, 0)));
}

void TestDiagramItems::arrowHeadsAndSelection()
{
    RecordingScene scene;
    RoundNode *a = scene.addNode({0, 0});
    RoundNode *b = scene.addNode({100, 0});
    DiagramLink *link = scene.addLink(a, b);
    a->hide();
    b->hide();
    // Each probe is 8 by 8 units and centred on the line. The outlines end the link at x = 10 and
    // x = 90, so the outer two lie just inside its ends.
    const QRectF nearSource(10, -4, 8, 8);
    const QRectF middle(46, -4, 8, 8);
    const QRectF nearTarget(82, -4, 8, 8);
    const QRectF area(0, -10, 100, 20);
    // Heads are solid triangles 4 units wide at their base: more ink there than along the bare line.
    const auto headAt = [&](const QRectF &where) {
        // Rendered anew on each call, so the same check can be used before and after the link
        // becomes bidirectional.
        const QImage image = render(scene, area, 4);
        const auto ink = [&](const QRectF &part) {
            // Turns scene units into pixels of the image at scale 4: nearTarget starts at (82,
            // -4), which is (328, 24) in the image, and is 32 by 32 pixels large.
            return paintedPixels(image.copy(QRectF((part.topLeft() - area.topLeft()) * 4, part.size() * 4).toRect()));
        };
        return ink(where) > ink(middle) + 100;
    };
    QVERIFY(headAt(nearTarget));
    QVERIFY(!headAt(nearSource));
    link->setBidirectional(true);
    link->update();
    QVERIFY(headAt(nearSource));

    const QImage plain = render(scene, area);
    // The area starts at (0, -10), so pixel (50, 10) at scale 1 is the scene point (50, 0), the
    // middle of the line.
    QCOMPARE(QColor(plain.pixel(50, 10)).rgb(), QColor(56, 81, 106).rgb());
    link->setSelected(true);
    const QImage selected = render(scene, area);
    QCOMPARE(QColor(selected.pixel(50, 10)).rgb(), QColor(Qt::red).rgb());
    // Selection changes the width as well as the colour, so more pixels are covered.
    QVERIFY(paintedPixels(selected) > paintedPixels(plain));
}

void TestDiagramItems::labelFollowsZoomAndHeldNode()
{
    RecordingScene scene;
    RoundNode *a = scene.addNode({0, 0});
    RoundNode *b = scene.addNode({200, 0});
    DiagramLink *link = scene.addLink(a, b);
    a->hide();
    b->hide();
    // Ends at y = -3, just above the line at y = 0, so that only the label can leave ink here.
    const QRectF above(20, -30, 160, 27);
    const QImage bare = render(scene, above);
    QCOMPARE(paintedPixels(bare), 0);
    link->setLabel("L1_SendPacket");
    link->setCount(3);
    const QImage labelled = render(scene, above);
    QVERIFY(paintedPixels(labelled) > 50);
    // Centred on the curve: as much ink left of the middle as right of it.
    const int left = paintedPixels(labelled.copy(0, 0, 80, 27));
    // The image starts at x = 20, so its column 80 is x = 100, the middle between the nodes.
    // Glyphs differ in weight, so the halves may differ by less than a fifth of all ink: 220 and
    // 180 pass, since 40 is below 80.
    const int right = paintedPixels(labelled.copy(80, 0, 80, 27));
    QVERIFY2(qAbs(left - right) < (left + right) / 5, qPrintable(QString("%1 %2").arg(left).arg(right)));
    // At twice the scale the label is drawn anew, twice as large.
    const QImage zoomed = render(scene, above, 2);
    // Twice the size in both directions means about four times the pixels; three times leaves room
    // for smoothed edges.
    QVERIFY(paintedPixels(zoomed) > 3 * paintedPixels(labelled));
    // While a node is held the label is left out.
    link->setEndPressed(true);
    QCOMPARE(paintedPixels(render(scene, above)), 0);
    link->setEndPressed(false);
    // Letting go of the node brings back the very same picture, pixel for pixel.
    QCOMPARE(render(scene, above), labelled);
}

void TestDiagramItems::coincidingNodes()
{
    RecordingScene scene;
    RoundNode *a = scene.addNode({30, 30});
    RoundNode *b = scene.addNode({30, 30});
    DiagramLink *link = scene.addLink(a, b);
    link->setCurveOffset(20);
    link->setLabel("x");
    link->updatePosition();
    // With no distance between the nodes there is no normal to bend along. The offset of 20 must
    // then be ignored and all points fall on the common position, not on NaN.
    QCOMPARE(link->controlPoint(), QPointF(30, 30));
    QCOMPARE(link->sourcePoint(), QPointF(30, 30));
    // Nothing is compared here; painting a link without length just has to get through.
    render(scene, QRectF(0, 0, 60, 60));
}

void TestDiagramItems::linksFollowADraggedNode()
{
    RecordingScene scene;
    QGraphicsView view;
    showUnscaled(&view, &scene);
    RoundNode *a = scene.addNode({100, 100});
    RoundNode *b = scene.addNode({300, 100});
    DiagramLink *link = scene.addLink(a, b);
    link->setLabel("call");
    sendMouse(&view, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    // A move carries no button of its own, only the buttons held down. The item drags by the held
    // ones, so the left button has to be in the last argument.
    sendMouse(&view, QEvent::MouseMove, {100, 150}, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(a->pos(), QPointF(100, 150));
    // The test never calls updatePosition(); moving the node has to do it. From (100, 150) the
    // other node lies in direction (200, -50), so the start is about (109.70, 147.57).
    QCOMPARE(link->sourcePoint(), QPointF(100, 150) + QPointF(200, -50) * (10 / std::hypot(200.0, 50.0)));
    sendMouse(&view, QEvent::MouseButtonRelease, {100, 150}, Qt::LeftButton, Qt::NoButton);
    // A right press is left to the scene: the node is not dragged.
    sendMouse(&view, QEvent::MouseButtonPress, {300, 100}, Qt::RightButton, Qt::RightButton);
    sendMouse(&view, QEvent::MouseMove, {350, 100}, Qt::NoButton, Qt::RightButton);
    sendMouse(&view, QEvent::MouseButtonRelease, {350, 100}, Qt::RightButton, Qt::NoButton);
    QCOMPARE(b->pos(), QPointF(300, 100));
}

void TestDiagramItems::fakeLink()
{
    RecordingScene scene;
    RoundNode *a = scene.addNode({0, 0});
    RoundNode *b = scene.addNode({100, 0});
    a->hide();
    b->hide();
    FakeLink *fake = scene.fakeLink();
    QCOMPARE(fake->boundingRect(), QRectF());
    fake->setSource(a);
    fake->show();
    // Over empty ground the end follows the point; the start sits on the outline.
    fake->setEndPoint({0, 50});
    QCOMPARE(fake->startPoint(), QPointF(0, 10));
    QCOMPARE(fake->endPoint(), QPointF(0, 50));
    b->show();
    // Over a node it snaps to that node's outline, on the side facing the source.
    fake->setEndPoint({103, 4});
    QCOMPARE(fake->endPoint(), QPointF(90, 0));
    QCOMPARE(fake->startPoint(), QPointF(10, 0));
    // Hidden again so that its own pixels do not enter the count.
    b->hide();
    const QRectF area(-20, -20, 140, 40);
    const int single = paintedPixels(render(scene, area, 4));
    QVERIFY(single > 0);
    fake->setBidirectional(true);
    QVERIFY(paintedPixels(render(scene, area, 4)) > single);
    // Shorter than 3, nothing is drawn.
    fake->setEndPoint({0, 12});
    QCOMPARE(paintedPixels(render(scene, area)), 0);
}

QTEST_MAIN(TestDiagramItems)
#include "tst_DiagramItems.moc"
