// Packet arrows of multi-node systems whose traces know every packet's true events: a
// few members of the family that the arrow sweep draws (bench/vesprin-arrow-family), with
// and without notifications, opened as projects and viewed as the viewer views them.
#include "PromptRecorder.h"
#include "model/Tracer.h"
#include "packettruth/MemberSurvey.h"
#include "packettruth/PacketSystem.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(PacketSystem)

namespace {

// A chain of nodes with these IDs, each clock reading `secondsPerId` seconds per ID at 0.
PacketSystem chainOf(const std::vector<int>& ids, double secondsPerId)
{
    PacketSystem system;
    system.family = "chain";
    for (int id : ids) {
        SystemNode node;
        node.id = id;
        node.clockBase = id * secondsPerId;
        system.nodes.push_back(node);
    }
    return system;
}

} // namespace

class PacketArrowFamilyTests : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void routersPassedByAreJoinedOver();
    void aRouterDeafForLongerThanARound();
    void membersJoinOnlyTheirOwnPackets_data();
    void membersJoinOnlyTheirOwnPackets();
    void everyHopBetweenViewedNodesIsJoined_data();
    void everyHopBetweenViewedNodesIsJoined();
    void aKeyHeldOnceOfNumbersThatCameRoundJoinsNothing();

private:
    // The member's tally; a member the survey could not hold against its truth fails.
    ArrowTally survey(const PacketSystem& system, QString* fault);
    // Each view of the member held against its truth, into *views; the test fails where
    // the survey could not hold one.
    void surveyViews(const PacketSystem& system, std::vector<ViewSurvey>* views);

    std::unique_ptr<PromptRecorder> prompt;
    std::unique_ptr<Tracer> tracer;
};

void PacketArrowFamilyTests::surveyViews(const PacketSystem& system, std::vector<ViewSurvey>* views)
{
    QTemporaryDir folder;
    MemberSurvey member(*tracer, *prompt);
    QString fault;
    *views = member.surveyViews(system, folder.path(), &fault);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(views->size(), system.views.size());
}

void PacketArrowFamilyTests::init()
{
    QSettings("Morvane", "Vesprin").clear();
    prompt = std::make_unique<PromptRecorder>();
    tracer = std::make_unique<Tracer>(*prompt);
    tracer->buildTables();
}

void PacketArrowFamilyTests::cleanup()
{
    tracer.reset();
    prompt.reset();
}

ArrowTally PacketArrowFamilyTests::survey(const PacketSystem& system, QString* fault)
{
    QTemporaryDir folder;
    MemberSurvey member(*tracer, *prompt);
    return member.run(system, folder.path(), fault);
}

// A chain of three nodes, each packet passing the middle one, every node with
// notifications and no loss: viewed whole, each packet has two arrows between its events
// and two between its notifications; viewed without the middle node, one of each joins
// the ends over it. The packet numbered 0 leaves no sending event, so it has one fewer.
void PacketArrowFamilyTests::routersPassedByAreJoinedOver()
{
    PacketSystem system = chainOf({3, 7, 9}, 10.0);
    for (SystemNode& node : system.nodes)
        node.trace = {0.0, 2.0};
    PacketFlow flow;
    flow.route = {0, 1, 2};
    flow.rate = 10.0;
    flow.sending = {1.0, 1.35}; // three packets
    system.flows = {flow};
    system.firstNumber = {65535, 0, 0}; // numbers 65535, 0, 1
    system.views = {{0, 1, 2}, {2, 0}};

    QString fault;
    const ArrowTally tally = survey(system, &fault);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(tally.views, 2);
    QCOMPARE(tally.trueArrows, 3 * 2 - 1 + 3 * 1 - 1);
    QCOMPARE(tally.trueNotificationArrows, 3 * 2 - 1 + 3 * 1 - 1);
    QVERIFY2(tally.right(), qPrintable(tally.summary()));
    QCOMPARE(tally.missingNotifications, 0);
}

// A router and a receiver viewed as a pair: node 1 sends to node 3 through the router,
// node 2, which sends to node 3 too, each 800 packets a second with numbers that move on
// by 128 (a round of 0.64 s), and the router is deaf for 0.74 s. Both nodes hear node 1's
// packets in a stretch before the deafness and one after; a stretch before on one node
// and one after on the other share no packet, though their numbers match some rounds
// apart. The pair is placed by the stretches that lie together in time, and every arrow
// joins two events of one packet (before, the receiver was placed three rounds off).
void PacketArrowFamilyTests::aRouterDeafForLongerThanARound()
{
    PacketSystem system = chainOf({1, 2, 3}, 17.3);
    for (SystemNode& node : system.nodes) {
        node.numberStep = 128;
        node.trace = {1.0 + 0.1 * node.id, 6.5};
    }
    system.nodes[1].deaf = {{3.5, 4.24}};
    system.flows = {PacketFlow::steady({0, 1, 2}, 800, {1.5, 6.3}), PacketFlow::steady({1, 2}, 800, {1.5, 6.3})};
    system.firstNumber = {1, 1, 1};
    system.views = {{1, 2}};

    std::vector<ViewSurvey> views;
    surveyViews(system, &views);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(views[0].right(), qPrintable(views[0].placement.summary() + "; " + views[0].arrows.summary()));
}

void PacketArrowFamilyTests::membersJoinOnlyTheirOwnPackets_data()
{
    QTest::addColumn<PacketSystem>("system");
    // Drawn members, by seed: a ring, a chain, a mesh and a star without notifications
    // (the star's hub deaf for longer than a round of a sender), a chain and a star with
    // notifications on some traces, and a star, a mesh and a ring with them on all; last a
    // chain with drifting clocks whose placement by ranges brings into agreement a pair
    // whose own pairing joins stretches rounds apart.
    for (quint64 seed : {5, 50, 99, 88, 56, 7, 27, 13, 97, 29}) {
        const PacketSystem system = PacketSystem::draw(seed);
        QTest::newRow(qPrintable(QString("seed %1, %2, notifications %3").arg(seed).arg(system.family, system.notificationForm())))
            << system;
    }
    QTest::newRow("a receiver without notifications that hears its sender 4 s of 60 s")
        << PacketSystem::deafReceiver(PacketSystem::Notified::AsTold);
    QTest::newRow("the same receiver with notifications")
        << PacketSystem::deafReceiver(PacketSystem::Notified::All);
}

// No arrow joins events of two packets or leaves the view, and every arrow between
// consecutive events of a packet on the viewed nodes is drawn.
void PacketArrowFamilyTests::membersJoinOnlyTheirOwnPackets()
{
    QFETCH(PacketSystem, system);
    QString fault;
    const ArrowTally tally = survey(system, &fault);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(tally.trueArrows > 0);
    QVERIFY2(tally.right(), qPrintable(tally.summary()));
}

namespace {

// Node 1 sends to node 2 (over node 3 where `overRouter`) 200 packets a second from 1 to
// 3 s, its numbers moving on by 1,024 (a round of 0.32 s), and logs no packet events from
// 1.6 to 2.1 s (1.6 rounds) while it sends on.
PacketSystem silentSender(bool overRouter)
{
    PacketSystem system = chainOf(overRouter ? std::vector<int>{1, 3, 2} : std::vector<int>{1, 2}, 10.0);
    for (SystemNode& node : system.nodes) {
        node.trace = {0.9, 3.1};
        node.numberStep = 1024;
    }
    system.nodes[0].silent = {{1.6, 2.1}};
    system.flows = {PacketFlow::steady(overRouter ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 1}, 200, {1.0, 3.0})};
    system.firstNumber = std::vector<quint16>(system.nodes.size(), 1);
    system.views = overRouter ? std::vector<std::vector<int>>{{0, 1, 2}, {0, 1}} : std::vector<std::vector<int>>{{0, 1}};
    return system;
}

// Node 1's trace holds only the 20 packets it hears from node 2 from 1.45 to 1.47 s;
// node 2 sends 1,000 packets a second from 1.3 to 1.55 s, its numbers moving on by 256
// (less than a round).
PacketSystem packetsOnly()
{
    PacketSystem system = chainOf({1, 2}, 10.0);
    system.nodes[0].switchesTasks = false;
    system.nodes[0].notifications = false;
    system.nodes[0].trace = {1.45, 1.47};
    system.nodes[1].trace = {1.29, 1.56};
    system.nodes[1].numberStep = 256;
    system.flows = {PacketFlow::steady({1, 0}, 1000, {1.3, 1.55})};
    system.firstNumber = {1, 1};
    system.views = {{0, 1}, {1, 0}};
    return system;
}

// Node 1's trace holds only its packet events from 1.45 to 1.47 s: the 20 packets it
// sends node 2, 1,000 a second from 1.3 to 1.55 s, its numbers moving on by 4,096 (a
// round of 16 ms: node 2 holds each of their numbers in 15 rounds), and the 4 it hears
// from node 2, 200 a second, whose numbers come round on neither node.
PacketSystem packetsOnlyAmongRounds()
{
    PacketSystem system = packetsOnly();
    system.nodes[0].numberStep = 4096;
    system.nodes[1].numberStep = 1;
    system.flows = {PacketFlow::steady({0, 1}, 1000, {1.3, 1.55}), PacketFlow::steady({1, 0}, 200, {1.3, 1.55})};
    return system;
}

// Node 1 sends over node 2 to node 3 1,000 packets a second, its numbers moving on by
// 4,096 (a round of 16 ms); the router's trace opens with 30 packet events (30 ms)
// before its first timed record.
PacketSystem openingPackets()
{
    PacketSystem system = chainOf({1, 2, 3}, 10.0);
    for (SystemNode& node : system.nodes)
        node.trace = {0.99, 1.6};
    system.nodes[0].numberStep = 4096;
    system.nodes[1].leadingPacketEvents = 30;
    system.flows = {PacketFlow::steady({0, 1, 2}, 1000, {1.0, 1.5})};
    system.firstNumber = {1, 1, 1};
    system.views = {{0, 1, 2}, {1, 2}};
    return system;
}

// Node 1 sends over the routers 2, 3 and 4 to node 5, every trace with notifications.
PacketSystem notifiedOverRouters()
{
    PacketSystem system = chainOf({1, 2, 3, 4, 5}, 10.0);
    for (SystemNode& node : system.nodes)
        node.trace = {0.9, 2.1};
    system.flows = {PacketFlow::steady({0, 1, 2, 3, 4}, 100, {1.0, 2.0})};
    system.firstNumber = {1, 1, 1, 1, 1};
    system.views = {{0, 1, 3}, {4, 2, 1}, {0, 1, 2, 3, 4}};
    return system;
}

} // namespace

void PacketArrowFamilyTests::everyHopBetweenViewedNodesIsJoined_data()
{
    QTest::addColumn<PacketSystem>("system");
    QTest::newRow("a sender silent for longer than a round") << silentSender(false);
    QTest::newRow("a sender silent over a viewed router") << silentSender(true);
    QTest::newRow("a trace of packet events only") << packetsOnly();
    QTest::newRow("a trace of packet events only whose numbers come round on its peer") << packetsOnlyAmongRounds();
    QTest::newRow("traces that open with packet events") << openingPackets();
    QTest::newRow("notifications over three viewed routers") << notifiedOverRouters();
}

// In every view each two consecutive events of a packet on the viewed nodes, and each two
// consecutive notifications, are joined, and no arrow joins two packets or passes a
// viewed node by.
void PacketArrowFamilyTests::everyHopBetweenViewedNodesIsJoined()
{
    QFETCH(PacketSystem, system);
    system.description = system.describe();
    std::vector<ViewSurvey> views;
    surveyViews(system, &views);
    if (QTest::currentTestFailed())
        return;
    for (const ViewSurvey& view : views) {
        QVERIFY(view.arrows.trueArrows > 0);
        QVERIFY2(view.arrows.wrongArrows() == 0 && view.arrows.missingArrows() == 0, qPrintable(view.arrows.summary()));
    }
}

// Node 1's trace holds only the 20 packets it sends from 1.45 to 1.47 s, 1,000 a second
// from 1.0 to 1.9 s, its numbers moving on by 256 (a round of 256 ms): node 2 hears them
// all, node 3 the 200 a second that pass node 2 on to it, so node 3 holds many a number
// of node 1 in one round alone, though node 1's numbers came round on it. Node 1 and node
// 3 share no packet whose times both know, and node 1's packets are told by no packet of
// a number that came round on neither node: no arrow joins node 1's packet with node 3's
// packet of another round.
void PacketArrowFamilyTests::aKeyHeldOnceOfNumbersThatCameRoundJoinsNothing()
{
    PacketSystem system = packetsOnly();
    system.nodes.push_back(chainOf({3}, 10.0).nodes.front());
    system.nodes[0].numberStep = 256;
    for (int node : {1, 2})
        system.nodes[size_t(node)].trace = {0.9, 2.0};
    system.flows = {PacketFlow::steady({0, 1}, 800, {1.0, 1.9}), PacketFlow::steady({0, 1, 2}, 200, {1.0, 1.9})};
    system.firstNumber = {1, 1, 1};
    system.views = {{0, 2}, {2, 0}, {0, 1, 2}};
    system.description = system.describe();
    std::vector<ViewSurvey> views;
    surveyViews(system, &views);
    if (QTest::currentTestFailed())
        return;
    for (const ViewSurvey& view : views)
        QVERIFY2(view.arrows.wrongArrows() == 0, qPrintable(view.arrows.summary()));
}

QTEST_MAIN(PacketArrowFamilyTests)
#include "PacketArrowFamilyTests.moc"
