// The clock alignment of the nodes of a view: the pair estimate from the bounds that
// shared packets set, on hand-made packets and on generated chains whose clocks are
// known, the reference row and the chains through other nodes, the one report per
// alignment, the ends of the time axes and the normalisation of the displacements.
#include "PromptRecorder.h"
#include "ViewTestSupport.h"
#include "arrowcheck/ArrowCausality.h"
#include "arrowcheck/PacketArrowCheck.h"
#include "resources/VesprinResources.h"
#include "tracegen/ClockedChain.h"
#include "model/TimeCourse.h"
#include "widgets/view/ClockAlignment.h"
#include "widgets/view/PacketPairing.h"
#include "widgets/view/RoundMatch.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <vector>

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

// One packet between nodes 1 (A) and 2 (B): who sends it, and the times of the sending
// and receiving events and their notifications (0: the node logs none).
struct SharedPacket {
    bool aSends;
    int number;
    quint64 sent, sentNotified, received, receivedNotified;
};

// The displacements of a matrix whose pairs are all trusted alike.
QVector<qint64> evenlyTrusted(const QVector<QVector<qint64>>& matrix)
{
    return ClockAlignment::displacements(matrix, QVector<QVector<double>>(matrix.size(), QVector<double>(matrix.size(), 1)));
}

// The matrix of nodes 100 ns apart, but for the pairs given, whose entries are wrong.
QVector<QVector<qint64>> spacedBy100(int n, const QVector<std::tuple<int, int, qint64>>& wrong)
{
    QVector<QVector<qint64>> matrix(n, QVector<qint64>(n, 0));
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k)
            matrix[i][k] = 100 * (k - i);
    for (const auto& pair : wrong) {
        matrix[std::get<0>(pair)][std::get<1>(pair)] = std::get<2>(pair);
        matrix[std::get<1>(pair)][std::get<0>(pair)] = -std::get<2>(pair);
    }
    return matrix;
}

// Node 1 sends 600 packets over node 3 to node 2 from 10 ms on, 100 to 400 us apart at
// random, its numbers moving on by 1,024 (a round of 64 packets, about 16 ms); each hop
// takes 40 to 76 us. Node 3 and node 2 log each event's notification 20 us after it,
// node 1 a packet's notification `notifiedAfter` ns after sending it (when the
// receiver's answer is back). Node 1 logs no packet events from 50 ms until just after it
// sent packet 359 (about 3 rounds), while it sends on: of the last packets it sent in
// that silence it logs the notification alone.
class SilentSenderChain
{
public:
    static constexpr int nodes = 3; // the sender, the router and the receiver, in the packets' way

    explicit SilentSenderChain(quint64 notifiedAfter)
    {
        constexpr quint64 us = 1000;
        const int ids[nodes] = {1, 3, 2};
        const int types[nodes] = {SYNC_PACKET_SENDING, SYNC_PACKET_ROUTING, SYNC_PACKET_RECEIVING};
        std::mt19937 random(5);
        std::vector<quint64> sent{10000 * us};
        while (sent.size() < 600)
            sent.push_back(sent.back() + (100 + random() % 300) * us);
        const quint64 silentUntil = sent[359] + 1 * us;
        std::vector<std::vector<Logged>> logged(nodes);
        for (int packet = 0; packet < int(sent.size()); ++packet) {
            quint64 at = sent[size_t(packet)];
            for (int hop = 0; hop < nodes; ++hop) {
                at += hop == 0 ? 0 : (40 + quint64(packet * (hop == 1 ? 53 : 29)) % 37) * us;
                const quint64 notified = hop == 0 ? at + notifiedAfter : at + 20 * us;
                const auto logs = [&](quint64 ns) { return hop > 0 || ns < 50000 * us || ns >= silentUntil; };
                if (logs(at))
                    logged[size_t(hop)].push_back({at, types[hop], packet, hop});
                if (logs(notified))
                    logged[size_t(hop)].push_back({notified, -types[hop], packet, hop});
            }
        }
        for (int hop = 0; hop < nodes; ++hop) {
            std::vector<Logged>& events = logged[size_t(hop)];
            std::sort(events.begin(), events.end(), [](const Logged& x, const Logged& y) { return x.ns < y.ns; });
            TraceDocument document(ids[hop], QString("n%1").arg(ids[hop]));
            document.task(1, "t").switchTo(1, 0);
            std::map<std::pair<int, qint64>, int> packets;
            for (const Logged& event : events) {
                document.packet(event.type, event.ns, 1, int(1 + quint32(event.packet) * 1024 % 65536), event.hop);
                packets[{event.type, qint64(event.ns)}] = event.packet;
            }
            traces.push_back(document);
            packetOfEvent.push_back(packets);
        }
    }

    std::vector<TraceDocument> traces;
    // Per node, the packet of each packet event by its type and time (the trace starts at 0).
    std::vector<std::map<std::pair<int, qint64>, int>> packetOfEvent;

private:
    struct Logged {
        quint64 ns;
        int type;
        int packet;
        int hop;
    };
};

// One end of an arrow: the row in the view and the record.
using ArrowEnd = std::pair<int, int>;
using ArrowEnds = std::pair<ArrowEnd, ArrowEnd>;

ArrowEnds arrowBetween(ArrowEnd x, ArrowEnd y)
{
    return x < y ? ArrowEnds{x, y} : ArrowEnds{y, x};
}

// The arrows between consecutive events of each packet on the nodes of the chain viewed
// (indices in the packets' way, one per row), and between consecutive notifications,
// which travel back.
std::set<ArrowEnds> trueArrows(const SilentSenderChain& chain, const std::vector<int>& viewed, const ViewRoot& root)
{
    // Per packet and kind, its viewed events by where they lie on its way.
    std::map<std::pair<int, bool>, std::vector<std::pair<int, ArrowEnd>>> onTheWay;
    for (int row = 0; row < root.childCount(); ++row) {
        const Node& node = *root.viewNode(row)->node;
        const auto& packets = chain.packetOfEvent[size_t(viewed[size_t(row)])];
        for (int record = 0; record < node.eventCount(); ++record) {
            const int type = node.record(record).type;
            const auto packet = packets.find({type, node.relTs(record)});
            if (isPacketEvent(type) && packet != packets.end())
                onTheWay[{packet->second, type < 0}].push_back(
                    {type < 0 ? -viewed[size_t(row)] : viewed[size_t(row)], {row, record}});
        }
    }
    std::set<ArrowEnds> arrows;
    for (auto& packet : onTheWay) {
        std::sort(packet.second.begin(), packet.second.end());
        for (size_t i = 1; i < packet.second.size(); ++i)
            arrows.insert(arrowBetween(packet.second[i - 1].second, packet.second[i].second));
    }
    return arrows;
}

// The arrows the chart draws between two nodes of the view.
std::set<ArrowEnds> drawnArrows(const ViewRoot& root)
{
    QHash<int, int> rowOfId;
    for (int row = 0; row < root.childCount(); ++row)
        rowOfId.insert(root.viewNode(row)->node->id, row);
    std::set<ArrowEnds> arrows;
    for (int row = 0; row < root.childCount(); ++row) {
        const ViewNode& own = *root.viewNode(row);
        for (int record = 0; record < own.node->eventCount(); ++record) {
            for (const PacketArrow& arrow : root.arrowsOf(own, record, own.node->record(record))) {
                if (!arrow.sameNode)
                    arrows.insert(arrowBetween({row, record}, {rowOfId.value(arrow.target.nodeId), arrow.target.eventIndex}));
            }
        }
    }
    return arrows;
}

// Each arrow of one set that the other lacks, told as `what`.
QStringList arrowsMissingIn(const std::set<ArrowEnds>& arrows, const std::set<ArrowEnds>& other, const QString& what)
{
    QStringList told;
    for (const ArrowEnds& arrow : arrows) {
        if (!other.count(arrow))
            told << QString("%1: row %2 record %3 to row %4 record %5")
                        .arg(what)
                        .arg(arrow.first.first)
                        .arg(arrow.first.second)
                        .arg(arrow.second.first)
                        .arg(arrow.second.second);
    }
    return told;
}

// Node 1 sends packets of several flows, each numbered on its own (first number and
// step), in turns: a packet every 80 us from 1 ms on, its notification 200 us after it,
// when the next packets have gone. Node 2 receives the packets of the
// flows to it 60 us after their sending and logs their notifications 10 us later; the
// other flows go to nodes not viewed. Node 1's trace may open with packet events before
// its first task switch (50 us before the packet given, -1: it opens with one), and
// node 2's may hold packet events only.
class TwoNodeFlows
{
public:
    struct Flow {
        int first;
        int step;
        bool toNode2;
    };

    TwoNodeFlows(const std::vector<Flow>& flows, int packetsPerFlow, int senderUntimedPackets, bool receiverPacketsOnly)
    {
        constexpr quint64 us = 1000;
        std::vector<Logged> logged[2];
        if (senderUntimedPackets < 0)
            logged[0].push_back({0, L1_TASK_SWITCH, 0, -1});
        if (!receiverPacketsOnly)
            logged[1].push_back({0, L1_TASK_SWITCH, 0, -1});
        int packet = 0;
        for (int i = 0; i < packetsPerFlow; ++i) {
            for (const Flow& flow : flows) {
                const quint64 sent = 1000 * us + quint64(packet) * 80 * us;
                const int number = int(quint32(flow.first + i * flow.step) % 65536);
                logged[0].push_back({sent, SYNC_PACKET_SENDING, number, flow.toNode2 ? packet : -1});
                logged[0].push_back({sent + 200 * us, SYNC_PACKET_SENDING_NOTIFICATION, number, flow.toNode2 ? packet : -1});
                if (packet == senderUntimedPackets)
                    logged[0].push_back({sent - 50 * us, L1_TASK_SWITCH, 0, -1});
                if (flow.toNode2) {
                    logged[1].push_back({sent + 60 * us, SYNC_PACKET_RECEIVING, number, packet});
                    logged[1].push_back({sent + 70 * us, SYNC_PACKET_RECEIVING_NOTIFICATION, number, packet});
                }
                ++packet;
            }
        }
        for (int node = 0; node < 2; ++node) {
            std::vector<Logged>& events = logged[node];
            std::stable_sort(events.begin(), events.end(), [](const Logged& x, const Logged& y) { return x.ns < y.ns; });
            TraceDocument document(node + 1, QString("n%1").arg(node + 1));
            document.task(1, "t");
            for (const Logged& event : events) {
                if (event.type == L1_TASK_SWITCH)
                    document.switchTo(1, event.ns);
                else
                    document.packet(event.type, event.ns, 1, event.number, node);
                if (event.packet >= 0)
                    packetOfEvent[node][{event.type, event.ns}] = event.packet;
            }
            traces.push_back(document);
        }
    }

    // Node 1's sending event with node 2's receiving event, and their notifications, in a
    // view of the two in this order.
    std::set<ArrowEnds> trueArrows(const ViewRoot& root) const
    {
        std::map<std::pair<int, bool>, std::vector<ArrowEnd>> ends;
        for (int node = 0; node < 2; ++node) {
            const Node& read = *root.viewNode(node)->node;
            for (int record = 0; record < read.eventCount(); ++record) {
                const auto packet = packetOfEvent[node].find({read.record(record).type, read.events.at(record).ts});
                if (packet != packetOfEvent[node].end())
                    ends[{packet->second, packet->first.first < 0}].push_back({node, record});
            }
        }
        std::set<ArrowEnds> arrows;
        for (const auto& packet : ends) {
            if (packet.second.size() == 2)
                arrows.insert(arrowBetween(packet.second[0], packet.second[1]));
        }
        return arrows;
    }

    std::vector<TraceDocument> traces;

private:
    struct Logged {
        quint64 ns;
        int type;
        int number;
        int packet; // of a flow to node 2, -1 for the others and task switches
    };
    // Per node, the packet to node 2 of each of its events by type and time (ns).
    std::map<std::pair<int, quint64>, int> packetOfEvent[2];
};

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
    void packetEventsBeforeTheFirstTimedRecordBoundNothing();
    void tracesThatOpenWithPacketEvents_data();
    void tracesThatOpenWithPacketEvents();
    void chainThroughAThirdNode();
    void unrelatedGroupsAreEachAligned();
    void wrongPairsAreOutvoted();
    void lessTrustedPairsGiveWay_data();
    void lessTrustedPairsGiveWay();
    void crossingBoundsAreReported();
    void placementKeepsWithinWhatThePairsAdmit_data();
    void placementKeepsWithinWhatThePairsAdmit();
    void boundsOfSharedPackets_data();
    void boundsOfSharedPackets();
    void routersAreOrderedByHop();
    void packetsOfTwoSendingTasks_data();
    void packetsOfTwoSendingTasks();
    void oneRoundHoldsTwoPackets_data();
    void oneRoundHoldsTwoPackets();
    void generatedPair_data();
    void generatedPair();
    void generatedChainOfFourNodes_data();
    void generatedChainOfFourNodes();
    void driftingClocksStayWithinTheirPairsRanges();
    void rangesOfDriftingPairsPlaceTheNodes_data();
    void rangesOfDriftingPairsPlaceTheNodes();
    void timePerNumberOverManyTicks_data();
    void timePerNumberOverManyTicks();
    void wrappedPacketNumbers_data();
    void wrappedPacketNumbers();
    void familyOfSets_data();
    void familyOfSets();
    void arrowsJoinTheAlignedPackets();
    void arrowsJoinThePairedPackets_data();
    void arrowsJoinThePairedPackets();
    void unpairedPacketsJoinTheNearestRound_data();
    void unpairedPacketsJoinTheNearestRound();
    void notificationsOfASilentSendersLastPacketsAreJoined_data();
    void notificationsOfASilentSendersLastPacketsAreJoined();
    void arrowsTheTracesDecide_data();
    void arrowsTheTracesDecide();
    void earliestNodeStartsAtZero();
    void nothingOverflows();
    void oneReportPerAlignment();
    void aNodeThatJoinsIsAlignedAfresh();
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

// A's trace opens with the sending of packet 7 at 1000, before its first task switch at
// 2000, so the reader stands it at 0: that time is the trace's own guess, no evidence.
// Packet 8 alone bounds the offset: A sends it at 3000 (2000 on its time line), B
// receives it at 7000, so the offset is at least -5000; packet 7, received at 4000, would
// have put it at -4000.
void ClockAlignmentTests::packetEventsBeforeTheFirstTimedRecordBoundNothing()
{
    TraceDocument a(1, "a");
    a.task(1, "t").packet(SYNC_PACKET_SENDING, 1000, 1, 7, 0).switchTo(1, 2000);
    a.packet(SYNC_PACKET_SENDING, 3000, 1, 8, 0);
    TraceDocument b = receivingNode(2, 1, 7, 4000, 0);
    b.packet(SYNC_PACKET_RECEIVING, 7000, 1, 8, 1);
    const PacketTimes timesOfA(fixture.load(a));
    QCOMPARE(timesOfA.packets().size(), size_t(1));
    QCOMPARE(timesOfA.packets().front().number, qint64(8));
    QCOMPARE(ClockAlignment::pairDisplacement(timesOfA, PacketTimes(fixture.load(b))), qint64(-5000));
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
    QCOMPARE(evenlyTrusted(matrix), (QVector<qint64>{0, 4200, 2400}));
    // No positive entry: row 0 is the reference.
    QCOMPARE(evenlyTrusted({{0, -5}, {0, 0}}), (QVector<qint64>{0, -5}));
}

// Nodes 1 and 2 share a packet, nodes 3 and 4 another, and no packet relates the two
// pairs: each pair is aligned as if it were viewed alone (before, the pair without the
// reference kept its nodes' own times, 1800 ns apart).
void ClockAlignmentTests::unrelatedGroupsAreEachAligned()
{
    PromptRecorder prompt;
    ViewRoot root(prompt);
    root.addNode(fixture.load(sendingNode(1, 7, 1000, 1600)));
    root.addNode(fixture.load(receivingNode(2, 1, 7, 5000, 5200)));
    root.addNode(fixture.load(sendingNode(3, 9, 4000, 4100)));
    root.addNode(fixture.load(receivingNode(4, 3, 9, 2000, 2100)));
    // A: +3800 (pair 1-2); B: pair 3-4 puts node 4 at +2000 against node 3.
    QCOMPARE(displacementOf(root, 0), qint64(3800));
    QCOMPARE(displacementOf(root, 1), qint64(0));
    QCOMPARE(displacementOf(root, 2), qint64(0));
    QCOMPARE(displacementOf(root, 3), qint64(2000));

    const QVector<QVector<qint64>> matrix{{0, 500, 0, 0}, {-500, 0, 0, 0}, {0, 0, 0, -300}, {0, 0, 300, 0}};
    std::vector<int> groups;
    QCOMPARE(ClockAlignment::displacements(matrix, QVector<QVector<double>>(4, QVector<double>(4, 1)), &groups),
             (QVector<qint64>{0, 500, 300, 0}));
    QCOMPARE(groups, (std::vector<int>{1, 1, 2, 2}));
}

// Nodes 100 ns apart whose pairs with the last node were paired wrongly (milliseconds off):
// with four nodes, one pair, which the two ways through the others outvote; with seven,
// three pairs that lie on one side, more than the three that agree but scattered: the
// ways that agree place the last node, and the wrong pairs move no other.
void ClockAlignmentTests::wrongPairsAreOutvoted()
{
    QCOMPARE(evenlyTrusted(spacedBy100(4, {{0, 3, 5000000}})), (QVector<qint64>{0, 100, 200, 300}));
    QCOMPARE(evenlyTrusted(spacedBy100(7, {{0, 6, 50000000}, {1, 6, 20000000}, {2, 6, 8800000}})),
             (QVector<qint64>{0, 100, 200, 300, 400, 500, 600}));
}

using WrongPairs = QVector<std::tuple<int, int, qint64>>;
using PairTrusts = QVector<std::tuple<int, int, double>>;
Q_DECLARE_METATYPE(WrongPairs)
Q_DECLARE_METATYPE(OffsetWindow)
Q_DECLARE_METATYPE(PairTrusts)

void ClockAlignmentTests::lessTrustedPairsGiveWay_data()
{
    QTest::addColumn<int>("nodes");
    QTest::addColumn<WrongPairs>("wrong");
    QTest::addColumn<PairTrusts>("trusts"); // the others are trusted 1
    QTest::addColumn<QVector<qint64>>("displacements");
    // Of three pairs one is wrong: no vote tells which, their trust does; the wrong pair
    // holds the largest entry, so one of its nodes is the reference.
    QTest::newRow("triangle, the reference's pair with the next node")
        << 3 << WrongPairs{{0, 1, 57000000}} << PairTrusts{{0, 1, 0.01}} << QVector<qint64>{0, 100, 200};
    QTest::newRow("triangle, the pair of the two others")
        << 3 << WrongPairs{{1, 2, 96000000}} << PairTrusts{{1, 2, 0.01}} << QVector<qint64>{-100, 0, 100};
    QTest::newRow("triangle, a wrong pair a round below")
        << 3 << WrongPairs{{0, 2, -49000000}} << PairTrusts{{0, 2, 0.01}} << QVector<qint64>{-200, -100, 0};
    // Two of the reference's three pairs are wrong: the ways through its one good pair,
    // trusted better, place the others.
    QTest::newRow("four nodes, the reference's pairs with two of them")
        << 4 << WrongPairs{{0, 2, 16000000}, {0, 3, 17500000}} << PairTrusts{{0, 2, 0.01}, {0, 3, 0.01}}
        << QVector<qint64>{0, 100, 200, 300};
    // The reference's best trusted pair is wrong, though less trusted than its two good
    // ones together: placing from the reference would follow it first and then place the
    // others by it; placing from the best pair of all leaves the reference to the last,
    // where its good pairs outweigh the wrong one.
    QTest::newRow("four nodes, the reference's best pair")
        << 4 << WrongPairs{{0, 2, 16000000}} << PairTrusts{{0, 2, 0.15}, {0, 1, 0.1}, {0, 3, 0.1}}
        << QVector<qint64>{0, 100, 200, 300};
    // Trust weighs only among as many ways: two good ways outvote a wrong one trusted
    // more than both together.
    QTest::newRow("four nodes, one wrong pair trusted more than two good ones")
        << 4 << WrongPairs{{2, 3, 9000000}} << PairTrusts{{2, 3, 1}, {0, 3, 0.1}, {1, 3, 0.1}}
        << QVector<qint64>{-200, -100, 0, 100};
    // Two wrong ways that agree (a node that counted a sender's rounds wrong) have no say
    // against a good one trusted a hundred times better than each: placed from the best
    // pair, node 2's, the node comes last, when both wrong ways are there.
    QTest::newRow("four nodes, two agreeing wrong pairs trusted far less than a good one")
        << 4 << WrongPairs{{1, 2, 100 - 9000000}, {1, 3, 200 - 9000000}}
        << PairTrusts{{1, 2, 0.01}, {1, 3, 0.01}, {2, 3, 2}} << QVector<qint64>{-200, -100, 0, 100};
}

// Nodes 100 ns apart, some of whose pairs are wrong, some trusted less than others.
void ClockAlignmentTests::lessTrustedPairsGiveWay()
{
    QFETCH(int, nodes);
    QFETCH(WrongPairs, wrong);
    QFETCH(PairTrusts, trusts);
    QFETCH(QVector<qint64>, displacements);
    QVector<QVector<double>> trust(nodes, QVector<double>(nodes, 1));
    for (const auto& pair : trusts)
        trust[std::get<0>(pair)][std::get<1>(pair)] = trust[std::get<1>(pair)][std::get<0>(pair)] = std::get<2>(pair);
    QCOMPARE(ClockAlignment::displacements(spacedBy100(nodes, wrong), trust), displacements);
}

// A's packet reaches B no earlier than -4000 (A sends at 1000, B receives at 5000); B's,
// a millisecond later, puts the offset at most at -4500 (B sends at 1006000, A receives
// at 1001500): a drift of 0.05 % that one constant cannot follow. The pair lies half-way
// between the crossing bounds and the box says by how much they cross; the packets of
// one way alone cross nothing.
void ClockAlignmentTests::placementKeepsWithinWhatThePairsAdmit_data()
{
    constexpr double open = std::numeric_limits<double>::infinity();
    QTest::addColumn<OffsetWindow>("fromFirst");  // what the pair of nodes 0 and 2 admits
    QTest::addColumn<OffsetWindow>("fromSecond"); // what the pair of nodes 1 and 2 admits
    QTest::addColumn<qint64>("second");           // where node 1 lies from node 0
    QTest::addColumn<qint64>("third");            // where node 2 lies from node 0
    QTest::newRow("no windows") << OffsetWindow{} << OffsetWindow{} << qint64(10) << qint64(300);
    QTest::newRow("a window binds") << OffsetWindow{200, open} << OffsetWindow{650, 900} << qint64(-45) << qint64(605);
    QTest::newRow("windows that admit no place together bind nothing")
        << OffsetWindow{200, 400} << OffsetWindow{650, 900} << qint64(10) << qint64(300);
    QTest::newRow("a crossed window binds nothing") << OffsetWindow{200, open} << OffsetWindow{900, 650} << qint64(10)
                                                    << qint64(300);
}

// Node 1 lies 10 ns from node 0 (their pair trusted most, admitting -100 to 100); node 2
// is placed last, by the way from node 0 at 300 (trusted ten times more) and the way from
// node 1 at 700, which agree within a millisecond: at 300, where no window of the pairs
// tells otherwise. Where the pair of nodes 1 and 2 admits node 2 only 650 to 900 from
// node 1, the nodes move as little as it takes, half-way between the nearest places below
// (node 0 at -250, node 1 at -350, node 2 at 300) and above (node 2 at 660) that every
// window admits, so that no packet of any pair arrives before it was sent.
void ClockAlignmentTests::placementKeepsWithinWhatThePairsAdmit()
{
    QFETCH(OffsetWindow, fromFirst);
    QFETCH(OffsetWindow, fromSecond);
    QFETCH(qint64, second);
    QFETCH(qint64, third);
    const QVector<QVector<qint64>> matrix{{0, 10, 300}, {-10, 0, 690}, {-300, -690, 0}};
    const QVector<QVector<double>> trust{{0, 100, 10}, {100, 0, 1}, {10, 1, 0}};
    const auto reversed = [](const OffsetWindow& window) { return OffsetWindow{-window.high, -window.low}; };
    const ClockAlignment::OffsetWindows windows{{OffsetWindow{}, OffsetWindow{-100, 100}, fromFirst},
                                                {OffsetWindow{-100, 100}, OffsetWindow{}, fromSecond},
                                                {reversed(fromFirst), reversed(fromSecond), OffsetWindow{}}};
    const QVector<qint64> displacements = ClockAlignment::displacements(matrix, trust, nullptr, windows);
    QCOMPARE(displacements[1] - displacements[0], second);
    QCOMPARE(displacements[2] - displacements[0], third);
}

void ClockAlignmentTests::crossingBoundsAreReported()
{
    PromptRecorder prompt;
    TraceDocument a = sendingNode(1, 7, 1000, 1600);
    receive(a, 2, 8, 1001500, 1001600);
    TraceDocument b = receivingNode(2, 1, 7, 5000, 5200);
    b.packet(SYNC_PACKET_SENDING, 1006000, 2, 8, 0);
    b.packet(SYNC_PACKET_SENDING_NOTIFICATION, 1006100, 2, 8, 0);
    ViewRoot root(prompt);
    root.addNode(fixture.load(a));
    root.addNode(fixture.load(b));
    QCOMPARE(displacementOf(root, 0) - displacementOf(root, 1), qint64(4250));
    QCOMPARE(prompt.informations.size(), 1);
    QVERIFY2(prompt.informations[0].second.contains(
                 "calc displacement: -4250 nsec\n"
                 "no displacement keeps every packet after its sending: their bounds cross by 500 nsec\n"),
             qPrintable(prompt.informations[0].second));

    ViewRoot oneWay(prompt);
    oneWay.addNode(fixture.load(sendingNode(1, 7, 1000, 1600)));
    oneWay.addNode(fixture.load(receivingNode(2, 1, 7, 5000, 5200)));
    QVERIFY(!prompt.informations.last().second.contains("cross"));
}

Q_DECLARE_METATYPE(QList<SharedPacket>)

void ClockAlignmentTests::boundsOfSharedPackets_data()
{
    QTest::addColumn<QList<SharedPacket>>("packets");
    QTest::addColumn<qint64>("displacement");
    // B's receipt at 5000 is no earlier than A's send at 1000: the offset is at least
    // -4000, and the spans guess a transfer of (600 - 200) / 2.
    const SharedPacket first{true, 7, 1000, 1600, 5000, 5200};
    QTest::newRow("one packet") << QList<SharedPacket>{first} << qint64(-3800);
    // A negative guess of the transfer time counts as none.
    QTest::newRow("one packet whose receiver takes longer")
        << QList<SharedPacket>{{true, 7, 1000, 1100, 5000, 5400}} << qint64(-4000);
    // Bounds -4000 at 5000 and -3500 at 5500: their line at the middle, 5250, is -3750;
    // the smaller guess of the transfer time, (100 - 50) / 2, is added.
    QTest::newRow("two packets one way: the tightest bound at the middle")
        << QList<SharedPacket>{first, {true, 8, 2000, 2100, 5500, 5550}} << qint64(-3725);
    // B sends at 6000 and A receives at 3000: the offset is at most -3000; half-way
    // between the bounds.
    QTest::newRow("one packet each way: half-way between the bounds")
        << QList<SharedPacket>{first, {false, 9, 6000, 6100, 3000, 3050}} << qint64(-3500);
    // B's receipt at 3400 of A's send at 500 would put the offset at least at -2900,
    // above the upper bound -3000 of B's packet (and no drift of a clock bridges the
    // 100 ns over the 2600 ns between them): it is left out.
    QTest::newRow("a pair that contradicts the others is left out")
        << QList<SharedPacket>{{true, 8, 500, 600, 3400, 3450}, first, {false, 9, 6000, 6100, 3000, 3050}}
        << qint64(-3500);
    // Without notifications there is no guess of the transfer time: the bound alone, and
    // so where one node logs none.
    QTest::newRow("one packet without notifications") << QList<SharedPacket>{{true, 7, 1000, 0, 5000, 0}}
                                                      << qint64(-4000);
    QTest::newRow("one packet whose receiver logs no notification")
        << QList<SharedPacket>{{true, 7, 1000, 1600, 5000, 0}} << qint64(-4000);
    QTest::newRow("one packet each way without notifications: half-way between the bounds")
        << QList<SharedPacket>{{true, 7, 1000, 0, 5000, 0}, {false, 9, 6000, 0, 3000, 0}} << qint64(-3500);
    // Lower bounds -900 at 100000 and 1100 at 500000 drift by 0.5 %; the upper bound 500
    // at 300000 lies 400 above their line: the line half-way is 300 at the middle. A
    // constant offset would give (1100 + 500) / 2.
    QTest::newRow("bounds of both ways taking turns: the drift is fitted")
        << QList<SharedPacket>{{true, 7, 99100, 99200, 100000, 100100},
                               {false, 8, 300000, 300100, 300500, 300600},
                               {true, 9, 501100, 501200, 500000, 500100}}
        << qint64(300);
    // One lower bound, 0 at 500000, between upper bounds 10000 at 100000 and 100 at
    // 900000: the line that keeps the most room to them falls as steeply as clocks may
    // drift apart (1 %), 2050 at the middle, where B's last packet would arrive before
    // it was sent; held within what the packets admit of one constant, 0 to 100.
    QTest::newRow("a drift line beyond what the packets admit: held within")
        << QList<SharedPacket>{{false, 8, 100000, 0, 110000, 0}, {true, 7, 500000, 0, 500000, 0},
                               {false, 9, 900000, 0, 900100, 0}}
        << qint64(100);
    // The upper bound comes before both lower ones: no drift can be told, the offset is
    // taken as constant between the tightest bounds, 1100 and 500.
    QTest::newRow("bounds of both ways apart in time: a constant offset")
        << QList<SharedPacket>{{false, 8, 50000, 50100, 50500, 50600},
                               {true, 7, 99100, 99200, 100000, 100100},
                               {true, 9, 501100, 501200, 500000, 500100}}
        << qint64(800);
}

// The packets of a pair bound the offset of its clocks; the pair gives the same answer
// either way round.
void ClockAlignmentTests::boundsOfSharedPackets()
{
    QFETCH(QList<SharedPacket>, packets);
    QFETCH(qint64, displacement);
    TraceDocument a(1, "a");
    TraceDocument b(2, "b");
    a.task(1, "t").switchTo(1, 0);
    b.task(1, "t").switchTo(1, 0);
    for (const SharedPacket& packet : packets) {
        TraceDocument& sender = packet.aSends ? a : b;
        TraceDocument& receiver = packet.aSends ? b : a;
        sender.packet(SYNC_PACKET_SENDING, packet.sent, sender.nodeId, packet.number, 0);
        if (packet.sentNotified)
            sender.packet(SYNC_PACKET_SENDING_NOTIFICATION, packet.sentNotified, sender.nodeId, packet.number, 0);
        receiver.packet(SYNC_PACKET_RECEIVING, packet.received, sender.nodeId, packet.number, 1);
        if (packet.receivedNotified)
            receiver.packet(SYNC_PACKET_RECEIVING_NOTIFICATION, packet.receivedNotified, sender.nodeId, packet.number, 1);
    }
    const PacketTimes timesOfA(fixture.load(a));
    const PacketTimes timesOfB(fixture.load(b));
    QCOMPARE(timesOfA.packets().size(), size_t(packets.size()));
    QCOMPARE(ClockAlignment::pairDisplacement(timesOfA, timesOfB), displacement);
    // The other way round the middle lies on the other clock, which a drift of 0.5 %
    // moves by a nanosecond.
    QVERIFY(qAbs(ClockAlignment::pairDisplacement(timesOfB, timesOfA) + displacement) <= 1);
}

// Two nodes that both route a packet saw it in the order of their hops: the first one
// bounds the offset from its side, and its longer span to the notification gives the
// guess of the transfer time.
void ClockAlignmentTests::routersAreOrderedByHop()
{
    const auto router = [&](int id, int hop, quint64 at, quint64 span) {
        TraceDocument document(id, QString("r%1").arg(id));
        document.task(1, "t").switchTo(1, 0);
        document.packet(SYNC_PACKET_ROUTING, at, 9, 4, hop).packet(SYNC_PACKET_ROUTING_NOTIFICATION, at + span, 9, 4, hop);
        return PacketTimes(fixture.load(document));
    };
    // A routes at 1000 (hop 1, 300 to its notification) before B routes at 5000 (hop 2,
    // 100): at least -4000, and a transfer of (300 - 100) / 2 is guessed.
    QCOMPARE(ClockAlignment::pairDisplacement(router(1, 1, 1000, 300), router(2, 2, 5000, 100)), qint64(-3900));
    // B routes first: at most -4000, less the transfer.
    QCOMPARE(ClockAlignment::pairDisplacement(router(1, 2, 1000, 100), router(2, 1, 5000, 300)), qint64(-4100));
}

void ClockAlignmentTests::packetsOfTwoSendingTasks_data()
{
    QTest::addColumn<int>("receivedTask"); // the sending task that node 2's events name
    QTest::addColumn<qint64>("displacement");
    QTest::addColumn<bool>("joined");
    QTest::newRow("one sending task") << 5 << qint64(-3800) << true;
    QTest::newRow("two sending tasks") << 7 << qint64(0) << false;
}

// Task 5 of node 1 sends packet 7 at 1000 (notified at 1600); node 2 receives a packet 7
// of node 1 at 5000 (notified at 5200). The sender's tasks share its packet numbers, so
// where node 2's events name another sending task, the two nodes share no packet: nothing
// bounds their offset and no arrow joins them.
void ClockAlignmentTests::packetsOfTwoSendingTasks()
{
    QFETCH(int, receivedTask);
    QFETCH(qint64, displacement);
    QFETCH(bool, joined);
    TraceDocument sender(1, "n1");
    sender.task(1, "t").switchTo(1, 0);
    sender.packet(SYNC_PACKET_SENDING, 1000, 1, 7, 0, 5).packet(SYNC_PACKET_SENDING_NOTIFICATION, 1600, 1, 7, 0, 5);
    TraceDocument receiver(2, "n2");
    receiver.task(1, "t").switchTo(1, 0);
    receiver.packet(SYNC_PACKET_RECEIVING, 5000, 1, 7, 1, receivedTask)
        .packet(SYNC_PACKET_RECEIVING_NOTIFICATION, 5200, 1, 7, 1, receivedTask);
    PromptRecorder prompt;
    ViewRoot root(prompt);
    root.addNode(fixture.load(sender));
    root.addNode(fixture.load(receiver));
    QCOMPARE(root.pairDisplacement(root.viewNode(0)->node, root.viewNode(1)->node), displacement);
    bool reached = false;
    for (const PacketRouteEntry& entry : root.packetEvents(*root.viewNode(0), PacketIndex::packetKey(1, 7), 0))
        reached = reached || entry.nodeId == 2;
    QCOMPARE(reached, joined);
    // Held against the view alone, the view lacks no arrow: the two tasks' packets are two.
    const ArrowCausality causality(ArrowCausality::viewedOf(root, {1.0, 1.0}));
    const ArrowCausality::Counts counts = causality.check(ArrowCausality::drawnArrows(root));
    QCOMPARE(counts.hopsJudged, qint64(joined ? 2 : 0)); // the sending and its notification
    QCOMPARE(counts.missing, qint64(0));
}

void ClockAlignmentTests::oneRoundHoldsTwoPackets_data()
{
    QTest::addColumn<int>("olderType"); // positive type of the older packet
    QTest::addColumn<bool>("olderNotified");
    QTest::addColumn<int>("laterType");
    QTest::newRow("received, then routed") << int(SYNC_PACKET_RECEIVING) << true << int(SYNC_PACKET_ROUTING);
    QTest::newRow("routed, then received") << int(SYNC_PACKET_ROUTING) << true << int(SYNC_PACKET_RECEIVING);
    QTest::newRow("routed twice") << int(SYNC_PACKET_ROUTING) << true << int(SYNC_PACKET_ROUTING);
    QTest::newRow("the older one without its notification") << int(SYNC_PACKET_RECEIVING) << false
                                                             << int(SYNC_PACKET_ROUTING);
}

// A node that heard nothing of a sender for a whole round counts the packets of one
// number before and after in one round: the round's packet is the older one, with its
// own notification where it logged one, whatever the types of the later one's events,
// which join nothing.
void ClockAlignmentTests::oneRoundHoldsTwoPackets()
{
    QFETCH(int, olderType);
    QFETCH(bool, olderNotified);
    QFETCH(int, laterType);
    TraceDocument document(2, "n2");
    document.task(1, "t").switchTo(1, 0);
    document.packet(olderType, 1000, 1, 7, 1);
    if (olderNotified)
        document.packet(-olderType, 1300, 1, 7, 1);
    document.packet(laterType, 5000, 1, 7, 2).packet(-laterType, 5100, 1, 7, 2);
    const PacketTimes times(fixture.load(document));
    const quint32 key = PacketIndex::packetKey(1, 7);
    QList<int> types;
    for (const PacketEventRef& ref : times.events(key, 0))
        types << ref.type;
    QCOMPARE(types, olderNotified ? QList<int>({-olderType, olderType}) : QList<int>({olderType}));
    PacketTimes::Packet packet;
    QVERIFY(times.find(key, 0, &packet));
    QCOMPARE(packet.positiveType, olderType);
    QCOMPARE(packet.positiveHop, quint16(1));
    QCOMPARE(times.packets().size(), size_t(1));
    QCOMPARE(packet.notified, olderNotified);
    QCOMPARE(packet.negativeTime - packet.positiveTime, qint64(olderNotified ? 300 : 0));
}

void ClockAlignmentTests::generatedPair_data()
{
    QTest::addColumn<qint64>("bootDifference");
    QTest::addColumn<double>("drift");
    QTest::addColumn<bool>("bothDirections");
    QTest::addColumn<qint64>("packets");
    QTest::newRow("offset, a handful of packets one way") << qint64(5000000000) << 0.0 << false << qint64(8);
    QTest::newRow("offset, a handful of packets both ways") << qint64(-7300000000) << 0.0 << true << qint64(8);
    QTest::newRow("offset and drift, 100 packets one way") << qint64(12000000000) << 45.0 << false << qint64(100);
    QTest::newRow("offset and drift, 100 packets both ways") << qint64(12000000000) << -45.0 << true << qint64(100);
    QTest::newRow("drift, 3000 packets one way") << qint64(0) << 60.0 << false << qint64(3000);
    QTest::newRow("offset and drift, 3000 packets both ways") << qint64(250000000) << 60.0 << true << qint64(3000);
    QTest::newRow("large drift, 3000 packets both ways") << qint64(-1000000) << -900.0 << true << qint64(3000);
}

// Two nodes with known clocks, the second started 30 ms after the first: the estimate
// places the second within the link latency plus the drift over the trace of where its
// clock puts it, however many packets pass.
void ClockAlignmentTests::generatedPair()
{
    QFETCH(qint64, bootDifference);
    QFETCH(double, drift);
    QFETCH(bool, bothDirections);
    QFETCH(qint64, packets);
    ClockedChain::Options options;
    options.clocks = {{100000000000, 0, 50000000, 0, 2000000000},
                      {100000000000 + bootDifference, drift, 33333333, 30000000, 2000000000}};
    options.packetCount = packets;
    options.bothDirections = bothDirections;
    const ClockedChain chain(options);
    QCOMPARE(chain.packetsWritten(), packets);
    const qint64 displacement = ClockAlignment::pairDisplacement(PacketTimes(fixture.load(chain.trace(0))),
                                                                 PacketTimes(fixture.load(chain.trace(1))));
    const qint64 error = chain.placementError({0, displacement}, 1);
    const qint64 allowed = options.linkLatencyNs + options.latencySpreadNs + qint64(std::abs(drift) * 2000);
    QVERIFY2(error <= allowed, qPrintable(QString("%1 ns off, %2 allowed").arg(error).arg(allowed)));
}

void ClockAlignmentTests::generatedChainOfFourNodes_data()
{
    QTest::addColumn<qint64>("packets");
    QTest::newRow("8 packets") << qint64(8);
    QTest::newRow("100 packets") << qint64(100);
    QTest::newRow("1000 packets") << qint64(1000);
    QTest::newRow("every packet of 2 s") << qint64(2500);
}

// Four nodes on a chain, each with its own boot time, drift, counter rate and trace
// window, packets routed both ways: the view puts every node within 1 ms of its true
// place, and the first node to start at 0.
void ClockAlignmentTests::generatedChainOfFourNodes()
{
    QFETCH(qint64, packets);
    const ClockedChain chain(ClockedChain::fourNodes(packets));
    PromptRecorder prompt;
    ViewRoot root(prompt);
    for (int node = 0; node < chain.nodeCount(); ++node)
        root.addNode(fixture.load(chain.trace(node)));
    QVector<qint64> displacements;
    for (int row = 0; row < root.childCount(); ++row) {
        QVERIFY(!root.viewNode(row)->packetTimes().packets().empty());
        displacements << root.viewNode(row)->displacement;
    }
    QCOMPARE(displacements[0], qint64(0));
    for (int node = 0; node < chain.nodeCount(); ++node) {
        const qint64 error = chain.placementError(displacements, node);
        QVERIFY2(error < 1000000, qPrintable(QString("node %1 is %2 ns off").arg(node + 1).arg(error)));
    }
}

Q_DECLARE_METATYPE(ClockedChain::Options)

namespace {

ClockedChain::Options wrappingSet(QVector<ClockedChain::Clock> clocks, qint64 packets, bool bothDirections,
                                  quint32 numberStride)
{
    ClockedChain::Options options;
    options.clocks = clocks;
    options.packetCount = packets;
    options.bothDirections = bothDirections;
    options.numberStride = numberStride;
    options.untracedPackets = true;
    options.switchesPerMs = 0;
    return options;
}

// The view's displacements of a generated set's nodes.
QVector<qint64> viewDisplacements(NodeFixture& fixture, const ClockedChain& chain, ViewRoot& root)
{
    for (int node = 0; node < chain.nodeCount(); ++node)
        root.addNode(fixture.load(chain.trace(node)));
    QVector<qint64> displacements;
    for (int row = 0; row < root.childCount(); ++row)
        displacements << root.viewNode(row)->displacement;
    return displacements;
}

} // namespace

// Nodes 1 and 2 trace 20 s, node 2's clock 300 ppm fast (6 ms apart at the end); node 3,
// beyond node 2, traces the first half second only. No constant keeps nodes 1 and 2 in
// line all the time, but each pair of nodes has one that it takes while both trace: the
// view places every pair within 1 ms of the range its true displacement takes over their
// common time (docs/design/vesprin-clock-alignment.md), so node 2 lies where it lay
// while node 3 traced, not at the middle of the 20 s.
void ClockAlignmentTests::driftingClocksStayWithinTheirPairsRanges()
{
    ClockedChain::Options options;
    constexpr qint64 second = 1000000000;
    options.clocks = {{5 * second, 0, 1000000000, 0, 20 * second},
                      {9 * second, 300, 32768, 0, 20 * second},
                      {2 * second, -20, 1000000, 0, second / 2}};
    options.packetCount = 4000;
    const ClockedChain chain(options);
    PromptRecorder prompt;
    ViewRoot root(prompt);
    const QVector<qint64> displacements = viewDisplacements(fixture, chain, root);
    for (int i = 0; i < chain.nodeCount(); ++i) {
        for (int k = i + 1; k < chain.nodeCount(); ++k) {
            const qint64 from = std::max(chain.clock(i).traceStartNs, chain.clock(k).traceStartNs) + 1000;
            const qint64 to = std::min(chain.clock(i).traceEndNs, chain.clock(k).traceEndNs);
            const auto trueAt = [&](qint64 t) { return chain.relativeTime(i, t) - chain.relativeTime(k, t); };
            const qint64 low = std::min(trueAt(from), trueAt(to));
            const qint64 high = std::max(trueAt(from), trueAt(to));
            const qint64 placed = displacements[k] - displacements[i];
            const qint64 outside = std::max({qint64(0), low - placed, placed - high});
            QVERIFY2(outside <= 1000000, qPrintable(QString("nodes %1 and %2 placed %3 ns outside %4 .. %5")
                                                       .arg(i + 1)
                                                       .arg(k + 1)
                                                       .arg(outside)
                                                       .arg(low)
                                                       .arg(high)));
        }
    }
}

// Nodes 0 and 1 share packets both ways whose bounds cross: `firstPair` (10 ms apart where
// the clocks drift, half a millisecond where they do not), their displacement 5 ms and
// their pair trusted most; nodes 1 and 2 lie together (0 +- 0.05 ms); nodes 0 and 2, trusted
// least, admit `outerPair` around 9 ms. By displacements alone node 2 follows the better
// trusted way through node 1, 4 ms away from what nodes 0 and 2 admit. Where the first pair
// drifts, each value of its range is one its offset takes while its packets pass, so node 1
// and node 2 can lie together where the outer pair puts node 2: every pair then agrees, and
// that placement stands. A crossing of half a millisecond shows no drift, and the placement
// by displacements stands as it is.
void ClockAlignmentTests::rangesOfDriftingPairsPlaceTheNodes_data()
{
    constexpr qint64 ms = 1000000;
    QTest::addColumn<OffsetWindow>("firstPair"); // what nodes 0 and 1 admit
    QTest::addColumn<OffsetWindow>("outerPair"); // what nodes 0 and 2 admit
    QTest::addColumn<qint64>("thirdLow");        // where node 2 may lie from node 0
    QTest::addColumn<qint64>("thirdHigh");
    QTest::newRow("drifting first pair, drifting outer pair")
        << OffsetWindow{10 * ms, 0} << OffsetWindow{10 * ms, 8 * ms} << 7 * ms << 11 * ms;
    QTest::newRow("drifting first pair, steady outer pair")
        << OffsetWindow{10 * ms, 0} << OffsetWindow{8.5 * ms, 9.5 * ms} << 8 * ms << 10 * ms;
    QTest::newRow("no drift: a crossing of half a millisecond")
        << OffsetWindow{5.25 * ms, 4.75 * ms} << OffsetWindow{8.5 * ms, 9.5 * ms} << 5 * ms + ms / 100
        << 5 * ms + ms / 100;
}

void ClockAlignmentTests::rangesOfDriftingPairsPlaceTheNodes()
{
    QFETCH(OffsetWindow, firstPair);
    QFETCH(OffsetWindow, outerPair);
    QFETCH(qint64, thirdLow);
    QFETCH(qint64, thirdHigh);
    constexpr qint64 ms = 1000000;
    const QVector<QVector<qint64>> matrix{{0, 5 * ms, 9 * ms}, {-5 * ms, 0, ms / 100}, {-9 * ms, -ms / 100, 0}};
    const QVector<QVector<double>> trust{{0, 10, 1}, {10, 0, 10}, {1, 10, 0}};
    const auto reversed = [](const OffsetWindow& window) { return OffsetWindow{-window.high, -window.low}; };
    const OffsetWindow together{-0.04 * ms, 0.06 * ms};
    const ClockAlignment::OffsetWindows windows{{OffsetWindow{}, firstPair, outerPair},
                                                {reversed(firstPair), OffsetWindow{}, together},
                                                {reversed(outerPair), reversed(together), OffsetWindow{}}};
    const QVector<qint64> displacements = ClockAlignment::displacements(matrix, trust, nullptr, windows);
    const qint64 second = displacements[1] - displacements[0];
    const qint64 third = displacements[2] - displacements[0];
    QVERIFY2(third >= thirdLow && third <= thirdHigh, qPrintable(QString("node 2 at %1 ns").arg(third)));
    QVERIFY2(std::abs(third - second) <= ms, qPrintable(QString("nodes 1 and 2 %1 ns apart").arg(third - second)));
}

void ClockAlignmentTests::timePerNumberOverManyTicks_data()
{
    QTest::addColumn<quint32>("counterHz"); // of the middle node
    QTest::addColumn<qint64>("packets");    // over 0.1 s
    QTest::newRow("1 GHz, a packet a microsecond") << quint32(1000000000) << qint64(100000);
    QTest::newRow("32 kHz, 30 packets a tick") << quint32(32768) << qint64(100000);
    QTest::newRow("32 kHz, 3 packets a tick") << quint32(32768) << qint64(10000);
    QTest::newRow("1 MHz, a packet a microsecond") << quint32(1000000) << qint64(100000);
}

// The middle node of a one-way chain of three routes some of the first node's packets
// and receives the others, in its log out of order by a little; at 32 kHz, dozens of
// them share a tick. The time it measures from one of the first node's numbers to the
// next is the first node's own, within 5 %: measured over spans of a few ticks, the
// spans whose time is none or runs back left out, it came out a tenth to a third too
// long, and deaf stretches of two rounds less a little passed for stretches a round
// shorter.
void ClockAlignmentTests::timePerNumberOverManyTicks()
{
    QFETCH(quint32, counterHz);
    QFETCH(qint64, packets);
    const ClockedChain chain(wrappingSet({{3000000000, 10, 1000000000, 0, 100000000},
                                          {800000000, -20, counterHz, 0, 100000000},
                                          {1800000000, 20, 1000000000, 0, 100000000}},
                                         packets, false, 16));
    PromptRecorder prompt;
    ViewRoot root(prompt);
    viewDisplacements(fixture, chain, root);
    const double own = root.viewNode(0)->packetTimes().timePerNumber(1);
    const double measured = root.viewNode(1)->packetTimes().timePerNumber(1);
    QVERIFY(own > 0);
    QVERIFY2(std::abs(measured / own - 1) < 0.05, qPrintable(QString("%1 ns, not %2").arg(measured).arg(own)));
}

void ClockAlignmentTests::wrappedPacketNumbers_data()
{
    QTest::addColumn<ClockedChain::Options>("options");
    QTest::addColumn<int>("fewestWraps"); // of the first node's numbers in its trace
    QTest::addColumn<int>("mostWraps");
    QTest::addColumn<qint64>("allowed"); // ns
    // Boot time, drift, counter rate and trace window of each node. A node's trace
    // holds the packets of its window only: one that starts later meets the other
    // senders' numbers in a later round than their own traces count from.
    // 1.1 rounds of the first node's numbers before the second starts.
    QTest::newRow("two nodes both ways, every number, a wrap before the second starts")
        << ClockedChain::wrappedPair(200000, 4) << 1 << 2 << qint64(1000000);
    QTest::newRow("two nodes one way, ten wraps, the receiver four rounds late")
        << wrappingSet({{5000000000, 0, 50000000, 0, 2000000000}, {900000000, -30, 100000000, 800000000, 2000000000}},
                       6000, false, 128)
        << 10 << 12 << qint64(1000000);
    QTest::newRow("chain of four both ways, windows in different rounds")
        << ClockedChain::fourNodesInRounds(20000, 64) << 3 << 6 << qint64(1000000);
    QTest::newRow("chain of three one way, sparse numbers of the far sender")
        << wrappingSet({{1000000000, 40, 50000000, 0, 2000000000},
                        {2000000000, 0, 50000000, 500000000, 2000000000},
                        {3000000000, -40, 50000000, 1100000000, 2000000000}},
                       9000, false, 64)
        << 3 << 6 << qint64(1000000);
    // One constant per node cannot follow clocks 1000 ppm apart over 14 s closer than
    // the drift over half of it.
    QTest::newRow("two nodes both ways, 1000 ppm over 20 s, ten wraps")
        << wrappingSet({{50000000000, 0, 50000000, 0, 20000000000}, {7000000000, 1000, 50000000, 6000000000, 20000000000}},
                       6000, true, 256)
        << 10 << 14 << qint64(7000000 + 200000);
}

// Sets whose senders' numbers wrap, seen by nodes whose windows start in different
// rounds: every node lies where its clock puts it, within 1 ms or the drift that one
// constant per node must leave.
void ClockAlignmentTests::wrappedPacketNumbers()
{
    QFETCH(ClockedChain::Options, options);
    QFETCH(int, fewestWraps);
    QFETCH(int, mostWraps);
    QFETCH(qint64, allowed);
    const ClockedChain chain(options);
    QVERIFY2(chain.numberWraps(0) >= fewestWraps && chain.numberWraps(0) <= mostWraps,
             qPrintable(QString::number(chain.numberWraps(0))));
    PromptRecorder prompt;
    ViewRoot root(prompt);
    const QVector<qint64> displacements = viewDisplacements(fixture, chain, root);
    for (int node = 0; node < chain.nodeCount(); ++node) {
        const qint64 error = chain.placementError(displacements, node);
        QVERIFY2(error <= allowed, qPrintable(QString("node %1 is %2 ns off").arg(node + 1).arg(error)));
    }
}

void ClockAlignmentTests::tracesThatOpenWithPacketEvents_data()
{
    QTest::addColumn<qint64>("firstSwitchAfter");
    QTest::newRow("a task switch first") << qint64(0);
    QTest::newRow("packet events for 30 ms before the first task switch") << qint64(30000000);
}

// A sender, a router and a receiver on a chain without notifications, traces that start
// 12 ms apart, numbers that move on by 256 (a round of about 0.3 s) and a receiver deaf
// for longer than a round. Where each trace opens with the packet events of its first
// 30 ms, which the reader stands at 0, the nodes are placed as where it opens with a task
// switch: within 1 ms, and every arrow joins the hops of one packet.
void ClockAlignmentTests::tracesThatOpenWithPacketEvents()
{
    QFETCH(qint64, firstSwitchAfter);
    constexpr qint64 ms = 1000000;
    ClockedChain::Options options;
    options.clocks = {{7000 * ms, 15, 1000000000, 0, 1000 * ms},
                      {91000 * ms, -20, 100000000, 12 * ms, 1000 * ms},
                      {3000 * ms, 5, 1000000000, 25 * ms, 1000 * ms}};
    options.packetCount = 800;
    options.bothDirections = false;
    options.sendShares = {1, 0, 0};
    options.numberStride = 256;
    options.withoutNotifications = {0, 1, 2};
    options.switchesPerMs = 1;
    options.deafness = {{2, 330 * ms, 700 * ms}};
    options.firstSwitchAfterNs = firstSwitchAfter;
    const ClockedChain chain(options);
    PromptRecorder prompt;
    ViewRoot root(prompt);
    const QVector<qint64> displacements = viewDisplacements(fixture, chain, root);
    for (int node = 0; node < chain.nodeCount(); ++node) {
        QCOMPARE(root.viewNode(node)->node->firstPlainEvent > 0, firstSwitchAfter > 0);
        const qint64 error = chain.placementError(displacements, node);
        QVERIFY2(error <= 1000000, qPrintable(QString("node %1 is %2 ns off").arg(node + 1).arg(error)));
    }
    const PacketArrowCheck::Counts counts = PacketArrowCheck::check(chain, root);
    QVERIFY2(counts.right(), qPrintable(counts.text()));
}

void ClockAlignmentTests::familyOfSets_data()
{
    QTest::addColumn<ClockedChain::Options>("options");
    QTest::newRow("runs of bad counter values") << ClockedChain::runsOfBadValues();
    QTest::newRow("bad values beside wraps of the low counter") << ClockedChain::badValuesBesideWraps();
    // Rounds of 4,096 packets: every sender wraps once or twice.
    QTest::newRow("8-node chain, 25 s, numbers wrapping") << ClockedChain::wrappedChainOfEight(40000, 16);
    // Rounds of 4,096 packets, about 4 s: the stretches lie about five rounds apart.
    QTest::newRow("a receiver hearing stretches far apart") << ClockedChain::stretchesFarApart(33000, 16);
    // Seed 10: one pair of six paired a sender a round off; seed 17: one-way traffic
    // whose receiver read bad values on packet events; seed 82: one-packet pairs of a
    // long stretch with short ones, rounds apart, pulled a star's node 260 ms off (seven
    // senders, rounds of 64 packets); seed 211: three pairs of a node
    // paired senders rounds off; seed 230: a shift a round off agreed loosely with a
    // line a little too low; seed 242: a receiver that counted a round short within a
    // stretch of three packets; seed 417: a one-way star with rounds of 64 packets, whose
    // pairs of stretches share more shifts than were once tried; seed 451: two nodes that
    // log their packets in pairs far apart, whose long steps were once taken for
    // glitches; seed 852: a one-way chain whose first node, sending at changing rates,
    // once split its own packets into stretches that paired the wrong rounds; seed 816:
    // seven random low counters before a node's last event; seed 1388: short traces whose
    // last events follow bad values 136 years ahead, as many or fewer; seeds 1879 and
    // 2323: receivers whose packets arrive out of order by a little (or at a counter of
    // 32 kHz) once measured the time per number long and missed a round they did not hear;
    // seed 2086: a trace whose first event is followed by bad values that lie before it.
    // Seeds 2135, 3491, 3512 and 4007: one pair of three (two of six in 3512) paired a
    // round off, held the largest displacement and placed a node by its direct way; seed
    // 2510: a star's two leaves whose six shared packets fit a wrong round exactly; seed
    // 7808: a one-way pair whose drift was once taken from 7 ms of packets, 0.8 % steep,
    // and then fitted two rounds off best; seed 10729: the reference's best trusted pair
    // was a round off; seed 9665: a receiver deaf for a round and more than three
    // quarters of one once counted the packets after as late ones of the round before;
    // seed 12355: a node at 32 kHz whose first packets share one tick, a pace of nothing
    // by which a timed round count once took late packets for the next round's; seed
    // 22094: a receiver that heard its sender for less than a millisecond before a deaf
    // stretch of two rounds once counted the packets after it in the round before; seed
    // 32636: a receiver at 32 kHz, 26 packets to a tick and out of order by a few ticks,
    // once measured the time per number two thirds too long and missed the round of its
    // deaf stretch; seed 34724: a node whose two pairs a round off, agreeing, once
    // outvoted its one right pair, trusted 24 times better; seed 38647: a receiver of 33
    // packets of a sender, whose one span of 32 packets held the round it missed.
    for (const quint32 seed : {2u, 3u, 5u, 7u, 10u, 11u, 13u, 17u, 82u, 211u, 230u, 242u, 417u, 451u, 816u, 852u,
                               1388u, 1879u, 2086u, 2135u, 2323u, 2510u, 3491u, 3512u, 4007u, 7808u, 9665u, 10729u, 12355u,
                               22094u, 32636u, 34724u, 38647u})
        QTest::newRow(qPrintable(QString("family seed %1").arg(seed)))
            << ClockedChain::family(seed, TimeCourse::longestRun);
    // Packet events align without their notifications too.
    for (const quint32 seed : {1u, 82u, 300u})
        QTest::newRow(qPrintable(QString("family seed %1, none with notifications").arg(seed)))
            << ClockedChain::withoutNotificationsAtRandom(ClockedChain::family(seed, TimeCourse::longestRun), 1, seed);
    QTest::newRow("8-node chain, 25 s, numbers wrapping, some without notifications")
        << ClockedChain::withoutNotificationsAtRandom(ClockedChain::wrappedChainOfEight(40000, 16), 0.5, 1);
}

// Members of the family of sets drawn at random (and those that once went wrong): every
// event that is not bad of a node with packets lies within 1 ms, or the drift that one
// constant per node must leave, of where its own clock and the nodes that traced at the
// same instant put it.
void ClockAlignmentTests::familyOfSets()
{
    QFETCH(ClockedChain::Options, options);
    const ClockedChain chain(options);
    PromptRecorder prompt;
    ViewRoot root(prompt);
    const QVector<qint64> displacements = viewDisplacements(fixture, chain, root);
    int placed = 0;
    for (int node = 0; node < chain.nodeCount(); ++node) {
        if (root.viewNode(node)->packetTimes().packets().empty())
            continue;
        ++placed;
        const Node& read = *root.viewNode(node)->node;
        QVector<ClockedChain::Record> records;
        for (int i = 0; i < read.eventCount(); ++i) {
            const TraceEvent event = read.record(i);
            records.append({event.relTs, event.type, event.argument2});
        }
        const qint64 error = chain.eventError(displacements, node, records);
        const qint64 allowed = 1000000 + chain.driftFloor(node);
        QVERIFY2(error >= 0 && error <= allowed,
                 qPrintable(QString("node %1 is %2 ns off, %3 allowed").arg(node + 1).arg(error).arg(allowed)));
    }
    QVERIFY(placed >= 2);
}

// On a chain whose numbers wrap every 128 packets, an arrow of any packet event joins
// the events of the same packet on the other nodes (close in the view's time), not those
// of the packets one or more rounds away that share its number: also between nodes
// that share none of the sender's packets and are linked through a third.
void ClockAlignmentTests::arrowsJoinTheAlignedPackets()
{
    const ClockedChain chain(ClockedChain::fourNodesInRounds(6000, 512));
    QVERIFY(chain.numberWraps(0) >= 4);
    PromptRecorder prompt;
    ViewRoot root(prompt);
    viewDisplacements(fixture, chain, root);
    int joined = 0;
    int repeatedKeys = 0;
    for (int row = 0; row < root.childCount(); ++row) {
        const ViewNode& own = *root.viewNode(row);
        own.node->packetIndex.forEach([&](quint32 key, const PacketEventRef& ref) {
            QSet<qint32> roundsOfKey;
            for (const PacketEventRef& other : own.node->packetIndex.values(key))
                roundsOfKey.insert(other.round);
            repeatedKeys += roundsOfKey.size() > 1 ? 1 : 0;
            const qint64 at = own.displacement + own.node->relTs(ref.eventIndex);
            for (const PacketRouteEntry& entry : root.packetEvents(own, key, ref.round)) {
                const auto* there = static_cast<const ViewNode*>(root.childById(entry.nodeId));
                const qint64 time = there->displacement + there->node->relTs(entry.eventIndex);
                if (time < at - 2000000 || time > at + 2000000)
                    QFAIL(qPrintable(QString("packet %1 of node %2 at %3 joins an event of node %4 at %5")
                                         .arg(key).arg(own.node->id).arg(at).arg(entry.nodeId).arg(time)));
                joined += entry.nodeId != own.node->id ? 1 : 0;
            }
        });
    }
    QVERIFY(joined > 20000);
    QVERIFY(repeatedKeys > 1000);
}

void ClockAlignmentTests::arrowsJoinThePairedPackets_data()
{
    constexpr qint64 second = 1000000000;
    QTest::addColumn<ClockedChain::Options>("options");
    QTest::addColumn<QVector<int>>("viewed"); // the nodes in the view (0-based), empty for all
    QTest::addColumn<bool>("complete");       // every arrow of the true routes drawn
    // Every arrow drawn joins two hops that follow each other on the packet's true route.
    QTest::addColumn<bool>("hopsRight");
    const QVector<int> all;
    // Node 1 sends 400 packets/s to node 2, whose numbers wrap every 10 s: node 2 hears
    // them in stretches whose rounds it counts apart.
    const QVector<QPair<qint64, qint64>> twoStretches{{10 * second, 12 * second}, {30 * second, 32 * second}};
    QTest::newRow("receiver hearing 10-12 s and 30-32 s of 60")
        << ClockedChain::stretchesHeard(24000, 60, twoStretches, 16) << all << true << true;
    QTest::newRow("receiver hearing 5-8, 25-26 and 45-50 s of 60")
        << ClockedChain::stretchesHeard(24000, 60,
                                        {{5 * second, 8 * second}, {25 * second, 26 * second}, {45 * second, 50 * second}},
                                        16)
        << all << true << true;
    // Packets both ways over 25 s, every sender's numbers wrapping about twice.
    QTest::newRow("8-node chain") << ClockedChain::wrappedChainOfEight(15000, 64) << all << true << true;
    ClockedChain::Options star = ClockedChain::wrappedChainOfEight(15000, 64);
    star.star = true;
    QTest::newRow("8-node star") << star << all << true << true;
    // Members of the family whose arrows once joined packets a round apart; seed 10: a
    // pair that the other pairs outvoted paired its packets a round off; seed 38: a
    // receiver that counted a packet in the round of one three rounds before it (two
    // packets under one key and round: the later one joins nothing).
    for (const quint32 seed : {3u, 10u, 24u, 32u})
        QTest::newRow(qPrintable(QString("family seed %1").arg(seed)))
            << ClockedChain::family(seed, TimeCourse::longestRun) << all << true << true;
    QTest::newRow("family seed 38") << ClockedChain::family(38, TimeCourse::longestRun) << all << false << true;
    // Seed 205: a node deaf for about one round of a sender counted the packets it heard
    // before and after in one round, a packet it received and one it routed; the one it
    // routed joins nothing there, and the arrows of that packet pass the node by.
    QTest::newRow("family seed 205") << ClockedChain::family(205, TimeCourse::longestRun) << all << false << false;
    // Traces without notification events, whose arrows joined packets a round apart, or
    // none, where the rounds the reader counts on each node were taken for one packet.
    ClockedChain::Options deafReceiver = ClockedChain::stretchesHeard(24000, 60, twoStretches, 16);
    deafReceiver.withoutNotifications = {1};
    QTest::newRow("receiver without notifications hearing 10-12 s and 30-32 s of 60")
        << deafReceiver << all << true << true;
    // Four nodes, each deaf for a third of 28 s by turns, rounds of 1,024 packets of a
    // sender (about 5 s); viewed whole and as two neighbours.
    ClockedChain::Options ring = ClockedChain::deafRing(20000, 28, 64);
    ring.withoutNotifications = {0, 1, 2, 3};
    QTest::newRow("ring without notifications") << ring << all << true << true;
    QTest::newRow("ring without notifications, two nodes viewed") << ring << QVector<int>{0, 1} << true << true;
    // Two nodes both ways, the second without notifications and tracing from 4.4 s of 20:
    // at the traces' own times its packets lie rounds (2.7 s) off the first's.
    ClockedChain::Options pair = ClockedChain::wrappedPair(60000, 20);
    pair.numberStride = 16;
    pair.clocks[1].traceStartNs = 4400000000;
    pair.withoutNotifications = {1};
    QTest::newRow("pair, one trace without notifications") << pair << all << true << true;
    // Members of the family with the notifications of some nodes or all left out.
    QTest::newRow("family seed 1, some without notifications")
        << ClockedChain::withoutNotificationsAtRandom(ClockedChain::family(1, TimeCourse::longestRun), 0.5, 1)
        << all << true << true;
    QTest::newRow("family seed 300, none with notifications")
        << ClockedChain::withoutNotificationsAtRandom(ClockedChain::family(300, TimeCourse::longestRun), 1, 300)
        << all << true << true;
}

// Every arrow the chart draws joins two events of one packet, the one the generator
// made, and every arrow of the packets' true routes is drawn.
void ClockAlignmentTests::arrowsJoinThePairedPackets()
{
    QFETCH(ClockedChain::Options, options);
    QFETCH(QVector<int>, viewed);
    QFETCH(bool, complete);
    QFETCH(bool, hopsRight);
    const ClockedChain chain(options);
    PromptRecorder prompt;
    ViewRoot root(prompt);
    if (viewed.isEmpty()) {
        for (int node = 0; node < chain.nodeCount(); ++node)
            viewed << node;
    }
    for (const int node : viewed)
        root.addNode(fixture.load(chain.trace(node)));
    const PacketArrowCheck::Counts counts = PacketArrowCheck::check(chain, root, viewed);
    QVERIFY2(counts.matched && counts.otherPacket == 0 && (counts.wrongHop == 0 || !hopsRight)
                 && (counts.missing == 0 || !complete),
             qPrintable(counts.text()));
    QVERIFY(counts.drawn > counts.expected * 9 / 10);
    QVERIFY(chain.numberWraps(0) >= 1);
}

void ClockAlignmentTests::unpairedPacketsJoinTheNearestRound_data()
{
    constexpr qint64 ms = 1000000;
    QTest::addColumn<int>("sent");            // packets node 1 sends, 1 ms apart
    QTest::addColumn<qint64>("receivedAt");   // on node 2's clock
    QTest::addColumn<qint64>("placedOffset"); // added to node 2's times
    QTest::addColumn<int>("joined");          // the packet of node 1 joined, -1 for none
    // Node 1's numbers move on by 4,096 a packet: a round is 16 packets, 16 ms. Node 2
    // receives one of the number of packets 4, 20, 36 and 52.
    QTest::newRow("a transfer after packet 20") << 64 << 20 * ms + 50000 << qint64(0) << 20;
    QTest::newRow("a round after packet 20: packet 36") << 64 << 36 * ms + 50000 << qint64(0) << 36;
    QTest::newRow("3/8 of a round after packet 20, less a little") << 64 << 20 * ms + 5900000 << qint64(0) << 20;
    QTest::newRow("3/8 of a round after packet 20, and a little") << 64 << 20 * ms + 6100000 << qint64(0) << -1;
    QTest::newRow("half a round after packet 20") << 64 << 28 * ms << qint64(0) << -1;
    QTest::newRow("before node 1's first round of the number") << 64 << -12 * ms << qint64(0) << -1;
    // Node 2's clock reads 3 s more: placed, it is packet 20; at its own time, none.
    QTest::newRow("a clock 3 s ahead, placed") << 64 << 3020 * ms + 50000 << -3000 * ms << 20;
    QTest::newRow("a clock 3 s ahead, not placed") << 64 << 3020 * ms + 50000 << qint64(0) << -1;
    // A sender of one packet tells no round: the lone packets are one.
    QTest::newRow("one packet, 3 s apart") << 1 << 3000 * ms << qint64(0) << 0;
}

// Where the alignment paired nothing, a packet of node 2 is one with node 1's packet of
// the same number in the round nearest in time, as the nodes are placed, when that lies
// nearer than the next round by a quarter round; asked from either node.
void ClockAlignmentTests::unpairedPacketsJoinTheNearestRound()
{
    QFETCH(int, sent);
    QFETCH(qint64, receivedAt);
    QFETCH(qint64, placedOffset);
    QFETCH(int, joined);
    constexpr qint64 ms = 1000000;
    constexpr int stride = 4096;
    // Both traces start at 0; node 1 sends packet k at 100 + k ms.
    const auto numberOf = [](int packet) { return 1 + packet * stride % 65536; };
    const int number = numberOf(sent > 1 ? 20 : 0);
    TraceDocument sender(1, "n1");
    sender.task(1, "t").switchTo(1, 0);
    for (int packet = 0; packet < sent; ++packet)
        sender.packet(SYNC_PACKET_SENDING, quint64(100 * ms + packet * ms), 1, numberOf(packet), 0);
    TraceDocument receiver(2, "n2");
    receiver.task(1, "t").switchTo(1, 0).packet(SYNC_PACKET_RECEIVING, quint64(100 * ms + receivedAt), 1, number, 1);
    const PacketTimes first(fixture.load(sender));
    const PacketTimes second(fixture.load(receiver));
    const PacketTimes nothing(nullptr);
    const PacketPairing pairing(first, second, std::make_shared<const RoundMatch>(first, nothing), placedOffset);
    const quint32 key = PacketIndex::packetKey(1, number);
    // Node 1's packets of the number are 4, 20, 36 and 52, in rounds 0 to 3.
    const int rounds = sent > 1 ? 4 : 1;
    for (int round = 0; round < rounds; ++round) {
        PacketTimes::Packet packet;
        QVERIFY(first.find(key, round, &packet));
        qint32 partner = -1;
        const bool found = pairing.partnerRound(true, packet, key, round, &partner);
        const int packetIndex = sent > 1 ? 4 + 16 * round : 0;
        QCOMPARE(found, packetIndex == joined);
        if (found)
            QCOMPARE(partner, 0);
    }
    PacketTimes::Packet received;
    QVERIFY(second.find(key, 0, &received));
    qint32 partner = -1;
    QCOMPARE(pairing.partnerRound(false, received, key, 0, &partner), joined >= 0);
    if (joined >= 0)
        QCOMPARE(partner, sent > 1 ? (joined - 4) / 16 : 0);
}

void ClockAlignmentTests::notificationsOfASilentSendersLastPacketsAreJoined_data()
{
    constexpr quint64 us = 1000;
    QTest::addColumn<quint64>("notifiedAfter");
    // After the silence node 1 sends packet 360 first; it logs the notifications of
    // packets 358 and 359 (and maybe a few before them) after that, or, 90 us after each
    // sending, the notification of packet 359 alone, before it.
    QTest::newRow("notifications logged after the sender's next packet") << 1000 * us;
    QTest::newRow("a notification logged before the sender's next packet") << 90 * us;
}

// In views of the sender with the router, the receiver or both, every two consecutive
// events of a packet on the viewed nodes are joined, and every two consecutive
// notifications, those of the packets whose notification alone the sender logged
// included; no arrow joins two packets.
void ClockAlignmentTests::notificationsOfASilentSendersLastPacketsAreJoined()
{
    QFETCH(quint64, notifiedAfter);
    const SilentSenderChain chain(notifiedAfter);
    for (const std::vector<int>& viewed : std::vector<std::vector<int>>{{0, 1, 2}, {0, 1}, {0, 2}}) {
        PromptRecorder prompt;
        ViewRoot root(prompt);
        for (int node : viewed)
            root.addNode(fixture.load(chain.traces[size_t(node)]));
        const std::set<ArrowEnds> expected = trueArrows(chain, viewed, root);
        const std::set<ArrowEnds> drawn = drawnArrows(root);
        QVERIFY(expected.size() > 700); // about 400 packets that each viewed node logs
        const QStringList differences = arrowsMissingIn(expected, drawn, "missing") + arrowsMissingIn(drawn, expected, "wrong");
        QVERIFY2(differences.isEmpty(), qPrintable(QString("view of %1 nodes: ").arg(viewed.size()) + differences.join("; ")));
    }
}

Q_DECLARE_METATYPE(std::vector<TwoNodeFlows::Flow>)

void ClockAlignmentTests::arrowsTheTracesDecide_data()
{
    QTest::addColumn<std::vector<TwoNodeFlows::Flow>>("flows");
    QTest::addColumn<int>("senderUntimedPackets");
    QTest::addColumn<bool>("receiverPacketsOnly");
    // Each key once in each trace, but node 1 meets its numbers out of turn: counted on
    // as one sequence they leap ahead by rounds, and a packet's notification lands in
    // another round than its sending.
    QTest::newRow("flows numbered apart, keys once each")
        << std::vector<TwoNodeFlows::Flow>{{2466, 1, true}, {38767, 1, false}, {20406, 1, false}} << -1 << false;
    // Node 2 traced packet events only: no packet relates the two nodes in time, and
    // node 1's numbers pass every number in several rounds (a step of 719), though it
    // logs each one once.
    QTest::newRow("a trace of packet events only beside a timed one")
        << std::vector<TwoNodeFlows::Flow>{{31597, 719, true}} << -1 << true;
    // Node 1 logs 40 packets (numbers 774 apart, through a wrap) before its first task
    // switch, and the notifications of the last of them after it: its first timed packet
    // event is a notification a little behind the highest number.
    QTest::newRow("packets before the sender's first timed record")
        << std::vector<TwoNodeFlows::Flow>{{45406, 774, true}} << 40 << false;
}

// Every arrow that the keys decide is drawn, and none other: the two nodes' traces hold
// each key of node 1's packets to node 2 once.
void ClockAlignmentTests::arrowsTheTracesDecide()
{
    QFETCH(std::vector<TwoNodeFlows::Flow>, flows);
    QFETCH(int, senderUntimedPackets);
    QFETCH(bool, receiverPacketsOnly);
    const TwoNodeFlows traffic(flows, 300, senderUntimedPackets, receiverPacketsOnly);
    PromptRecorder prompt;
    ViewRoot root(prompt);
    root.addNode(fixture.load(traffic.traces[0]));
    root.addNode(fixture.load(traffic.traces[1]));
    const std::set<ArrowEnds> expected = traffic.trueArrows(root);
    const std::set<ArrowEnds> drawn = drawnArrows(root);
    QCOMPARE(int(expected.size()), 600);
    const QStringList differences = arrowsMissingIn(expected, drawn, "missing") + arrowsMissingIn(drawn, expected, "wrong");
    QVERIFY2(differences.isEmpty(), qPrintable(QString("%1 differences, first: ").arg(differences.size()) + differences.mid(0, 4).join("; ") + " / " + differences.mid(differences.size() - 4).join("; ")));
}

// The reference (the row of the largest entry) is B, and C started before B: C's
// displacement comes out negative. After the alignment the smallest displacement is 0;
// the synchronised values keep what the alignment found.
void ClockAlignmentTests::earliestNodeStartsAtZero()
{
    PromptRecorder prompt;
    // A sends to B as in the one-packet case (B lies 3800 before A's time line); C sends
    // at 2000 (notified at 2100) and B receives at 1000 (at 1050): C lies at most 1000,
    // less a guessed transfer of 25, before B's.
    TraceDocument b(2, "n2");
    b.task(1, "t").switchTo(1, 0);
    receive(b, 3, 9, 1000, 1050);
    receive(b, 1, 7, 5000, 5200);
    ViewRoot root(prompt);
    root.addNode(fixture.load(sendingNode(1, 7, 1000, 1600)));
    root.addNode(fixture.load(b));
    root.addNode(fixture.load(sendingNode(3, 9, 2000, 2100)));
    const auto synchronized = [&](int row) { return root.viewNode(row)->synchronizedDisplacement; };
    QCOMPARE(synchronized(0), qint64(3800));
    QCOMPARE(synchronized(1), qint64(0));
    QCOMPARE(synchronized(2), qint64(-1025));
    QCOMPARE(displacementOf(root, 0), qint64(4825));
    QCOMPARE(displacementOf(root, 1), qint64(1025));
    QCOMPARE(displacementOf(root, 2), qint64(0));
    QCOMPARE(root.endTime(), qint64(4825 + 1600));
}

// Offsets at the ends of the 64-bit range stay there: a chain of two offsets of 6e18 ns
// is held at the largest value instead of wrapping to a negative one.
void ClockAlignmentTests::nothingOverflows()
{
    const qint64 big = 6000000000000000000;
    const qint64 largest = std::numeric_limits<qint64>::max();
    const qint64 smallest = std::numeric_limits<qint64>::min();
    QCOMPARE(evenlyTrusted({{0, big, 0}, {-big, 0, big}, {0, -big, 0}}),
             (QVector<qint64>{0, big, largest}));
    QCOMPARE(ClockAlignment::saturatedSum(big, big), largest);
    QCOMPARE(ClockAlignment::saturatedSum(-big, -big), smallest);
    QCOMPARE(ClockAlignment::saturatedDifference(0, smallest), largest);
    QCOMPARE(ClockAlignment::saturatedDifference(-big, big), smallest);
    QCOMPARE(ClockAlignment::saturatedSum(-5, 3), qint64(-2));

    // A receiver whose trace runs 4e18 ns (127 years) before the packet arrives: the step
    // is longer than its high counter tells, and the nine events on either side of it are
    // more than the time course sets aside.
    PromptRecorder prompt;
    ViewRoot root(prompt);
    root.addNode(fixture.load(sendingNode(1, 7, 1000, 1600)));
    const quint64 arrival = 4000000000000000000;
    TraceDocument receiver(2, "n2");
    receiver.task(1, "t");
    for (quint64 ns = 0; ns < 9; ++ns)
        receiver.switchTo(1, ns);
    receive(receiver, 1, 7, arrival, arrival + 200);
    for (quint64 ns = 300; ns < 1000; ns += 100)
        receiver.switchTo(1, arrival + ns);
    root.addNode(fixture.load(receiver));
    QVERIFY(displacementOf(root, 0) > 3999999999999990000);
    QCOMPARE(displacementOf(root, 1), qint64(0));
    QVERIFY(root.endTime() > 0);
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

// A view keeps what each pair's packets tell while both nodes are viewed; a node that
// takes the place of one that left is aligned with its own packets.
void ClockAlignmentTests::aNodeThatJoinsIsAlignedAfresh()
{
    PromptRecorder prompt;
    ViewRoot root(prompt);
    Node* sender = fixture.load(sendingNode(1, 7, 1000, 1600));
    Node* first = fixture.load(receivingNode(2, 1, 7, 5000, 5200));
    Node* later = fixture.load(receivingNode(3, 1, 7, 9000, 9200));
    root.addNode(sender);
    root.addNode(first);
    QCOMPARE(root.pairDisplacement(sender, first), qint64(-3800));
    root.removeNode(first);
    root.addNode(later);
    QCOMPARE(displacementOf(root, 0), qint64(7800));
    QCOMPARE(displacementOf(root, 1), qint64(0));
    QVERIFY(prompt.informations.last().second.contains("calc displacement: -7800 nsec\n"));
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
