// The lanes of a flow chart: where blocks and arrows go, how a condition
// balances its branches, and arrows that stay in step with the blocks when
// blocks are inserted, appended and removed.
#include "FlowTestSupport.h"

namespace {

// A lane of actions named by the letters of the text, e.g. "abc".
FlowThread *actions(FlowScene &scene, const QString &names)
{
    // An empty text gives a lane without blocks, which the rows with an empty branch use.
    FlowThread *lane = scene.newThread();
    for (QChar name : names)
        lane->append(new ActionBlock(QString(name)));
    return lane;
}

} // namespace

// Builds charts in a FlowScene without a view and compares the coordinates of blocks and arrows
// with values worked out by hand. The expected numbers are written in terms of the height of an
// action block, which is measured at run time. Each test makes its own scene, changes lanes
// through append, insert, remove or setMoving, and then reads positions back. Most end with
// verifyInStep(), which stands for the agreement between a lane's blocks and its arrows.
class TestFlowLayout : public QObject
{
    Q_OBJECT
private slots:
    void theSampleChartsBlocks_data();
    void theSampleChartsBlocks();
    void theSampleChartsArrows_data();
    void theSampleChartsArrows();
    void aConditionBalancesItsBranches_data();
    void aConditionBalancesItsBranches();
    void anEmptyLaneShowsOnlyItsTail();
    void thePlainLaneStacksWithoutArrows();
    void arrowsStayInStepWithTheBlocks_data();
    void arrowsStayInStepWithTheBlocks();
    void aRemovedBlockStaysInTheScene();
    void removingAtABadIndexChangesNothing();
    void anArrowsIndexIsThePlaceItGives();
    void aMovingBlockLeavesItsPlaceOpen();
    void aConditionEnclosesTheLanesInsideIt();
};

// Positions and heights in the sample chart, as c + k * a with a the height of
// an action block.
void TestFlowLayout::theSampleChartsBlocks_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("yActions");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("heightActions");
    QTest::newRow("function") << "function" << 0 << 20 << 0 << 50 << 0;
    QTest::newRow("first action") << "body 0" << 0 << 60 << 0 << 0 << 1;
    // The first action starts at 60 and is a high, and an arrow of 20 follows, so the condition
    // starts at 80 + a. Its height is 20 down to the branches, 105 + a for the taller right lane
    // (arrow 20, inner condition 65 + a, tail 20) and 5 more: 130 + a.
    QTest::newRow("outer condition") << "body 1" << 0 << 80 << 1 << 130 << 1;
    QTest::newRow("last action") << "body 2" << 0 << 230 << 2 << 0 << 1;
    QTest::newRow("left branch's action") << "left 0" << -100 << 120 << 1 << 0 << 1;
    QTest::newRow("inner condition") << "right 0" << 100 << 120 << 1 << 65 << 1;
    // Branches sit 100 to either side of their condition. The inner condition is at x = 100, so
    // its lanes are at 0 and 200, and the left one shares its x with the body.
    QTest::newRow("inner left action") << "innerLeft 0" << 0 << 160 << 1 << 0 << 1;
    QTest::newRow("inner right action") << "innerRight 0" << 200 << 160 << 1 << 0 << 1;
}

void TestFlowLayout::theSampleChartsBlocks()
{
    QFETCH(QString, block);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, yActions);
    QFETCH(int, height);
    QFETCH(int, heightActions);
    FlowScene scene;
    buildSampleChart(&scene);
    SampleLanes lanes(&scene);
    const int a = actionHeight();
    // With a height near 0 the terms in a would vanish, and a row with a wrong count of actions
    // could still pass.
    QVERIFY(a > 4);
    // A single word means the function block; otherwise the words are a lane's name and an index
    // in it.
    const QStringList where = block.split(' ');
    Block *item = where.size() == 1 ? lanes.function : lanes.lane(where[0])->at(where[1].toInt());
    QCOMPARE(item->pos(), QPointF(x, y + yActions * a));
    QCOMPARE(item->height(), height + heightActions * a);
    // Blocks nested in a condition are placed in scene coordinates too, not relative to the
    // condition.
    QCOMPARE(item->pos(), item->scenePos());
}

// The arrows of each lane, "tail" for the one below the last block.
void TestFlowLayout::theSampleChartsArrows_data()
{
    QTest::addColumn<QString>("lane");
    QTest::addColumn<QString>("arrow");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("yActions");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("lengthActions");
    QTest::newRow("body, first") << "body" << "0" << 0 << 40 << 0 << 20 << 0;
    QTest::newRow("body, into the condition") << "body" << "1" << 0 << 60 << 1 << 20 << 0;
    QTest::newRow("body, below the condition") << "body" << "2" << 0 << 210 << 2 << 20 << 0;
    QTest::newRow("body, tail") << "body" << "tail" << 0 << 230 << 3 << 20 << 0;
    QTest::newRow("left branch, first") << "left" << "0" << -100 << 100 << 1 << 20 << 0;
    // The short branch's tail reaches down to the join line of the taller one.
    QTest::newRow("left branch, tail") << "left" << "tail" << -100 << 120 << 2 << 90 << 0;
    QTest::newRow("right branch, tail") << "right" << "tail" << 100 << 185 << 2 << 25 << 0;
    QTest::newRow("inner left, tail") << "innerLeft" << "tail" << 0 << 160 << 2 << 25 << 0;
    QTest::newRow("inner right, tail") << "innerRight" << "tail" << 200 << 160 << 2 << 25 << 0;
}

void TestFlowLayout::theSampleChartsArrows()
{
    QFETCH(QString, lane);
    QFETCH(QString, arrow);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, yActions);
    QFETCH(int, length);
    QFETCH(int, lengthActions);
    FlowScene scene;
    buildSampleChart(&scene);
    FlowThread *thread = SampleLanes(&scene).lane(lane);
    const int a = actionHeight();
    // The tail belongs to no block, so it is fetched by its own getter rather than by a block's
    // index.
    FlowLink *link = arrow == "tail" ? thread->tail() : thread->linkAt(arrow.toInt());
    QCOMPARE(link->pos(), QPointF(x, y + yActions * a));
    QCOMPARE(link->linkLength(), length + lengthActions * a);
    QVERIFY(link->isVisible());
}

// Branches of actions: the shorter one's tail takes the difference and 5 more,
// the taller one's 5, so that both end on the join line at the block's bottom.
void TestFlowLayout::aConditionBalancesItsBranches_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("leftExtra");
    QTest::addColumn<int>("leftExtraActions");
    QTest::addColumn<int>("rightExtra");
    QTest::addColumn<int>("rightExtraActions");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("heightActions");
    QTest::newRow("one action each") << "a" << "b" << 5 << 0 << 5 << 0 << 65 << 1;
    // The left lane is 2a + 60 high and the right one a + 40. The difference of a + 20 plus 5
    // gives the right tail a + 25, and the condition is 20 + (2a + 60) + 5 = 85 + 2a high.
    QTest::newRow("taller left") << "ab" << "c" << 5 << 0 << 25 << 1 << 85 << 2;
    QTest::newRow("taller right") << "a" << "bcd" << 45 << 2 << 5 << 0 << 105 << 3;
    QTest::newRow("empty left") << "" << "b" << 25 << 1 << 5 << 0 << 65 << 1;
    // An empty lane still counts 20 for its tail, so the height is 20 + 20 + 5 = 45.
    QTest::newRow("both empty") << "" << "" << 5 << 0 << 5 << 0 << 45 << 0;
}

void TestFlowLayout::aConditionBalancesItsBranches()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, leftExtra);
    QFETCH(int, leftExtraActions);
    QFETCH(int, rightExtra);
    QFETCH(int, rightExtraActions);
    QFETCH(int, height);
    QFETCH(int, heightActions);
    const int a = actionHeight();
    FlowScene scene;
    auto *condition = new ConditionalBlock(actions(scene, left), actions(scene, right));
    FlowThread *lane = scene.newThread();
    // An origin away from (0, 0) shows that the branches follow the condition's place; the
    // condition lands at (300, 30), one arrow below the lane's origin.
    lane->setOrigin(QPointF(300, 10));
    lane->append(condition);
    QCOMPARE(condition->left()->tailExtension(), float(leftExtra + leftExtraActions * a));
    QCOMPARE(condition->right()->tailExtension(), float(rightExtra + rightExtraActions * a));
    QCOMPARE(condition->height(), height + heightActions * a);
    // The rectangle is in the block's own coordinates, with x = 0 on the lane's line, and spans
    // the lines of both branches.
    QCOMPARE(condition->boundingRect(), QRectF(-100, 0, 200, height + heightActions * a));
    // Both tails end on the join line.
    const double joinLine = condition->pos().y() + condition->height();
    for (FlowThread *branch : {condition->left(), condition->right()})
        QCOMPARE(branch->tail()->pos().y() + branch->tail()->linkLength(), joinLine);
    QCOMPARE(condition->left()->origin(), condition->pos() + QPointF(-100, 20));
    QCOMPARE(condition->right()->origin(), condition->pos() + QPointF(100, 20));
    verifyInStep(lane);
}

void TestFlowLayout::anEmptyLaneShowsOnlyItsTail()
{
    FlowScene scene;
    FlowThread *lane = scene.newThread();
    // The height of a lane without blocks is the 20 of its tail.
    QCOMPARE(lane->height(), 20.0f);
    QCOMPARE(linkCount(scene), 1);
    lane->setTailExtra(7);
    lane->setOrigin(QPointF(5, 15));
    QCOMPARE(lane->tail()->pos(), QPointF(5, 15));
    // The extra 7 stretches the arrow from 20 to 27 but stays out of the lane's height.
    // Lengthening a tail to balance a branch therefore does not change the height that the
    // balancing compares.
    QCOMPARE(lane->tail()->linkLength(), 27);
    QCOMPARE(lane->height(), 20.0f);
}

void TestFlowLayout::thePlainLaneStacksWithoutArrows()
{
    FlowScene scene;
    LayoutThread *root = scene.root();
    auto *first = new ActionBlock("first");
    auto *second = new ActionBlock("second");
    root->setOrigin(QPointF(10, 100));
    root->append(first);
    root->append(second);
    const int a = actionHeight();
    // The gap of 20 above each block is kept although no arrow fills it: 100 + 20 for the first,
    // then 120 + a + 20 for the second. A last gap of 20 below completes the height of 60 + 2a.
    QCOMPARE(first->pos(), QPointF(10, 120));
    QCOMPARE(second->pos(), QPointF(10, 140 + a));
    QCOMPARE(root->height(), float(60 + 2 * a));
    QCOMPARE(linkCount(scene), 0);
    QCOMPARE(first->scene(), &scene);
}

// Starting from the lane "abc", each step is "+<index><name>" (insert),
// "><name>" (append) or "-<index>" (remove, then lay out).
void TestFlowLayout::arrowsStayInStepWithTheBlocks_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("blocks");
    QTest::newRow("insert at the front") << QStringList{"+0x"} << "x a b c";
    QTest::newRow("insert in the middle") << QStringList{"+2x"} << "a b x c";
    QTest::newRow("insert at the end") << QStringList{"+3x"} << "a b c x";
    QTest::newRow("insert past the end appends") << QStringList{"+9x"} << "a b c x";
    QTest::newRow("append") << QStringList{">x", ">y"} << "a b c x y";
    QTest::newRow("remove the first") << QStringList{"-0"} << "b c";
    QTest::newRow("remove the last") << QStringList{"-2"} << "a b";
    QTest::newRow("remove all, then append") << QStringList{"-0", "-0", "-0", ">x"} << "x";
    // The lane goes from "a b c" to "a c", "a x c", "a x c y", "x c y" and finally "z x c y".
    QTest::newRow("mixed") << QStringList{"-1", "+1x", ">y", "-0", "+0z"} << "z x c y";
}

void TestFlowLayout::arrowsStayInStepWithTheBlocks()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, blocks);
    FlowScene scene;
    FlowThread *lane = actions(scene, "abc");
    lane->setOrigin(QPointF(40, 30));
    for (const QString &step : steps) {
        // The name is one character at the end, and what lies between it and the sign is the
        // index: "+2x" inserts x at 2.
        if (step[0] == '+')
            lane->insert(step.mid(1, step.size() - 2).toInt(), new ActionBlock(step.right(1)));
        else if (step[0] == '>')
            lane->append(new ActionBlock(step.mid(1)));
        else {
            // Only the removal is followed by an explicit layout(); the insert and append rows
            // satisfy verifyInStep() without one.
            lane->remove(step.mid(1).toInt());
            lane->layout();
        }
        // One arrow above each block and the tail. This is checked after every step, so an arrow
        // left behind by one step cannot be hidden by the next.
        QCOMPARE(linkCount(scene), lane->count() + 1);
    }
    QCOMPARE(describe(lane), blocks);
    verifyInStep(lane);
    QCOMPARE(lane->height(), float(lane->count() * (actionHeight() + 20) + 20));
}

void TestFlowLayout::aRemovedBlockStaysInTheScene()
{
    FlowScene scene;
    FlowThread *lane = actions(scene, "abc");
    Block *b = lane->at(1);
    // Kept from before the removal, to tell a shifted arrow from a newly made one.
    FlowLink *arrowOfC = lane->linkAt(2);
    lane->remove(1);
    QCOMPARE(b->scene(), &scene);
    // The block still names its old lane after the removal, so thread() alone does not prove
    // membership; indexOf() giving -1 does. The cast is there because QCOMPARE wants both sides of
    // the same type.
    QCOMPARE(b->thread(), static_cast<LayoutThread *>(lane));
    QCOMPARE(lane->indexOf(b), -1);
    // The arrow of the removed block goes, and c keeps its own, now at index 1. Two blocks and the
    // tail leave three arrows.
    QCOMPARE(lane->linkAt(1), arrowOfC);
    QCOMPARE(linkCount(scene), 3);
}

void TestFlowLayout::removingAtABadIndexChangesNothing()
{
    FlowScene scene;
    FlowThread *lane = actions(scene, "ab");
    scene.root()->append(new ActionBlock("r"));
    // Below the range, exactly the lane's count, and far beyond it. The root has a single block,
    // so all three are out of range there too.
    for (int index : {-1, 2, 100}) {
        lane->remove(index);
        scene.root()->remove(index);
    }
    QCOMPARE(describe(lane), QString("a b"));
    QCOMPARE(describe(scene.root()), QString("r"));
    // Two blocks and a tail in the lane; the root lane has no arrows.
    QCOMPARE(linkCount(scene), 3);
    lane->layout();
    verifyInStep(lane);
}

void TestFlowLayout::anArrowsIndexIsThePlaceItGives()
{
    FlowScene scene;
    FlowThread *lane = actions(scene, "ab");
    FlowThread *other = actions(scene, "c");
    QCOMPARE(lane->indexOfLink(lane->linkAt(0)), 0);
    QCOMPARE(lane->indexOfLink(lane->linkAt(1)), 1);
    // The tail's index equals the block count, which as a place to insert means the end of the
    // lane.
    QCOMPARE(lane->indexOfLink(lane->tail()), 2);
    // An arrow of another lane gives -1, even where that lane has an arrow at the same index.
    QCOMPARE(lane->indexOfLink(other->linkAt(0)), -1);
    QCOMPARE(lane->indexOfLink(other->tail()), -1);
    QCOMPARE(lane->indexOf(lane->at(1)), 1);
    QCOMPARE(lane->indexOf(other->at(0)), -1);
}

// The arrow above a moving block hides; the arrow below stretches over its
// place, so the blocks after it stay where they were.
void TestFlowLayout::aMovingBlockLeavesItsPlaceOpen()
{
    FlowScene scene;
    FlowThread *lane = actions(scene, "abc");
    const int a = actionHeight();
    Block *b = lane->at(1);
    const QPointF before = lane->at(2)->pos();
    const QPointF arrowOfB = lane->linkAt(1)->pos();
    b->setMoving(true);
    QVERIFY(!lane->linkAt(1)->isVisible());
    QCOMPARE(lane->at(2)->pos(), before);
    QCOMPARE(lane->linkAt(2)->pos(), arrowOfB);
    // With the lane at 0, b's arrow starts at 20 + a. The arrow of c now starts there and covers
    // b's arrow, b's height and its own 20, ending at 60 + 2a, where c stands. The lane's height
    // still counts b.
    QCOMPARE(lane->linkAt(2)->linkLength(), 20 + a + 20);
    QCOMPARE(lane->height(), float(3 * a + 80));
    // Dragged, the block keeps its lane and comes back to its place.
    b->setPos(500, 500);
    // A layout in the middle of a drag must leave the moving block under the mouse.
    lane->layout();
    QCOMPARE(b->pos(), QPointF(500, 500));
    // Ending the move puts the block back in its place and shows its arrow again, with no layout()
    // call here.
    b->setMoving(false);
    verifyInStep(lane);

    // The last block's gap goes to the tail.
    lane->at(2)->setMoving(true);
    QCOMPARE(lane->tail()->pos(), lane->linkAt(2)->pos());
    QCOMPARE(lane->tail()->linkLength(), 20 + a + 20);
}

void TestFlowLayout::aConditionEnclosesTheLanesInsideIt()
{
    FlowScene scene;
    buildSampleChart(&scene);
    SampleLanes lanes(&scene);
    // The inner lanes belong to a condition within a branch, so this holds only if the search goes
    // down through nested conditions.
    for (FlowThread *inside : {lanes.left, lanes.right, lanes.innerLeft, lanes.innerRight})
        QVERIFY(lanes.outer->encloses(inside));
    // The body is the lane that holds the outer condition, so it lies around the condition and not
    // inside it.
    QVERIFY(!lanes.outer->encloses(lanes.body));
    QVERIFY(lanes.inner->encloses(lanes.innerLeft));
    QVERIFY(!lanes.inner->encloses(lanes.left));
    QVERIFY(!lanes.body->at(0)->encloses(lanes.body));
    QVERIFY(lanes.function->encloses(lanes.innerRight));
}

QTEST_MAIN(TestFlowLayout)
#include "tst_FlowLayout.moc"
