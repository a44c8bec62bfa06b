// The clock alignment of the nodes of a view: the pair estimate from shared packets, the
// reference row and the chains through other nodes, the one report per alignment, the
// ends of the time axes and the normalisation of hand-made displacements.
#include "PromptRecorder.h"
#include "ViewTestSupport.h"
#include "resources/VesprinResources.h"
#include "widgets/view/ClockAlignment.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QtTest>

namespace {

// A node that sends packet `number` (sending event and its notification) after a first
// event at 0.
TraceDocument sendingNode(int id, int number, quint64 sent, quint64 notified)
{
    TraceDocument document(id, QString("n%1").arg(id));
    document.task(1, "t").switchTo(1, 0);
    document.packet(SYNC_PACKET_SENDING, sent, id, number, 0);
    return document.packet(SYNC_PACKET_SENDING_NOTIFICATION, notified, id, number, 0);
}

TraceDocument& receive(TraceDocument& document, int from, int number, quint64 received, quint64 notified)
{
    document.packet(SYNC_PACKET_RECEIVING, received, from, number, 1);
    return document.packet(SYNC_PACKET_RECEIVING_NOTIFICATION, notified, from, number, 1);
}

TraceDocument receivingNode(int id, int from, int number, quint64 received, quint64 notified)
{
    TraceDocument document(id, QString("n%1").arg(id));
    document.task(1, "t").switchTo(1, 0);
    return receive(document, from, number, received, notified);
}

qint64 displacementOf(const ViewRoot& root, int row)
{
    return static_cast<ViewNode*>(root.child(row))->displacement;
}

} // namespace

class ClockAlignmentTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initVesprinResources(); }
    void oneNodeNeedsNoAlignment();
    void onePacketBetweenTwoNodes();
    void keysWithASyncMarkerAreSkipped();
    void chainThroughAThirdNode();
    void oneReportPerAlignment();
    void nodeWithoutEvents();
    void normalizeAndRestore();

private:
    NodeFixture fixture;
};

void ClockAlignmentTests::oneNodeNeedsNoAlignment()
{
    PromptRecorder prompt;
    ViewRoot root(prompt);
    root.addNode(fixture.load(sendingNode(1, 7, 1000, 1600)));
    QCOMPARE(displacementOf(root, 0), qint64(0));
    QCOMPARE(root.endTime(), qint64(1600));
    QVERIFY(prompt.informations.isEmpty());
}

// A sends at 1000 (notified at 1600), B receives at 5000 (notified at 5200): the
// estimate is -3800, so A moves 3800 later and B stays.
void ClockAlignmentTests::onePacketBetweenTwoNodes()
{
    PromptRecorder prompt;
    Node* a = fixture.load(sendingNode(1, 7, 1000, 1600));
    Node* b = fixture.load(receivingNode(2, 1, 7, 5000, 5200));
    ViewRoot root(prompt);
    root.addNode(a);
    root.addNode(b);
    QCOMPARE(root.pairDisplacement(a, b), qint64(-3800));
    QCOMPARE(root.pairDisplacement(b, a), qint64(3800));
    QCOMPARE(displacementOf(root, 0), qint64(3800));
    QCOMPARE(displacementOf(root, 1), qint64(0));
    QCOMPARE(static_cast<ViewNode*>(root.child(0))->synchronizedDisplacement, qint64(3800));
    QCOMPARE(root.endTime(), qint64(3800 + 1600));
    QCOMPARE(prompt.informations.size(), 1);
    QCOMPARE(prompt.informations[0].first, QString("Vesprin MP Sync Info"));
    QVERIFY(prompt.informations[0].second.contains("calc displacement: -3800 nsec\n"));
    QVERIFY(prompt.informations[0].second.contains("real displacement: 0 nsec\n"));
}

void ClockAlignmentTests::keysWithASyncMarkerAreSkipped()
{
    const PacketTimes plain(fixture.load(sendingNode(1, 7, 1000, 1600)));
    TraceDocument marked = receivingNode(2, 1, 7, 5000, 5200);
    marked.event(SYNC_MARKER, 5300, TraceDocument::entity(1, 2), 7);
    const PacketTimes withMarker(fixture.load(marked));
    QCOMPARE(withMarker.packets().size(), size_t(0));
    QCOMPARE(ClockAlignment::pairDisplacement(plain, withMarker), qint64(0));

    // A second packet without a marker still aligns the pair.
    TraceDocument twoPackets = sendingNode(1, 7, 1000, 1600);
    twoPackets.packet(SYNC_PACKET_SENDING, 2000, 1, 8, 0).packet(SYNC_PACKET_SENDING_NOTIFICATION, 2600, 1, 8, 0);
    receive(marked, 1, 8, 6000, 6200);
    QCOMPARE(ClockAlignment::pairDisplacement(PacketTimes(fixture.load(twoPackets)), PacketTimes(fixture.load(marked))),
             qint64(-3800));
}

// X and Y share a packet, Y and Z share one, X and Z none: X's row is the reference, so
// Z is placed through Y.
void ClockAlignmentTests::chainThroughAThirdNode()
{
    PromptRecorder prompt;
    Node* x = fixture.load(sendingNode(1, 7, 5000, 5600));
    TraceDocument y = receivingNode(2, 1, 7, 1000, 1200);
    y.packet(SYNC_PACKET_SENDING, 2000, 2, 9, 0).packet(SYNC_PACKET_SENDING_NOTIFICATION, 2600, 2, 9, 0);
    Node* z = fixture.load(receivingNode(3, 2, 9, 4000, 4200));
    ViewRoot root(prompt);
    root.addNode(x);
    root.addNode(fixture.load(y));
    root.addNode(z);
    QCOMPARE(root.pairDisplacement(x, z), qint64(0));
    QCOMPARE(displacementOf(root, 0), qint64(0));
    QCOMPARE(displacementOf(root, 1), qint64(4200));
    QCOMPARE(displacementOf(root, 2), qint64(2400));

    const QVector<QVector<qint64>> matrix{{0, 4200, 0}, {-4200, 0, -1800}, {0, 1800, 0}};
    QCOMPARE(ClockAlignment::displacements(matrix), (QVector<qint64>{0, 4200, 2400}));
    // No positive entry: row 0 is the reference.
    QCOMPARE(ClockAlignment::displacements({{0, -5}, {0, 0}}), (QVector<qint64>{0, -5}));
}

// However many nodes a view aligns, the user gets one box with every pair in it.
void ClockAlignmentTests::oneReportPerAlignment()
{
    PromptRecorder prompt;
    ViewRoot root(prompt);
    root.addNode(fixture.load(sendingNode(1, 7, 1000, 1600)));
    root.addNode(fixture.load(receivingNode(2, 1, 7, 5000, 5200)));
    root.addNode(fixture.load(receivingNode(3, 1, 7, 3000, 3100)));
    QCOMPARE(prompt.informations.size(), 2);
    const QString report = prompt.informations.last().second;
    QCOMPARE(report.count("calc displacement:"), 3);
    QVERIFY(report.startsWith("[1] n1 / [2] n2\n"));
    QVERIFY(report.contains("[2] n2 / [3] n3\n"));
    root.removeNode(fixture.nodes.back().get());
    QCOMPARE(prompt.informations.size(), 3);
    QCOMPARE(prompt.informations.last().second.count("calc displacement:"), 1);
}

void ClockAlignmentTests::nodeWithoutEvents()
{
    PromptRecorder prompt;
    ViewRoot root(prompt);
    Node* empty = fixture.load(TraceDocument(9, "empty").task(1, "t"));
    root.addNode(empty);
    QCOMPARE(root.endTime(), qint64(0));
    QCOMPARE(root.logEnd(), qint64(0));
    root.addNode(fixture.load(sendingNode(1, 7, 1000, 1600)));
    QCOMPARE(displacementOf(root, 0), qint64(0));
    QCOMPARE(root.endTime(), qint64(1600));
    QCOMPARE(prompt.informations.size(), 1);
    QVERIFY(prompt.informations[0].second.contains("real displacement: none, a trace without events"));
    QVERIFY(prompt.informations[0].second.contains("calc displacement: 0 nsec"));
}

void ClockAlignmentTests::normalizeAndRestore()
{
    PromptRecorder prompt;
    ViewRoot root(prompt);
    root.addNode(fixture.load(sendingNode(1, 7, 1000, 1600)));
    root.addNode(fixture.load(receivingNode(2, 1, 7, 5000, 5200)));
    auto* a = static_cast<ViewNode*>(root.child(0));
    auto* b = static_cast<ViewNode*>(root.child(1));
    a->displacement = 500;
    b->displacement = 200;
    root.normalizeDisplacements();
    QCOMPARE(a->displacement, qint64(300));
    QCOMPARE(b->displacement, qint64(0));
    QCOMPARE(root.endTime(), qint64(5200));
    root.restoreSynchronizedDisplacements();
    root.normalizeDisplacements();
    QCOMPARE(a->displacement, qint64(3800));
    QCOMPARE(b->displacement, qint64(0));
    QCOMPARE(root.endTime(), qint64(5400));
}

QTEST_MAIN(ClockAlignmentTests)
#include "ClockAlignmentTests.moc"
