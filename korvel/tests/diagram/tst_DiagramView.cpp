#include "DiagramTestSupport.h"
#include "diagram/DiagramView.h"

#include <QScrollBar>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// The view of both diagrams: zoom, the scene rectangle and edge scrolling.
class TestDiagramView : public QObject
{
    Q_OBJECT

private slots:
    void zoomControls();
    void zoomIsClampedAtBothEnds_data();
    void zoomIsClampedAtBothEnds();
    void resizeKeepsTheVisibleAreaInTheScene();
    void draggingAgainstTheBorderScrolls();
    void farOutLinksLeaveNoTraceInTheCachedBackground_data();
    void farOutLinksLeaveNoTraceInTheCachedBackground();
};

namespace {

// The number of pixels in the area of the picture that are not the white ground.
int inkIn(const QImage &picture, const QRect &area)
{
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ink += QColor(picture.pixel(x, y)) != QColor(Qt::white);
    }
    return ink;
}

// A few pixels around the point of the scene as the view shows it.
QRect around(const QGraphicsView &view, const QPointF &scenePos)
{
    return QRect(view.mapFromScene(scenePos) - QPoint(2, 2), QSize(5, 5));
}

} // namespace

void TestDiagramView::zoomControls()
{
    DiagramView view;
    QCOMPARE(view.transform(), QTransform());
    QCOMPARE(view.scaleToolBar()->windowTitle(), QString("Scale"));
    QCOMPARE(view.scaleToolBar()->iconSize(), QSize(16, 16));
    QCOMPARE(view.zoomSlider()->value(), 25);
    QVERIFY(view.zoomInButton()->autoRepeat());
    QCOMPARE(view.zoomInButton()->autoRepeatInterval(), 33);
    QVERIFY(!view.zoomInButton()->icon().isNull());
    view.zoomInButton()->click();
    QCOMPARE(view.zoomSlider()->value(), 24);
    QCOMPARE(view.scale(), 50.0 / 49);
    QCOMPARE(view.transform(), QTransform::fromScale(50.0 / 49, 50.0 / 49));
    view.zoomOutButton()->click();
    view.zoomOutButton()->click();
    QCOMPARE(view.scale(), 50.0 / 51);
}

void TestDiagramView::zoomIsClampedAtBothEnds_data()
{
    QTest::addColumn<bool>("in");
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("scale");
    QTest::newRow("in") << true << 0 << 2.0;
    QTest::newRow("out") << false << 50 << 50.0 / 75;
}

void TestDiagramView::zoomIsClampedAtBothEnds()
{
    QFETCH(bool, in);
    QFETCH(int, value);
    QFETCH(double, scale);
    DiagramView view;
    QToolButton *button = in ? view.zoomInButton() : view.zoomOutButton();
    for (int i = 0; i < 40; ++i)
        button->click();
    QCOMPARE(view.zoomSlider()->value(), value);
    QCOMPARE(view.scale(), scale);
    button->click();
    QCOMPARE(view.zoomSlider()->value(), value);
    QCOMPARE(view.scale(), scale);
}

void TestDiagramView::resizeKeepsTheVisibleAreaInTheScene()
{
    RecordingScene scene;
    scene.addNode({1000, 1000});
    DiagramView view;
    view.setScene(&scene);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.resize(900, 700);
    QCoreApplication::processEvents();
    const QRectF visible = view.mapToScene(view.viewport()->rect()).boundingRect();
    QVERIFY(scene.sceneRect().contains(visible));
    QVERIFY(scene.sceneRect().contains(scene.itemsBoundingRect()));
}

void TestDiagramView::draggingAgainstTheBorderScrolls()
{
    RecordingScene scene;
    RoundNode *node = scene.addNode({100, 100});
    DiagramView view;
    view.setScene(&scene);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QRectF before = scene.sceneRect();
    const int scrolled = view.horizontalScrollBar()->value();
    sendMouse(&view, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    const QPointF edge = view.mapToScene(QPoint(view.width() - 2, view.mapFromScene(100, 100).y()));
    sendMouse(&view, QEvent::MouseMove, edge, Qt::NoButton, Qt::LeftButton);
    sendMouse(&view, QEvent::MouseMove, edge, Qt::NoButton, Qt::LeftButton);
    // The scene grows to the right, the view scrolls after the node.
    QVERIFY(scene.sceneRect().right() > before.right());
    QVERIFY(view.horizontalScrollBar()->value() > scrolled);
    sendMouse(&view, QEvent::MouseButtonRelease, edge, Qt::LeftButton, Qt::NoButton);
    QVERIFY(node->pos().x() > 100);
}

// Far out the scene draws the links' curves with its background, which the view
// keeps as a picture: a link that moves, hides or goes must not stay in it.
void TestDiagramView::farOutLinksLeaveNoTraceInTheCachedBackground_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("drawnAtTheNewPlace");
    QTest::newRow("node moved") << "move" << true;
    QTest::newRow("node dragged with the mouse") << "drag" << true;
    QTest::newRow("link hidden for another") << "hidden" << false;
    QTest::newRow("link item hidden") << "hide" << false;
    QTest::newRow("link taken out of the scene") << "remove" << false;
}

void TestDiagramView::farOutLinksLeaveNoTraceInTheCachedBackground()
{
    QFETCH(QString, change);
    QFETCH(bool, drawnAtTheNewPlace);
    RecordingScene scene;
    RoundNode *a = scene.addNode({0, 0});
    RoundNode *b = scene.addNode({1000, 0});
    DiagramLink *link = scene.addLink(a, b);
    // The middle of the link lies far from both nodes: ink there is the link's.
    DiagramView view;
    view.setCacheMode(QGraphicsView::CacheBackground);
    view.setFrameShape(QFrame::NoFrame);
    view.setScene(&scene);
    view.setSceneRect(-100, -300, 1200, 600);
    view.setTransform(QTransform::fromScale(0.25, 0.25));
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QPointF oldMiddle(500, 0);
    const QPointF newMiddle(500, 200);
    QVERIFY(inkIn(view.viewport()->grab().toImage(), around(view, oldMiddle)) > 0);

    if (change == "move") {
        b->setPos(1000, 400);
        b->updateLinks();
    } else if (change == "drag") {
        dragWith(&view, Qt::LeftButton, b->pos(), QPointF(1000, 400));
        QCOMPARE(b->pos(), QPointF(1000, 400));
    } else if (change == "hidden") {
        link->setHidden(true);
    } else if (change == "hide") {
        link->hide();
    } else {
        scene.removeItem(link);
    }
    QApplication::processEvents();
    const QImage after = view.viewport()->grab().toImage();
    QCOMPARE(inkIn(after, around(view, oldMiddle)), 0);
    QCOMPARE(inkIn(after, around(view, newMiddle)) > 0, drawnAtTheNewPlace);
    if (change == "remove") {
        a->removeLink(link);
        b->removeLink(link);
        delete link;
    }
}

QTEST_MAIN(TestDiagramView)
#include "tst_DiagramView.moc"
