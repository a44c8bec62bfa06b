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
};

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

QTEST_MAIN(TestDiagramView)
#include "tst_DiagramView.moc"
