/*
 * Sends mouse events through a real view and checks what the shared scene makes of them. init()
 * builds the same picture for each test: node a at (100, 100), node b at (300, 100) and a link
 * between them. RecordingScene notes the hooks the scene calls in its list of calls and keeps the
 * undo entries in its stack, so a test reads both to see what a gesture did. The mode decides
 * whether a press selects and drags, inserts a node or starts a link. The resetInstrument signal
 * tells when such a tool has done its work.
 */
#include "DiagramTestSupport.h"
#include "project/scenes/FakeLink.h"

#include <QSignalSpy>
#include <QtTest>

// The interaction that both diagrams share: selection, moves, insertion and link drawing.
class TestDiagramScene : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clicksAreReported();
    void dragOfTwoNodesIsOneUndoableMove();
    void clickWithoutMovementRecordsNothing();
    void rightPressShowsTheMenuAndMovesNothing();
    void grabMargins();
    void insertionAtTheRelease();
    void linkDrags_data();
    void linkDrags();
    void pressOnNothingInALinkModeStartsNoDrag();
    void typedItemAtFindsTheTopmostOfTheType();

private:
    // Declared before the view and so destroyed after it, which keeps the order of cleanup().
    std::unique_ptr<RecordingScene> m_scene;
    std::unique_ptr<QGraphicsView> m_view;
    // Owned by the scene, which deletes its items. The pointers are good from init() to cleanup()
    // only.
    RoundNode *m_a = nullptr;
    RoundNode *m_b = nullptr;
    DiagramLink *m_link = nullptr;
};

// QTest runs this before each test function and each data row, so no selection, mode or undo entry
// carries over.
void TestDiagramScene::init()
{
    m_scene = std::make_unique<RecordingScene>();
    m_view = std::make_unique<QGraphicsView>();
    showUnscaled(m_view.get(), m_scene.get());
    m_a = m_scene->addNode({100, 100});
    // The recorded calls name a node by this value, as in "nodeClicked a".
    m_a->setData(0, "a");
    m_b = m_scene->addNode({300, 100});
    m_b->setData(0, "b");
    m_link = m_scene->addLink(m_a, m_b);
}

void TestDiagramScene::cleanup()
{
    // The view goes first, while the scene it shows still exists.
    m_view.reset();
    m_scene.reset();
}

void TestDiagramScene::clicksAreReported()
{
    QSignalSpy selected(m_scene.get(), &DiagramScene::selectedChanged);
    click(m_view.get(), Qt::LeftButton, {100, 100});
    QCOMPARE(m_scene->calls, QStringList{"nodeClicked a"});
    QVERIFY(m_a->isSelected());
    // After the press and after the release.
    QCOMPARE(selected.count(), 2);
    QCOMPARE(selected.last().first().toBool(), true);
    // Halfway between the nodes, where only the link lies.
    click(m_view.get(), Qt::LeftButton, {200, 100});
    QCOMPARE(m_scene->calls.last(), QString("linkClicked"));
    QVERIFY(m_link->isSelected());
    // A click on empty ground is reported too, and it clears the selection.
    click(m_view.get(), Qt::LeftButton, {200, 300});
    QCOMPARE(m_scene->calls.last(), QString("nothingClicked"));
    QVERIFY(m_scene->selectedItems().isEmpty());
    QCOMPARE(selected.last().first().toBool(), false);
    // A press on a link and a release elsewhere moves and records nothing.
    dragWith(m_view.get(), Qt::LeftButton, {200, 100}, {200, 200});
    QCOMPARE(m_scene->stack.count(), 0);
}

void TestDiagramScene::dragOfTwoNodesIsOneUndoableMove()
{
    m_a->setSelected(true);
    m_b->setSelected(true);
    sendMouse(m_view.get(), QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton,
              Qt::ControlModifier);
    // Six moves in steps of 5. They must not leave six entries: the scene compares the places
    // before and after the whole drag.
    for (int x = 105; x <= 130; x += 5)
        sendMouse(m_view.get(), QEvent::MouseMove, {qreal(x), 100}, Qt::NoButton, Qt::LeftButton);
    sendMouse(m_view.get(), QEvent::MouseButtonRelease, {130, 100}, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(m_a->pos(), QPointF(130, 100));
    QCOMPARE(m_b->pos(), QPointF(330, 100));
    // One entry covers both nodes, so a single undo brings both back.
    QCOMPARE(m_scene->stack.count(), 1);
    QCOMPARE(m_scene->stack.undoText(), QString("move node"));
    m_scene->stack.undo();
    QCOMPARE(m_a->pos(), QPointF(100, 100));
    QCOMPARE(m_b->pos(), QPointF(300, 100));
    // The link has to follow undo and redo as it follows the mouse: its start is a's position plus
    // the radius, 100 + 10, and after the redo its end is 330 - 10.
    QCOMPARE(m_link->sourcePoint(), QPointF(110, 100));
    m_scene->stack.redo();
    QCOMPARE(m_b->pos(), QPointF(330, 100));
    QCOMPARE(m_link->targetPoint(), QPointF(320, 100));
    // A second drag is a second entry.
    dragWith(m_view.get(), Qt::LeftButton, {130, 100}, {130, 140});
    QCOMPARE(m_scene->stack.count(), 2);
}

void TestDiagramScene::clickWithoutMovementRecordsNothing()
{
    click(m_view.get(), Qt::LeftButton, {100, 100});
    // Press and release at the same point: an entry here would give the user an undo step that
    // changes nothing.
    dragWith(m_view.get(), Qt::LeftButton, {100, 100}, {100, 100});
    QCOMPARE(m_scene->stack.count(), 0);
}

void TestDiagramScene::rightPressShowsTheMenuAndMovesNothing()
{
    dragWith(m_view.get(), Qt::RightButton, {300, 100}, {340, 120});
    // The full list is compared, so the click comes before the menu and the release adds nothing.
    QCOMPARE(m_scene->calls, (QStringList{"nodeClicked b", "nodeContextMenu b"}));
    QCOMPARE(m_b->pos(), QPointF(300, 100));
    QCOMPARE(m_scene->stack.count(), 0);
}

void TestDiagramScene::grabMargins()
{
    sendMouse(m_view.get(), QEvent::MouseButtonPress, {104, 97}, Qt::LeftButton, Qt::LeftButton);
    qreal left, right, top, bottom;
    // Asked while the button is still down, as the margins tell where the node was grabbed. Its
    // box runs from 90 to 110 both ways, so the press at (104, 97) has 14 to its left, 6 to its
    // right, 7 above and 13 below.
    m_scene->grabMargins(&left, &right, &top, &bottom);
    QCOMPARE(left, 14.0);
    QCOMPARE(right, 6.0);
    QCOMPARE(top, 7.0);
    QCOMPARE(bottom, 13.0);
    sendMouse(m_view.get(), QEvent::MouseButtonRelease, {104, 97}, Qt::LeftButton, Qt::NoButton);
}

void TestDiagramScene::insertionAtTheRelease()
{
    QSignalSpy reset(m_scene.get(), &DiagramScene::resetInstrument);
    m_scene->setMode(DiagramScene::Insertion);
    // Pressed right on node a to show that in this mode a press neither selects nor reports. The
    // place of the new node comes from the release.
    sendMouse(m_view.get(), QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(m_scene->calls.isEmpty());
    QVERIFY(!m_a->isSelected());
    sendMouse(m_view.get(), QEvent::MouseButtonRelease, {500, 400}, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(m_scene->calls, QStringList{"insertNodeAt 500,400"});
    QCOMPARE(reset.count(), 1);
}

void TestDiagramScene::linkDrags_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPointF>("release");
    QTest::addColumn<QStringList>("calls");
    // Released off the centre of b, about 3.6 away, which still counts as the node. The call
    // "nothingClicked" comes first in each row, because starting a link selects nothing.
    QTest::newRow("onto another node") << 2 << QPointF(303, 98) << QStringList{"nothingClicked", "insertLinkBetween a b"};
    QTest::newRow("bidirectional") << 3 << QPointF(300, 100) << QStringList{"nothingClicked", "insertLinkBetween a b"};
    // (102, 100) is still inside a, and a link from a node to itself is not drawn this way.
    QTest::newRow("back onto its start") << 2 << QPointF(102, 100) << QStringList{"nothingClicked"};
    QTest::newRow("onto empty ground") << 3 << QPointF(200, 300) << QStringList{"nothingClicked"};
}

void TestDiagramScene::linkDrags()
{
    QFETCH(int, mode);
    QFETCH(QPointF, release);
    QFETCH(QStringList, calls);
    QSignalSpy reset(m_scene.get(), &DiagramScene::resetInstrument);
    m_scene->setMode(mode);
    FakeLink *fake = m_scene->fakeLink();
    sendMouse(m_view.get(), QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(fake->isVisible());
    QCOMPARE(fake->isBidirectional(), mode == 3);
    // Over empty ground, so the end follows the mouse exactly and does not snap to an outline.
    sendMouse(m_view.get(), QEvent::MouseMove, {200, 250}, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(fake->endPoint(), QPointF(200, 250));
    // The same left drag would move the node in the normal mode.
    QCOMPARE(m_a->pos(), QPointF(100, 100));
    sendMouse(m_view.get(), QEvent::MouseMove, release, Qt::NoButton, Qt::LeftButton);
    sendMouse(m_view.get(), QEvent::MouseButtonRelease, release, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(m_scene->calls, calls);
    QVERIFY(!fake->isVisible());
    // The tool is given back once after any drag that began on a node, even when no link came of
    // it.
    QCOMPARE(reset.count(), 1);
    QVERIFY(m_scene->selectedItems().isEmpty());
}

void TestDiagramScene::pressOnNothingInALinkModeStartsNoDrag()
{
    QSignalSpy reset(m_scene.get(), &DiagramScene::resetInstrument);
    m_scene->setMode(DiagramScene::UnidirectionalLink);
    // Starts on empty ground and ends on b. Without a source there is nothing to draw, and the
    // tool stays chosen because no reset is sent.
    dragWith(m_view.get(), Qt::LeftButton, {200, 300}, {300, 100});
    QVERIFY(m_scene->calls.isEmpty());
    QCOMPARE(reset.count(), 0);
    QVERIFY(!m_scene->fakeLink()->isVisible());
}

void TestDiagramScene::typedItemAtFindsTheTopmostOfTheType()
{
    // The point (102, 100) is 2 away from the centres of both nodes, so the higher z value has to
    // decide.
    RoundNode *above = m_scene->addNode({104, 100});
    above->setZValue(2);
    QCOMPARE(m_scene->typedItemAt({102, 100}, DiagramNode::Type), above);
    QCOMPARE(m_scene->typedItemAt({200, 100}, DiagramLink::Type), m_link);
    QCOMPARE(m_scene->typedItemAt({200, 100}, DiagramNode::Type), nullptr);
    // The rubber band is found by neither.
    m_scene->fakeLink()->setSource(m_a);
    // The band runs down from a, past (100, 200), where nothing else lies. A link found there
    // could only be the band, whose type differs from that of a real link.
    m_scene->fakeLink()->setEndPoint({100, 300});
    m_scene->fakeLink()->show();
    QCOMPARE(m_scene->typedItemAt({100, 200}, DiagramLink::Type), nullptr);
}

QTEST_MAIN(TestDiagramScene)
#include "tst_DiagramScene.moc"
