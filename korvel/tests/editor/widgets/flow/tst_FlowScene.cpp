// Dragging blocks of a flow chart with the mouse, in a view: the arrow under the
// mouse lights up, a drop on an arrow moves the block there, and drops that
// would change nothing or put a condition inside itself leave the chart as it was.
#include "FlowTestSupport.h"

#include "editor/widgets/flow/FlowView.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

// A point of the sample chart's scene with no item on it.
const QPointF nowhere(260, 10);

const QString sample = "{Action1(); [Action2(); | [Action5(); | Action6();]] Action4();}";

// The sample chart in a view large enough to show all of it.
struct ChartFixture
{
    FlowScene scene;
    FlowView view{&scene};
    SampleLanes *lanes;

    ChartFixture()
    {
        buildSampleChart(&scene);
        lanes = new SampleLanes(&scene);
        view.resize(700, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    ~ChartFixture() { delete lanes; }

    // A mouse event on the view's viewport at a point of the scene.
    void send(QEvent::Type type, QPointF scenePos, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint at = view.mapFromScene(scenePos);
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(view.viewport(), &event);
    }
    void press(QPointF at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, at, button, button, modifiers);
    }
    void moveHeld(QPointF at, Qt::MouseButtons buttons = Qt::LeftButton) { send(QEvent::MouseMove, at, Qt::NoButton, buttons); }
    void hover(QPointF at) { send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    void release(QPointF at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
    }

    // Drags the block from a point on it in three steps to the point.
    void drag(QPointF from, QPointF to)
    {
        press(from);
        for (int step = 1; step <= 3; ++step)
            moveHeld(from + (to - from) * step / 3);
        release(to);
    }

    // Every visible item by its type, place and extent, to show that nothing
    // moved (an arrow may be made anew in the same place).
    QStringList layout() const
    {
        QStringList all;
        for (QGraphicsItem *item : scene.items()) {
            if (item->isVisible())
                all << QStringLiteral("%1 at %2,%3 height %4")
                           .arg(item->type())
                           .arg(item->x())
                           .arg(item->y())
                           .arg(item->boundingRect().height());
        }
        all.sort();
        return all;
    }
};

// A point inside the block where a press grabs it.
QPointF grip(Block *block)
{
    if (dynamic_cast<ConditionalBlock *>(block))
        return block->mapToScene(QPointF(0, 20));
    return block->sceneBoundingRect().center();
}

// The middle of an arrow.
QPointF middle(FlowLink *link)
{
    return link->mapToScene(QPointF(0, link->linkLength() / 2.0));
}

// An arrow by "<lane> <index>" or "<lane> tail".
FlowLink *arrow(const SampleLanes &lanes, const QString &name)
{
    const QStringList where = name.split(' ');
    FlowThread *lane = lanes.lane(where[0]);
    return where[1] == "tail" ? lane->tail() : lane->linkAt(where[1].toInt());
}

} // namespace

class TestFlowScene : public QObject
{
    Q_OBJECT
private slots:
    void droppingOnAnArrowMovesTheBlock_data();
    void droppingOnAnArrowMovesTheBlock();
    void dropsThatChangeNothing_data();
    void dropsThatChangeNothing();
    void whileDraggedTheBlocksPlaceStaysOpen();
    void aConditionIsNotDroppedIntoItself();
    void theArrowUnderTheMouseIsHighlighted();
    void onlyTheLeftButtonDrags();
    void aClickSelectsWithoutMoving();
    void aBlockIsDraggedAlone();
    void aGoneArrowIsNotTouched();
};

void TestFlowScene::droppingOnAnArrowMovesTheBlock_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("chart");
    QTest::newRow("down its own lane") << "body 0" << "body 2"
                                       << "{[Action2(); | [Action5(); | Action6();]] Action1(); Action4();}";
    QTest::newRow("up its own lane") << "body 2" << "body 0"
                                     << "{Action4(); Action1(); [Action2(); | [Action5(); | Action6();]]}";
    QTest::newRow("to the end of its lane") << "body 0" << "body tail"
                                            << "{[Action2(); | [Action5(); | Action6();]] Action4(); Action1();}";
    QTest::newRow("onto another lane's tail") << "body 2" << "left tail"
                                              << "{Action1(); [Action2(); Action4(); | [Action5(); | Action6();]]}";
    QTest::newRow("out of a branch") << "innerLeft 0" << "body 0"
                                     << "{Action5(); Action1(); [Action2(); | [ | Action6();]] Action4();}";
    QTest::newRow("into a nested branch") << "body 0" << "innerRight 0"
                                          << "{[Action2(); | [Action5(); | Action1(); Action6();]] Action4();}";
    QTest::newRow("a condition with its branches") << "right 0" << "body tail"
                                                   << "{Action1(); [Action2(); | ] Action4(); [Action5(); | Action6();]}";
    QTest::newRow("a condition into the other branch") << "right 0" << "left 0"
                                                       << "{Action1(); [[Action5(); | Action6();] Action2(); | ] Action4();}";
}

void TestFlowScene::droppingOnAnArrowMovesTheBlock()
{
    QFETCH(QString, block);
    QFETCH(QString, target);
    QFETCH(QString, chart);
    ChartFixture fixture;
    const QStringList where = block.split(' ');
    Block *dragged = fixture.lanes->lane(where[0])->at(where[1].toInt());
    const int links = linkCount(fixture.scene);
    fixture.drag(grip(dragged), middle(arrow(*fixture.lanes, target)));
    QCOMPARE(describe(fixture.scene.root()), chart);
    QVERIFY(!dragged->isMoving());
    QCOMPARE(fixture.scene.draggedBlock(), nullptr);
    QCOMPARE(fixture.scene.highlightedLink(), nullptr);
    QCOMPARE(linkCount(fixture.scene), links);
    verifyInStep(fixture.lanes->body);
    // The chart is laid out as one built in the new order would be.
    QCOMPARE(fixture.lanes->function->pos(), QPointF(0, 20));
}

// Drops on the arrow below the block, on its lane's tail when it is the last
// block, and away from every arrow.
void TestFlowScene::dropsThatChangeNothing_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("target");
    QTest::newRow("the next block's arrow") << "body 0" << "body 1";
    QTest::newRow("its lane's tail") << "body 2" << "body tail";
    QTest::newRow("a branch's tail") << "left 0" << "left tail";
    QTest::newRow("a condition onto the next arrow") << "body 1" << "body 2";
    QTest::newRow("nowhere") << "body 0" << "";
}

void TestFlowScene::dropsThatChangeNothing()
{
    QFETCH(QString, block);
    QFETCH(QString, target);
    ChartFixture fixture;
    const QStringList where = block.split(' ');
    Block *dragged = fixture.lanes->lane(where[0])->at(where[1].toInt());
    const QStringList before = fixture.layout();
    const QPointF to = target.isEmpty() ? nowhere : middle(arrow(*fixture.lanes, target));
    fixture.drag(grip(dragged), to);
    QCOMPARE(describe(fixture.scene.root()), sample);
    QCOMPARE(fixture.layout(), before);
    verifyInStep(fixture.lanes->body);
}

void TestFlowScene::whileDraggedTheBlocksPlaceStaysOpen()
{
    ChartFixture fixture;
    FlowThread *body = fixture.lanes->body;
    Block *first = body->at(0);
    const QPointF condition = body->at(1)->pos();
    const QPointF from = grip(first);
    fixture.press(from);
    fixture.moveHeld(from + QPointF(150, 0));
    QVERIFY(first->isMoving());
    QCOMPARE(fixture.scene.draggedBlock(), first);
    QVERIFY(!body->linkAt(0)->isVisible());
    QCOMPARE(body->at(1)->pos(), condition);
    QCOMPARE(first->pos(), QPointF(150, 60));
    // Its own arrow is hidden and cannot take it.
    fixture.moveHeld(middle(body->linkAt(0)));
    QCOMPARE(fixture.scene.highlightedLink(), body->linkAt(1));
    fixture.release(middle(body->linkAt(0)));
    QCOMPARE(describe(fixture.scene.root()), sample);
    QCOMPARE(first->pos(), QPointF(0, 60));
}

// The outer condition dragged so that the mouse comes onto an arrow of one of
// its own branches: the arrow does not light up and the drop is refused.
void TestFlowScene::aConditionIsNotDroppedIntoItself()
{
    ChartFixture fixture;
    ConditionalBlock *outer = fixture.lanes->outer;
    for (FlowLink *inside : {fixture.lanes->innerRight->linkAt(0), fixture.lanes->left->tail()}) {
        const QPointF from = grip(outer);
        const QPointF to = middle(inside);
        fixture.press(from);
        fixture.moveHeld(to);
        QVERIFY(outer->isMoving());
        QCOMPARE(fixture.scene.highlightedLink(), nullptr);
        QVERIFY(!inside->isHighlighted());
        // The branches came along.
        QCOMPARE(outer->left()->origin(), outer->pos() + QPointF(-100, 20));
        fixture.release(to);
        QCOMPARE(describe(fixture.scene.root()), sample);
        verifyInStep(fixture.lanes->body);
    }
}

// Moving from one arrow straight onto another moves the highlight.
void TestFlowScene::theArrowUnderTheMouseIsHighlighted()
{
    ChartFixture fixture;
    FlowLink *first = fixture.lanes->body->linkAt(0);
    FlowLink *second = fixture.lanes->body->linkAt(1);
    fixture.hover(middle(first));
    QVERIFY(first->isHighlighted());
    QCOMPARE(fixture.scene.highlightedLink(), first);
    fixture.hover(middle(second));
    QVERIFY(!first->isHighlighted());
    QVERIFY(second->isHighlighted());
    fixture.hover(nowhere);
    QVERIFY(!second->isHighlighted());
    QCOMPARE(fixture.scene.highlightedLink(), nullptr);
    QCOMPARE(fixture.scene.topItemOfType(middle(second), FlowLink::Type), second);
    QCOMPARE(fixture.scene.topItemOfType(nowhere, FlowLink::Type), nullptr);
}

void TestFlowScene::onlyTheLeftButtonDrags()
{
    ChartFixture fixture;
    Block *first = fixture.lanes->body->at(0);
    const QPointF target = middle(fixture.lanes->body->tail());
    fixture.press(grip(first), Qt::RightButton);
    fixture.moveHeld(target, Qt::RightButton);
    QVERIFY(!first->isMoving());
    fixture.release(target, Qt::RightButton);
    QCOMPARE(describe(fixture.scene.root()), sample);
    QCOMPARE(first->pos(), QPointF(0, 60));
}

void TestFlowScene::aClickSelectsWithoutMoving()
{
    ChartFixture fixture;
    Block *first = fixture.lanes->body->at(0);
    fixture.hover(middle(fixture.lanes->body->tail()));
    fixture.press(grip(first));
    fixture.release(grip(first));
    QVERIFY(first->isSelected());
    QVERIFY(!first->isMoving());
    QCOMPARE(describe(fixture.scene.root()), sample);
    // The function frame is neither selected nor moved.
    fixture.press(QPointF(-90, 30));
    fixture.moveHeld(QPointF(-60, 80));
    fixture.release(QPointF(-60, 80));
    QVERIFY(!fixture.lanes->function->isSelected());
    QCOMPARE(fixture.lanes->function->pos(), QPointF(0, 20));
}

// Another block kept selected with Ctrl does not travel along.
void TestFlowScene::aBlockIsDraggedAlone()
{
    ChartFixture fixture;
    Block *first = fixture.lanes->body->at(0);
    Block *last = fixture.lanes->body->at(2);
    fixture.press(grip(first));
    fixture.release(grip(first));
    fixture.press(grip(last), Qt::LeftButton, Qt::ControlModifier);
    fixture.release(grip(last), Qt::LeftButton, Qt::ControlModifier);
    QVERIFY(first->isSelected());
    QVERIFY(last->isSelected());
    fixture.drag(grip(last), middle(fixture.lanes->left->tail()));
    QCOMPARE(describe(fixture.scene.root()), QString("{Action1(); [Action2(); Action4(); | [Action5(); | Action6();]]}"));
    QCOMPARE(first->pos(), QPointF(0, 60));
    QVERIFY(!first->isSelected());
    QVERIFY(last->isSelected());
}

// The highlighted arrow goes with its block; the next mouse move must not reach it.
void TestFlowScene::aGoneArrowIsNotTouched()
{
    ChartFixture fixture;
    FlowThread *body = fixture.lanes->body;
    fixture.hover(middle(body->linkAt(2)));
    QVERIFY(fixture.scene.highlightedLink());
    body->remove(2);
    QCOMPARE(fixture.scene.highlightedLink(), nullptr);
    fixture.hover(middle(body->tail()));
    QCOMPARE(fixture.scene.highlightedLink(), body->tail());
}

QTEST_MAIN(TestFlowScene)
#include "tst_FlowScene.moc"
