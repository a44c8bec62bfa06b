// The row tree of a node view: rows and their numbers, texts, the order of tasks, the
// groups' look-ups, adding and removing nodes, packet look-ups across nodes, and the
// search for the event at a chart position.
#include "PromptRecorder.h"
#include "ViewTestSupport.h"
#include "model/Hub.h"
#include "model/Task.h"
#include "resources/VesprinResources.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QtTest>

// Checks the row tree over traces that the tests write themselves, so each expected row, index and
// text can be worked out from the test body. A test builds a trace document, loads it through the
// shared fixture into a node, puts that node under a local root or a lone node row, and compares
// what the look-ups return. Qt Test runs the private slots one by one, and a slot ending in _data
// supplies the rows for the slot of the same name without that ending. The nodes belong to the
// fixture and the rows point at them, so the fixture has to outlive every root and node row.
class ViewTreeTests : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the first test function, so the resources are
    // initialised before any test builds a row.
    void initTestCase() { initVesprinResources(); }
    void rowsOfOneNode();
    void tasksFollowPrioritiesWhenGiven_data();
    void tasksFollowPrioritiesWhenGiven();
    void taskTexts_data();
    void taskTexts();
    void groupsFindByIdAfterRemoval();
    void nodeRowWithoutANode();
    void sameNodeIdTwice();
    void removingTheLastNodeLeavesNoRows();
    void packetEventsFollowTheViewOrder();
    void eventIndexAtExamples_data();
    void eventIndexAtExamples();
    void eventIndexAtBeyondTwoSeconds();
    void eventIndexAtAgreesWithAScan_data();
    void eventIndexAtAgreesWithAScan();
    void eventIndexAtOnTheLogarithmicAxis();
    void eventIndexAtWithoutEvents();

private:
    // Shared by all the tests and only ever growing. The number of nodes loaded so far goes into
    // each trace file's name, so a later document with the same node id gets a file of its own.
    NodeFixture fixture;
    PromptRecorder prompt;
};

void ViewTreeTests::rowsOfOneNode()
{
    Node* node = fixture.load(TraceDocument(5, "five").task(1, "t1").task(2, "t2").hub(1, "h1").switchTo(1, 0));
    ViewRoot root(prompt);
    root.addNode(node);
    QVERIFY(root.isNumbered());
    QCOMPARE(root.visibleDescendantCount(), 6);
    // The root is row 0 with an empty text and is not counted as a visible descendant, so seven
    // texts go with a count of 6. Numbers run depth first: the node, its task group with the
    // tasks, then its hub group with the hub. The tasks declare no priority, which shows as a
    // question mark.
    const QStringList texts{"", "[5] five", "Tasks", "[?:1] t1", "[?:2] t2", "Hubs", "[1] h1"};
    const QList<int> kinds{ViewItem::RootKind, ViewItem::NodeKind, ViewItem::TaskGroupKind, ViewItem::TaskKind,
                           ViewItem::TaskKind, ViewItem::HubGroupKind, ViewItem::HubKind};
    for (int row = 0; row < texts.size(); ++row) {
        const ViewItem* item = root.findByRow(row);
        QVERIFY2(item, qPrintable(QString("row %1").arg(row)));
        QCOMPARE(item->text(), texts[row]);
        QCOMPARE(int(item->kind), kinds[row]);
        QCOMPARE(item->rowNumber, row);
    }
    // Rows 0 to 6 exist, so 7 is the first number past the end and has to give null.
    QVERIFY(!root.findByRow(7));
    const ViewItem* nodeRow = root.childById(5);
    QCOMPARE(nodeRow->child(0)->childById(2)->text(), QString("[?:2] t2"));
    QCOMPARE(nodeRow->child(1)->childById(1)->rowInParent, 0);
    QVERIFY(!nodeRow->child(2));
    QVERIFY(!nodeRow->child(0)->childById(9));
}

void ViewTreeTests::tasksFollowPrioritiesWhenGiven_data()
{
    QTest::addColumn<bool>("priorities");
    QTest::addColumn<QList<int>>("order");
    // Tasks 1, 2 and 3 get priorities 20, 30 and 10, so ascending priority gives 3, 1, 2. Without
    // priorities the ids decide.
    QTest::newRow("by priority") << true << QList<int>{3, 1, 2};
    QTest::newRow("by id") << false << QList<int>{1, 2, 3};
}

void ViewTreeTests::tasksFollowPrioritiesWhenGiven()
{
    QFETCH(bool, priorities);
    QFETCH(QList<int>, order);
    TraceDocument document(2, "two");
    document.task(1, "a", priorities ? 20 : -1).task(2, "b", priorities ? 30 : -1).task(3, "c", priorities ? 10 : -1);
    ViewRoot root(prompt);
    root.addNode(fixture.load(document.switchTo(1, 0)));
    const ViewItem* tasks = root.child(0)->child(0);
    QList<int> shown;
    for (int row = 0; row < tasks->childCount(); ++row)
        shown << tasks->child(row)->id;
    QCOMPARE(shown, order);
}

void ViewTreeTests::taskTexts_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("priority");
    QTest::addColumn<QString>("text");
    QTest::newRow("both known") << 5 << 3 << "[3:5] rx";
    // A priority of 256 stands for an unknown one here, and so does -1 in the last row, while a
    // negative id hides only the id half of the text.
    QTest::newRow("no priority") << 5 << 256 << "[?:5] rx";
    QTest::newRow("negative id") << -1 << 3 << "[3:?] rx";
    QTest::newRow("neither") << -1 << 256 << "[?:?] rx";
    QTest::newRow("negative priority reads as unsigned") << 5 << -1 << "[?:5] rx";
}

void ViewTreeTests::taskTexts()
{
    QFETCH(int, id);
    QFETCH(int, priority);
    QFETCH(QString, text);
    Task task(id, priority, "rx", nullptr, Task::USER_TASK, Qt::red);
    QCOMPARE(ViewTask(&task, nullptr).text(), text);
    Hub hub(4, "h", nullptr, 1, Qt::red, false);
    QCOMPARE(ViewHub(&hub, nullptr).text(), QString("[4] h"));
    QCOMPARE(ViewNode(7, nullptr, nullptr).text(), QString("7"));
}

void ViewTreeTests::groupsFindByIdAfterRemoval()
{
    Task a(10, 0, "a", nullptr, Task::USER_TASK, Qt::red);
    Task b(20, 0, "b", nullptr, Task::USER_TASK, Qt::red);
    Task c(30, 0, "c", nullptr, Task::USER_TASK, Qt::red);
    ViewTaskTrain group(nullptr);
    for (Task* task : {&a, &b, &c})
        group.appendChild(ViewTask(task, &group));
    QCOMPARE(group.childById(30)->rowInParent, 2);
    // Removing the first of three rows shifts the places of the others, so both the look-up by id
    // and the stored place in the parent have to follow: id 30 moves from place 2 to place 1.
    group.removeChild(0);
    QCOMPARE(group.childCount(), 2);
    QVERIFY(!group.childById(10));
    QCOMPARE(group.childById(20), group.child(0));
    QCOMPARE(group.childById(30), group.child(1));
    QCOMPARE(group.childById(30)->parent, &group);
    // Rows below the removed one move up, and a row appended after takes the next place.
    QCOMPARE(group.childById(30)->rowInParent, 1);
    Task d(40, 0, "d", nullptr, Task::USER_TASK, Qt::red);
    group.appendChild(ViewTask(&d, &group));
    QCOMPARE(group.childById(40)->rowInParent, 2);
}

// A node row that lost its node still answers: its id for a text, its two empty groups,
// no events; rows and ids it does not hold are null.
void ViewTreeTests::nodeRowWithoutANode()
{
    const ViewNode viewNode(7, nullptr, nullptr);
    QCOMPARE(viewNode.text(), QString("7"));
    QCOMPARE(viewNode.childCount(), 2);
    QCOMPARE(viewNode.child(0)->text(), QString("Tasks"));
    QCOMPARE(viewNode.childById(1)->text(), QString("Hubs"));
    QCOMPARE(viewNode.child(1)->childCount(), 0);
    QVERIFY(!viewNode.child(2));
    QVERIFY(!viewNode.child(-1));
    QVERIFY(!viewNode.child(0)->child(0));
    QVERIFY(!viewNode.child(0)->childById(0));
    QCOMPARE(viewNode.visibleDescendantCount(), 2);
    QCOMPARE(viewNode.eventIndexAt(0, false), -1);
}

void ViewTreeTests::sameNodeIdTwice()
{
    // Both documents declare node 3. The root keeps a row for each, and the look-up by id gives
    // the one added last.
    Node* first = fixture.load(TraceDocument(3, "a").task(1, "t").switchTo(1, 0));
    Node* second = fixture.load(TraceDocument(3, "b").task(1, "t").switchTo(1, 0));
    ViewRoot root(prompt);
    root.addNode(first);
    root.addNode(second);
    QCOMPARE(root.childCount(), 2);
    QCOMPARE(static_cast<ViewNode*>(root.childById(3))->node, second);
    // The root, the first node's row, its two groups and its one task take numbers 0 to 4, so the
    // second node's row is number 5.
    QCOMPARE(root.child(1)->rowNumber, 1 + 1 + 2 + 1);
}

void ViewTreeTests::removingTheLastNodeLeavesNoRows()
{
    Node* node = fixture.load(TraceDocument(4, "four").task(1, "t").switchTo(1, 0));
    ViewRoot root(prompt);
    root.addNode(node);
    // Removing a null node changes nothing, even though the root holds a row.
    root.removeNode(nullptr);
    QCOMPARE(root.childCount(), 1);
    root.removeNode(node);
    QCOMPARE(root.childCount(), 0);
    QCOMPARE(root.visibleDescendantCount(), 0);
    QVERIFY(!root.childById(4));
    QVERIFY(root.isNumbered());
}

void ViewTreeTests::packetEventsFollowTheViewOrder()
{
    // Packet 7 of node 1 goes from node 1 through node 2; node 2 also sends its own packet 7.
    // The kernel runs, so the packet events need no implicit switch to it.
    Node* one = fixture.load(TraceDocument(1, "one")
                                 .task(0, "k")
                                 .switchTo(0, 0)
                                 .packet(SYNC_PACKET_SENDING, 100, 1, 7, 0)
                                 .packet(SYNC_PACKET_SENDING_NOTIFICATION, 150, 1, 7, 0));
    Node* two = fixture.load(TraceDocument(2, "two")
                                 .task(0, "k")
                                 .switchTo(0, 0)
                                 .packet(SYNC_PACKET_ROUTING, 300, 1, 7, 1)
                                 .packet(SYNC_PACKET_SENDING, 400, 2, 7, 0));
    // Node 2 is added first on purpose: the entries have to follow the order of the view, not node
    // ids or times.
    ViewRoot root(prompt);
    root.addNode(two);
    root.addNode(one);
    const auto* viewOfTwo = static_cast<ViewNode*>(root.child(0));
    const auto* viewOfOne = static_cast<ViewNode*>(root.child(1));
    // The key joins the sending node and the packet number, so node 2's own packet 7 at 400 ns is
    // left out. That leaves one entry from node 2 and two from node 1.
    const QVector<PacketRouteEntry> entries = root.packetEvents(*viewOfOne, PacketIndex::packetKey(1, 7), 0);
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0].nodeId, 2);
    QCOMPARE(entries[0].type, int(SYNC_PACKET_ROUTING));
    QCOMPARE(int(entries[0].hop), 1);
    // Node 1's events, newest first.
    QCOMPARE(entries[1].type, int(SYNC_PACKET_SENDING_NOTIFICATION));
    // Event 0 of node 1 is the switch to the kernel task, so the sending at 100 ns is event 1 and
    // comes last, after the notification at 150 ns.
    QCOMPARE(entries[2].eventIndex, 1);
    QCOMPARE(entries[2].nodeId, 1);
    QVERIFY(root.isInOrder(viewOfTwo, viewOfOne));
    // A row counts as in order with itself.
    QVERIFY(root.isInOrder(viewOfOne, viewOfOne));
    QVERIFY(!root.isInOrder(viewOfOne, viewOfTwo));
}

void ViewTreeTests::eventIndexAtExamples_data()
{
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<int>("index");
    const QList<int> three{0, 10, 20};
    // Positions are cast to qint64 because Qt Test matches the type of each value against its
    // column, and a plain int would not fit.
    QTest::newRow("between two events") << three << qint64(15) << 1;
    // A position exactly on an event may give that event or the one before it, depending on the
    // path of the search: 20 gives index 1 among three events, but index 2 among four.
    QTest::newRow("at an event reached from below") << three << qint64(20) << 1;
    QTest::newRow("after the last") << three << qint64(25) << -1;
    QTest::newRow("negative counts as 0") << three << qint64(-5) << 0;
    QTest::newRow("at an event the search stops on") << QList<int>{0, 10, 20, 30} << qint64(20) << 2;
    QTest::newRow("single event") << QList<int>{0} << qint64(0) << 0;
}

void ViewTreeTests::eventIndexAtExamples()
{
    QFETCH(QList<int>, times);
    QFETCH(qint64, position);
    QFETCH(int, index);
    TraceDocument document(6, "six");
    document.task(1, "a").task(2, "b");
    // The tasks alternate, so no switch goes to the task already running.
    for (int i = 0; i < times.size(); ++i)
        document.switchTo(1 + i % 2, quint64(times[i]));
    const ViewNode viewNode(6, fixture.load(document), nullptr);
    QCOMPARE(viewNode.eventIndexAt(position, false), index);
}

// Times past 2^31 ns (about 2.1 s) are searched in 64 bits.
void ViewTreeTests::eventIndexAtBeyondTwoSeconds()
{
    TraceDocument document(6, "six");
    document.task(1, "a").task(2, "b");
    const QList<quint64> times{0, 1000000000, 3000000000, 9000000000};
    for (int i = 0; i < times.size(); ++i)
        document.switchTo(1 + i % 2, times[i]);
    const ViewNode viewNode(6, fixture.load(document), nullptr);
    QCOMPARE(viewNode.eventIndexAt(3000000001, false), 2);
    QCOMPARE(viewNode.eventIndexAt(8999999999, false), 2);
    // 2^32 is 4294967296, between the events at 3 s and 9 s, so the answer is 2. Cut to 32 bits it
    // would be 0 and give index 0.
    QCOMPARE(viewNode.eventIndexAt(qint64(1) << 32, false), 2);
    QCOMPARE(viewNode.eventIndexAt(9000000001, false), -1);
}

void ViewTreeTests::eventIndexAtAgreesWithAScan_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<quint64>("largestGap");
    QTest::newRow("two events") << 2 << quint64(5);
    // Gaps of 0 to 2 ns among seven events make equal times likely.
    QTest::newRow("seven, many at one time") << 7 << quint64(2);
    QTest::newRow("a hundred") << 100 << quint64(40);
    QTest::newRow("a thousand over days") << 1000 << quint64(400000000000);
}

// On traces of random times, several events at one time among them, the search gives
// for every position an event at or before it whose successor is not before it, and
// -1 only outside the trace's span.
void ViewTreeTests::eventIndexAtAgreesWithAScan()
{
    QFETCH(int, count);
    QFETCH(quint64, largestGap);
    // Seeded with the event count, so each data row gets the same trace on every run and a failure
    // can be repeated.
    QRandomGenerator random{quint32(count)};
    TraceDocument document(6, "six");
    document.task(1, "a").task(2, "b");
    QVector<qint64> times;
    quint64 ns = 0;
    for (int i = 0; i < count; ++i) {
        // The first event stays at 0, and a gap of 0 is possible, which puts several events at one
        // time.
        if (i > 0)
            ns += random.generate64() % (largestGap + 1);
        times << qint64(ns);
        document.switchTo(1 + i % 2, ns);
    }
    const ViewNode viewNode(6, fixture.load(document), nullptr);
    QVector<qint64> positions{-1, times.last() + 1, times.last() + 1000000000000};
    for (qint64 time : times)
        positions << time << time - 1 << time + 1;
    // The modulus is the last time plus one, so the last event itself can be drawn and the divisor
    // is never zero.
    for (int i = 0; i < 200; ++i)
        positions << qint64(random.generate64() % (quint64(times.last()) + 1));
    for (qint64 position : positions) {
        const int index = viewNode.eventIndexAt(position, false);
        // Negative positions are searched as 0, so the checks below compare against the clamped
        // value.
        const qint64 p = std::max(position, qint64(0));
        const QByteArray where = QString("position %1 gives %2").arg(position).arg(index).toLatin1();
        if (p > times.last()) {
            QVERIFY2(index == -1, where.constData());
            continue;
        }
        // Checked first, since a failed check leaves the function before the index is used on the
        // list of times.
        QVERIFY2(index >= 0 && index < count, where.constData());
        QVERIFY2(times[index] <= p, where.constData());
        // Equality is allowed on both sides, so with times 0, 4, 4, 6 the position 4 accepts index
        // 0, 1 or 2.
        QVERIFY2(index + 1 == count || p <= times[index + 1], where.constData());
    }
}

void ViewTreeTests::eventIndexAtOnTheLogarithmicAxis()
{
    // Durations of e^1 .. : 100 ns and 10000 ns give log steps of about 4.6 and 9.2.
    TraceDocument document(6, "six");
    document.task(1, "a").task(2, "b").switchTo(1, 0).switchTo(2, 100).switchTo(1, 10100).switchTo(2, 20100);
    const ViewNode viewNode(6, fixture.load(document), nullptr);
    // Summing the logarithms of the gaps puts the events at about 0, 4.6, 13.8 and 23.0. So 5 lies
    // just past event 1, 14 just past event 2, and 30 beyond the last.
    QCOMPARE(viewNode.eventIndexAt(0, true), 0);
    QCOMPARE(viewNode.eventIndexAt(5, true), 1);
    QCOMPARE(viewNode.eventIndexAt(14, true), 2);
    QCOMPARE(viewNode.eventIndexAt(30, true), -1);
}

// A node that has a task but no events gives -1 on both axes, even for position 0.
void ViewTreeTests::eventIndexAtWithoutEvents()
{
    const ViewNode viewNode(6, fixture.load(TraceDocument(6, "empty").task(1, "a")), nullptr);
    QCOMPARE(viewNode.eventIndexAt(0, false), -1);
    QCOMPARE(viewNode.eventIndexAt(0, true), -1);
}

// Supplies main, which creates the application object and runs the slots. The moc output is
// included below because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(ViewTreeTests)
#include "ViewTreeTests.moc"
