#include "DiagramTestSupport.h"
#include "diagram/DiagramView.h"

#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <functional>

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
    void linksLeaveNoTraceInTheKeptBackground_data();
    void linksLeaveNoTraceInTheKeptBackground();
    void farOutNodesLeaveNoTrace_data();
    void farOutNodesLeaveNoTrace();
    void farOutRubberBandLeavesNoTrace();
    void sketchFollowsEachLinkAfterOthersWent_data();
    void sketchFollowsEachLinkAfterOthersWent();
    void manyLinksChangedAtOnceAreAllDrawnAnew_data();
    void manyLinksChangedAtOnceAreAllDrawnAnew();
    void labelsAtANewScaleAreRenderedInTheFollowingRepaints();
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

// The ink around the point of the scene as the window shows it now: what the
// view has repainted of itself after the changes, not a fresh rendering.
int inkAt(DiagramView &view, const QPointF &scenePos)
{
    QApplication::processEvents();
    const QPixmap shown = QGuiApplication::primaryScreen()->grabWindow(view.winId());
    return inkIn(shown.toImage(), around(view, scenePos).translated(view.viewport()->pos()));
}

// Shown at the scale, the whole scene rectangle in sight, with the background
// kept as a picture as the diagram pages keep it.
void showAt(DiagramView &view, QGraphicsScene *scene, qreal scale)
{
    view.setCacheMode(QGraphicsView::CacheBackground);
    view.setFrameShape(QFrame::NoFrame);
    view.setScene(scene);
    view.setSceneRect(-100, -300, 1200, 600);
    view.setTransform(QTransform::fromScale(scale, scale));
    view.resize(QSizeF(1300 * scale, 700 * scale).toSize());
    view.show();
}

// Far out: a quarter of the natural size.
void showFarOut(DiagramView &view, QGraphicsScene *scene)
{
    showAt(view, scene, 0.25);
}

// The scales at which the scene draws the links' lines with its background: far
// out, and zoomed out with the labels and arrow heads drawn.
void addSketchedScales(const std::function<void(const QString &name, qreal scale)> &addRows)
{
    addRows(QStringLiteral("far out"), 0.25);
    addRows(QStringLiteral("zoomed out"), 2.0 / 3);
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

// Zoomed out the scene draws the links' lines with its background, from a
// picture kept while nothing changes (far in, the view keeps the background as a
// picture): a link that moves, hides or goes must not stay in it.
void TestDiagramView::linksLeaveNoTraceInTheKeptBackground_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("drawnAtTheNewPlace");
    addSketchedScales([](const QString &name, qreal scale) {
        const auto row = [&](const char *what) -> QTestData & { return QTest::newRow(qPrintable(name + ", " + what)) << scale; };
        row("node moved") << "move" << true;
        row("node dragged with the mouse") << "drag" << true;
        row("link hidden for another") << "hidden" << false;
        row("link item hidden") << "hide" << false;
        row("link taken out of the scene") << "remove" << false;
        row("link deleted") << "delete" << false;
    });
}

void TestDiagramView::linksLeaveNoTraceInTheKeptBackground()
{
    QFETCH(qreal, scale);
    QFETCH(QString, change);
    QFETCH(bool, drawnAtTheNewPlace);
    RecordingScene scene;
    RoundNode *a = scene.addNode({0, 0});
    RoundNode *b = scene.addNode({1000, 0});
    DiagramLink *link = scene.addLink(a, b);
    // The middle of the link lies far from both nodes: ink there is the link's.
    DiagramView view;
    showAt(view, &scene, scale);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QPointF oldMiddle(500, 0);
    const QPointF newMiddle(500, 200);
    QVERIFY(inkIn(view.viewport()->grab().toImage(), around(view, oldMiddle)) > 0);

    if (change == "move") {
        b->setPos(1000, 400);
        b->updateLinks();
    } else if (change == "drag") {
        dragWith(&view, Qt::LeftButton, b->pos(), QPointF(1000, 400));
        // The mouse moves by whole pixels of the view.
        QVERIFY(QLineF(b->pos(), QPointF(1000, 400)).length() < 2);
    } else if (change == "hidden") {
        link->setHidden(true);
    } else if (change == "hide") {
        link->hide();
    } else if (change == "delete") {
        a->removeLink(link);
        b->removeLink(link);
        delete link;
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

// Far out the scene paints its nodes itself, unknown to the view: a node that
// moves, hides or goes must not stay where it was.
void TestDiagramView::farOutNodesLeaveNoTrace_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("drawnAtTheNewPlace");
    QTest::newRow("moved") << "move" << true;
    QTest::newRow("dragged with the mouse") << "drag" << true;
    QTest::newRow("hidden") << "hide" << false;
    QTest::newRow("taken out of the scene") << "remove" << false;
}

void TestDiagramView::farOutNodesLeaveNoTrace()
{
    QFETCH(QString, change);
    QFETCH(bool, drawnAtTheNewPlace);
    RecordingScene scene;
    const QPointF oldPlace(500, 0);
    const QPointF newPlace(500, 200);
    RoundNode *node = scene.addNode(oldPlace);
    DiagramView view;
    showFarOut(view, &scene);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(inkAt(view, oldPlace) > 0);

    if (change == "move")
        node->setPos(newPlace);
    else if (change == "drag")
        dragWith(&view, Qt::LeftButton, oldPlace, newPlace);
    else if (change == "hide")
        node->hide();
    else
        scene.removeItem(node);
    QCOMPARE(inkAt(view, oldPlace), 0);
    QCOMPARE(inkAt(view, newPlace) > 0, drawnAtTheNewPlace);
    if (change == "remove")
        delete node;
}

void TestDiagramView::farOutRubberBandLeavesNoTrace()
{
    RecordingScene scene;
    scene.addNode({0, 0});
    scene.setMode(DiagramScene::UnidirectionalLink);
    DiagramView view;
    showFarOut(view, &scene);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QPointF start(0, 0);
    const QPointF end(1000, 0);
    sendMouse(&view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&view, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    QVERIFY(inkAt(view, {500, 0}) > 0);
    sendMouse(&view, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(inkAt(view, {500, 0}), 0);
}

// Zoomed out the links are drawn from a sketch that keeps each link's strokes:
// when some links go, the others are still drawn, and still follow their nodes.
void TestDiagramView::sketchFollowsEachLinkAfterOthersWent_data()
{
    QTest::addColumn<qreal>("scale");
    addSketchedScales([](const QString &name, qreal scale) { QTest::newRow(qPrintable(name)) << scale; });
}

void TestDiagramView::sketchFollowsEachLinkAfterOthersWent()
{
    QFETCH(qreal, scale);
    RecordingScene scene;
    QList<RoundNode *> sources;
    QList<DiagramLink *> links;
    // Three straight links and a curved one, one above the other.
    for (int i = 0; i < 4; ++i) {
        RoundNode *source = scene.addNode({0, -200.0 + 120 * i});
        RoundNode *target = scene.addNode({1000, -200.0 + 120 * i});
        DiagramLink *link = scene.addLink(source, target);
        if (i == 3) {
            link->setCurveOffset(40);
            link->updatePosition();
        }
        sources << source;
        links << link;
    }
    DiagramView view;
    showAt(view, &scene, scale);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const auto middle = [&links](int i) { return links.at(i)->curve().pointAtPercent(0.5); };
    for (int i = 0; i < 4; ++i)
        QVERIFY2(inkAt(view, middle(i)) > 0, qPrintable(QString::number(i)));

    for (int i : {0, 2}) {
        const QPointF gone = middle(i);
        links.at(i)->source()->removeLink(links.at(i));
        links.at(i)->target()->removeLink(links.at(i));
        delete links.at(i);
        QCOMPARE(inkAt(view, gone), 0);
    }
    QVERIFY(inkAt(view, middle(1)) > 0);
    QVERIFY(inkAt(view, middle(3)) > 0);

    for (int i : {1, 3}) {
        const QPointF before = middle(i);
        sources.at(i)->setPos(sources.at(i)->pos() + QPointF(0, 60));
        sources.at(i)->updateLinks();
        QCOMPARE(inkAt(view, before), 0);
        QVERIFY(inkAt(view, middle(i)) > 0);
    }
}

// The sketch draws anew only where links changed, for one link or many: either
// way every link is where it is now, and nowhere else.
void TestDiagramView::manyLinksChangedAtOnceAreAllDrawnAnew_data()
{
    QTest::addColumn<int>("moved");
    QTest::newRow("one link") << 1;
    QTest::newRow("a hundred links") << 100;
}

void TestDiagramView::manyLinksChangedAtOnceAreAllDrawnAnew()
{
    QFETCH(int, moved);
    RecordingScene scene;
    QList<QPair<RoundNode *, RoundNode *>> ends;
    QList<DiagramLink *> links;
    // Level links from the left side to the right, four scene units apart.
    for (int i = 0; i < 100; ++i) {
        RoundNode *source = scene.addNode({0, -250.0 + 4 * i});
        RoundNode *target = scene.addNode({1000, -250.0 + 4 * i});
        ends << qMakePair(source, target);
        links << scene.addLink(source, target);
    }
    DiagramView view;
    showAt(view, &scene, 2.0 / 3);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const auto middle = [&](int i) { return view.mapFromScene(links.at(i)->curve().pointAtPercent(0.5)); };
    const auto middleOf = [&](int i) { return links.at(i)->curve().pointAtPercent(0.5); };
    QVERIFY(inkAt(view, middleOf(moved - 1)) > 0);

    // The moved links go down below all the others.
    QList<QPoint> before;
    for (int i = 0; i < moved; ++i) {
        before << middle(i);
        for (RoundNode *end : {ends.at(i).first, ends.at(i).second}) {
            end->setPos(end->x(), 200.0 + 0.8 * i);
            end->updateLinks();
        }
    }
    QApplication::processEvents();
    const QImage shown = view.viewport()->grab().toImage();
    for (int i = 0; i < moved; ++i) {
        QVERIFY2(inkIn(shown, QRect(middle(i) - QPoint(1, 1), QSize(3, 3))) > 0, qPrintable(QString::number(i)));
        QVERIFY2(QColor(shown.pixel(before.at(i))) == QColor(Qt::white), qPrintable(QString::number(i)));
    }
}

// After a zoom, a repaint renders only as many labels as its time allows; it
// shows the others at their old scale and asks for more repaints, which the
// event loop runs until every label is rendered at the new scale.
void TestDiagramView::labelsAtANewScaleAreRenderedInTheFollowingRepaints()
{
    RecordingScene scene;
    for (int i = 0; i < 12; ++i) {
        const qreal y = -250.0 + 45 * i;
        DiagramLink *link = scene.addLink(scene.addNode({0, y}), scene.addNode({1000, y}));
        link->setLabel(QStringLiteral("Label_%1").arg(i));
    }
    // One label a repaint.
    scene.setLabelRenderBudget(0);
    DiagramView view;
    showAt(view, &scene, 2.0 / 3);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(!scene.labelsLeftForLater());
    view.setTransform(QTransform::fromScale(0.7, 0.7));
    view.viewport()->repaint();
    QVERIFY(scene.labelsLeftForLater());
    const QImage firstRepaint = view.viewport()->grab().toImage();

    int repaints = 0;
    while (scene.labelsLeftForLater() && repaints < 100) {
        QApplication::processEvents();
        ++repaints;
    }
    QVERIFY(!scene.labelsLeftForLater());
    QVERIFY2(repaints >= 11, qPrintable(QString::number(repaints)));
    const QImage shown = view.viewport()->grab().toImage();
    QVERIFY(shown != firstRepaint);
    // The same as the view renders with no time limit.
    QImage rendered(shown.size(), shown.format());
    rendered.fill(Qt::white);
    QPainter painter(&rendered);
    view.render(&painter, QRectF(), view.viewport()->rect());
    painter.end();
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            differing += shown.pixel(x, y) != rendered.pixel(x, y);
    }
    QVERIFY2(differing < shown.width() * shown.height() / 1000, qPrintable(QString::number(differing)));
}

QTEST_MAIN(TestDiagramView)
#include "tst_DiagramView.moc"
