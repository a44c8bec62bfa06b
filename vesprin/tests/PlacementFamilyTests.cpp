// Where views place the nodes of healthy multi-node systems, and the arrows they draw: a
// few members of the placement family and of its shape families (the sweep is
// bench/vesprin-placement-family) and its fixed sets, opened as projects and viewed as
// the viewer views them; each view's arrows against the truth and against the view
// itself (ArrowCausality).
#include "PromptRecorder.h"
#include "arrowcheck/ArrowCausality.h"
#include "model/Node.h"
#include "model/Tracer.h"
#include "packettruth/MemberSurvey.h"
#include "packettruth/NodeTraceWriter.h"
#include "packettruth/PacketTraffic.h"
#include "packettruth/PlacementFamily.h"
#include "packettruth/PlacementShapes.h"
#include "packettruth/ViewOutcome.h"
#include "widgets/view/ViewRoot.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

Q_DECLARE_METATYPE(PacketSystem)

class PlacementFamilyTests : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void viewsPlaceEveryNodeAndJoinItsPackets_data();
    void viewsPlaceEveryNodeAndJoinItsPackets();
    void causalityCountsWhatAViewShiftedOffContradicts();
    void packetEventsNameTheirSenderAndTask_data();
    void packetEventsNameTheirSenderAndTask();
    void ringViewsTwoEndsOfOneSenderThatShareNoPacket();
    void outcomeLinesReadBackAsWritten();

private:
    // The traces of a system's traffic, written into a folder of their own and opened as
    // the viewer opens files; their project goes first when this goes.
    struct OpenedTraces {
        explicit OpenedTraces(Tracer& tracer) : tracer(tracer) {}
        ~OpenedTraces()
        {
            if (!nodes.empty())
                tracer.removeProject(nodes.front()->project);
        }
        Tracer& tracer;
        QTemporaryDir folder;
        QTreeWidgetItem projects;
        std::vector<Node*> nodes;
    };
    void writeAndOpen(const PacketSystem& system, const PacketTraffic& traffic, OpenedTraces* traces);

    std::unique_ptr<PromptRecorder> prompt;
    std::unique_ptr<Tracer> tracer;
};

void PlacementFamilyTests::init()
{
    QSettings("Morvane", "Vesprin").clear();
    prompt = std::make_unique<PromptRecorder>();
    tracer = std::make_unique<Tracer>(*prompt);
    tracer->buildTables();
}

void PlacementFamilyTests::cleanup()
{
    tracer.reset();
    prompt.reset();
}

namespace {

// Three nodes of 1 GHz counters whose clocks read `clockStep` s more from one to the
// next, tracing over `trace`.
PacketSystem threeNodes(const QString& family, double clockStep, TimeSpan trace)
{
    PacketSystem system;
    system.family = family;
    for (int id : {1, 2, 3}) {
        SystemNode node;
        node.id = id;
        node.clockBase = id * clockStep;
        node.trace = trace;
        system.nodes.push_back(node);
    }
    return system;
}

// A sender whose trace covers 2 to 4.5 s, heard by a router whose trace covers 1 to 6.4 s
// and that is deaf from 2.32 to 2.68 s and from 3.98 to 4.99 s, longer than half a round
// of the sender's numbers (64 packets, 0.256 s): the router's stretches of the sender's
// packets lie from 2 to 2.32, 2.68 to 3.98 and 4.99 to 5.6 s. The right offset leaves the
// last stretch after the sender's trace, one three rounds off the first (a shorter one)
// before it; only the stretches left together tell which is right, by how tightly their
// packets fit (before, the node was placed three rounds off).
PacketSystem senderHeardBeforeAndAfterItsTrace()
{
    PacketSystem system = threeNodes("a sender heard before and after its trace", 13.7, {1.0, 6.4});
    for (SystemNode& node : system.nodes)
        node.numberStep = 1024;
    system.nodes[0].trace = {2.0, 4.5};
    system.nodes[1].deaf = {{2.32, 2.68}, {3.98, 4.99}};
    system.flows = {PacketFlow::steady({0, 1, 2}, 220, {2.0, 5.6}), PacketFlow::steady({0, 2}, 30, {2.0, 5.6})};
    system.firstNumber = {1, 1, 1};
    system.views = {{0, 1}};
    system.description = system.describe();
    return system;
}

// A router whose trace covers 1 to 12 s, deaf from 2.5 to 5 s, hears a sender that sends
// 2,000 packets a second from 1 s on (numbers by 16: a round of 2.048 s) but traces only
// from 3 s on, and routes to it the packets of a third node, 100 a second, whose numbers
// come round only after 655 s. An offset a round of the fast sender off puts the router's
// first stretch of its packets inside the sender's trace, where they fit as tightly as
// the last stretch does at the right offset; the routed packets, whose rounds leave no
// doubt, would then reach the sender 2 s before the router sent them on, and rule it out.
// The alignment weighs a pair of stretches whose bounds lie beyond an offset by the
// logarithm of how far, against half a round of its sender, and so places the router a
// round off: expected to fail until bounds beyond an offset weigh by how far they lie.
PacketSystem routedPacketsRuleOutARoundOff()
{
    PacketSystem system = threeNodes("routed packets rule out a round off", 21.3, {1.0, 12.0});
    system.nodes[0].numberStep = 16;
    system.nodes[0].trace = {3.0, 12.0};
    system.nodes[1].deaf = {{2.5, 5.0}};
    system.flows = {PacketFlow::steady({0, 1}, 2000, {1.0, 12.0}), PacketFlow::steady({2, 1, 0}, 100, {1.0, 12.0})};
    system.firstNumber = {1, 1, 1};
    system.views = {{0, 1}, {1, 0, 2}};
    system.description = system.describe();
    return system;
}

// A node traced only over the last third of a sender's trace, 1.35 s after it starts:
// the sender's numbers move on by 640 (a round of 50 to 85 ms, one number recurring every
// five rounds), at a pace that changes in bursts, and the late node sends it a few
// packets whose numbers never repeat. Under the right shift the two share only the
// packets of the time both trace; shifts whole rounds off slide one trace over more of
// the other and pair more packets by their numbers, but pair packets sent at other paces
// and fit loosely (before, those were the only shifts tried, and the node was placed
// rounds off).
PacketSystem nodeTracedLate()
{
    PacketSystem system = threeNodes("a node traced late", 9.3, {2.0, 5.5});
    system.nodes.pop_back();
    system.nodes[0].numberStep = 640;
    system.nodes[0].trace = {2.05, 4.0};
    system.nodes[0].counters = CounterForm::twoCounters(1000000u, 1);
    system.nodes[1].numberStep = 10;
    system.nodes[1].trace = {3.4, 5.5};
    system.flows = {PacketFlow::steady({0, 1}, 1200, {2.0, 5.5}), PacketFlow::steady({1, 0}, 75, {2.0, 5.5})};
    for (const TimeSpan burst : {TimeSpan{2.2, 2.5}, TimeSpan{2.9, 3.1}, TimeSpan{3.5, 3.6}, TimeSpan{3.75, 3.9}})
        system.flows.push_back(PacketFlow::steady({0, 1}, 800, burst));
    system.firstNumber = {1, 1};
    system.views = {{0, 1}, {1, 0}};
    system.description = system.describe();
    return system;
}

// The smallest members of the shape families (PlacementShapes) that views got wrong, of
// 200 seeds each:
//  - slow-beside-fast 14: the free-running 2 GHz node numbers each flow apart; 2,869 of
//    its 3,123 packets to the 32 kHz node lost their arrows;
//  - ring-deaf-router 83 (since the node before the deaf router sends both ways round
//    from two tasks): the view of every node but that sender placed one node 326 ms
//    off and drew 3,094 arrows between packets of one number that lie rounds apart,
//    packets of two sending tasks; and 142, then the smallest (a view of two nodes that
//    share no packet, each hearing one sender on another of its flows, drew 1,203 arrows
//    between packets of one number that lie rounds apart), then placing a node 1,042 ms
//    off in that view; its view of five nodes still draws 6 arrows backwards;
//  - late-node 107: the late node, whose trace overlaps the sender's for 0.74 s, is
//    placed 0.9 s off (two rounds of the sender), its arrows join packets rounds apart;
//  - sender-silent 157: the arrows of the sender's packets on one side of its silence
//    were missing (1,632); a view of its three nodes drew 32 arrows backwards, a node
//    placed 0.15 ms off the others within its allowance but outside what their packets
//    admit;
//  - sender-silent-router 74: the sender was placed 0.9 s off in four of five views;
//  - packets-only 180: 44 arrows of the trace of packet events only were missing;
//  - opening-packets 130: 3 arrows of packet events before a trace's first timed record
//    were missing.
// And the smallest of the later shape families, of 100 seeds each:
//  - flight-recorder 9: 44 + 44 arrows of packets that traces opening with their
//    recorder's packets log before their first timed record are missing, 62 drawn
//    backwards;
//  - bursts 3: 882 arrows pass a viewed router by, in a view of traces that open with a
//    burst's packets before their first timed record;
//  - slow-beside-fast-busy 7: every arrow right, one in each view drawn backwards;
//  - many-deaf 6: in the view of 23 nodes of a tree and in that of the busy flow's way,
//    2 arrows of packets a late trace logs before its first timed record missing;
//  - lost 5: 4 + 4 arrows of packets lost further on missing (and 8 next hops without
//    their arrow);
//  - packets-only-long 2: 412 + 412 arrows of a trace of packet events only missing in the
//    view of every node;
//  - drift 2: of five nodes tracing for 2.4 minutes, their clocks 25 to 250 ppm off each
//    way, one placed 8.5 ms off beyond what its drift leaves open, 214 arrows backwards.
const std::pair<const char*, quint64> shapeMembers[] = {
    {"slow-beside-fast", 14}, {"ring-deaf-router", 83}, {"ring-deaf-router", 142}, {"late-node", 107}, {"sender-silent", 157},
    {"sender-silent-router", 74}, {"packets-only", 180}, {"opening-packets", 130}, {"flight-recorder", 9}, {"bursts", 3},
    {"slow-beside-fast-busy", 7}, {"many-deaf", 6}, {"lost", 5}, {"packets-only-long", 2}, {"drift", 2}};

} // namespace

// The rows whose views place a node off or draw arrows wrong or miss them, against the
// truth: expected to fail until the views place them and join their packets; then they
// pass unexpectedly and leave this list.
const QStringList wrongToday = {"routed packets rule out a round off", "late-node:107", "lost:5", "drift:2"};
// The rows whose views draw arrows that contradict the views themselves (backwards in
// time, longer than a hop takes, skipping a viewed router, or a next hop without its
// arrow), expected to fail as above.
const QStringList contradictedToday = {"seed 69, mesh, tasks per flow, notifications without", "deaf router ring",
                                       "a sender heard before and after its trace",
                                       "routed packets rule out a round off",
                                       "ring-deaf-router:142", "late-node:107", "flight-recorder:9",
                                       "slow-beside-fast-busy:7", "lost:5", "drift:2"};

void PlacementFamilyTests::viewsPlaceEveryNodeAndJoinItsPackets_data()
{
    QTest::addColumn<PacketSystem>("system");
    QTest::addColumn<bool>("everyViewRelated"); // every view relates two nodes or more
    // Drawn members, by seed: a ring with notifications whose traces open with packet
    // events, a star with notifications on some traces, a ring without them of one-counter
    // nodes, a mesh and a chain mixing 16 and 32 kHz counters with fast ones.
    for (quint64 seed : {57, 9, 23, 69, 12}) {
        const PacketSystem system = PlacementFamily::draw(seed);
        QTest::newRow(qPrintable(QString("seed %1, %2, notifications %3").arg(seed).arg(system.family, system.notificationForm())))
            << system << true;
    }
    for (const PacketSystem& set : PlacementFamily::fixedSets())
        QTest::newRow(qPrintable(set.family)) << set << true;
    for (const PacketSystem& set : {senderHeardBeforeAndAfterItsTrace(), routedPacketsRuleOutARoundOff(), nodeTracedLate()})
        QTest::newRow(qPrintable(set.family)) << set << true;
    // The smallest members of the shape families that views got wrong (see
    // fixtures/traces/README.md).
    for (const auto& [shape, seed] : shapeMembers)
        QTest::newRow(qPrintable(QString("%1:%2").arg(shape).arg(seed))) << PlacementShapes::draw(shape, seed) << false;
}

// Every node that shares packets with another viewed node lies within its allowance of
// its true offset, every node's own times read right, and every view draws the arrows
// between consecutive events of each packet, and no other; and no view's arrows
// contradict the view.
void PlacementFamilyTests::viewsPlaceEveryNodeAndJoinItsPackets()
{
    QFETCH(PacketSystem, system);
    QFETCH(bool, everyViewRelated);
    QTemporaryDir folder;
    MemberSurvey member(*tracer, *prompt);
    QString fault;
    const std::vector<ViewSurvey> views = member.surveyViews(system, folder.path(), &fault);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(views.size(), system.views.size());
    QString wrong;
    QString contradicted;
    for (size_t v = 0; v < views.size(); ++v) {
        if (everyViewRelated)
            QVERIFY(views[v].placement.relatedCount() >= 2);
        if (!views[v].right())
            wrong += QString("\nview %1: %2; arrows: %3\n%4")
                         .arg(v + 1)
                         .arg(views[v].placement.summary(), views[v].arrows.summary(), views[v].placement.details(system));
        if (!views[v].causality.right())
            contradicted += QString("\nview %1: %2").arg(v + 1).arg(views[v].causality.summary());
    }
    const QString row = QTest::currentDataTag();
    if (wrongToday.contains(row))
        QEXPECT_FAIL("", "views place this set off or draw its arrows wrong", Continue);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    if (contradictedToday.contains(row))
        QEXPECT_FAIL("", "views of this set draw arrows that contradict them", Continue);
    QVERIFY2(contradicted.isEmpty(), qPrintable(contradicted));
}

// Writes the traces of the traffic into the holder's folder and opens them into its nodes.
void PlacementFamilyTests::writeAndOpen(const PacketSystem& system, const PacketTraffic& traffic, OpenedTraces* traces)
{
    for (size_t i = 0; i < system.nodes.size(); ++i) {
        const QString path = QDir(traces->folder.path()).filePath(QString("node%1.trace").arg(system.nodes[i].id));
        NodeTraceWriter writer;
        QString error;
        QVERIFY2(writer.write(path, system.nodes[i], system.sendingTasksOf(static_cast<int>(i)), traffic.nodeEvents[i], &error),
                 qPrintable(error));
        Node* node = tracer->openTracefile(path, &traces->projects, FROM_TRACER);
        QVERIFY(node);
        traces->nodes.push_back(node);
    }
}

// Two nodes sending each other packets, viewed as the viewer views them: the view's
// arrows contradict nothing; with the second node moved 5 ms later, each of its arrows to
// the first runs back in time and each from the first takes longer than a hop can.
void PlacementFamilyTests::causalityCountsWhatAViewShiftedOffContradicts()
{
    PacketSystem system = threeNodes("two nodes both ways", 71.5, {1.0, 3.0});
    system.nodes.pop_back();
    system.flows = {PacketFlow::steady({0, 1}, 200, {1.5, 2.5}), PacketFlow::steady({1, 0}, 100, {1.5, 2.5})};
    system.firstNumber = {1, 1};
    for (SystemNode& node : system.nodes)
        node.notifications = false;
    const PacketTraffic traffic(system);
    OpenedTraces traces(*tracer);
    writeAndOpen(system, traffic, &traces);
    if (QTest::currentTestFailed())
        return;
    const std::vector<Node*>& nodes = traces.nodes;
    ViewRoot root(*prompt);
    std::vector<double> ticks;
    for (size_t i = 0; i < system.nodes.size(); ++i) {
        root.addNode(nodes[i]);
        ticks.push_back(system.nodes[i].tickNs());
    }
    const std::vector<ArrowCausality::Arrow> arrows = ArrowCausality::drawnArrows(root);
    std::vector<ArrowCausality::Viewed> viewed = ArrowCausality::viewedOf(root, ticks);
    root.releaseNodes();
    const ArrowCausality::Counts placed = ArrowCausality(viewed).check(arrows);
    QVERIFY2(placed.right(), qPrintable(placed.summary()));
    QCOMPARE(placed.arrows, static_cast<qint64>(traffic.packets.size()));
    QCOMPARE(placed.hopsJudged, placed.arrows);

    viewed[1].displacement += 5000000;
    const ArrowCausality::Counts shifted = ArrowCausality(viewed).check(arrows);
    QCOMPARE(shifted.arrows, placed.arrows);
    QCOMPARE(shifted.backwards + shifted.tooLong, shifted.arrows);
    QVERIFY(shifted.backwards > 0 && shifted.tooLong > 0);
    QCOMPARE(shifted.twoPackets, 0);
    QCOMPARE(shifted.missing, 0);
}

void PlacementFamilyTests::packetEventsNameTheirSenderAndTask_data()
{
    QTest::addColumn<QVector<int>>("idWidths"); // sender, router, receiver
    QTest::newRow("narrow ids") << QVector<int>{8, 8, 8};
    QTest::newRow("a narrow router between wide ids") << QVector<int>{16, 8, 16};
    QTest::newRow("a wide router between narrow ids") << QVector<int>{8, 16, 8};
}

// Node 1 sends to node 3 over node 2 from its task 5, and to node 2 from its task 200:
// every event of each packet, on every node and whatever the width of its trace's IDs,
// reads as sent by node 1's task of that flow; node 1's trace declares both tasks.
void PlacementFamilyTests::packetEventsNameTheirSenderAndTask()
{
    QFETCH(QVector<int>, idWidths);
    PacketSystem system = threeNodes("two sending tasks", 44.25, {1.0, 3.0});
    for (int i = 0; i < 3; ++i)
        system.nodes[i].idWidth = idWidths[i];
    system.flows = {PacketFlow::steady({0, 1, 2}, 300, {1.5, 2.5}), PacketFlow::steady({0, 1}, 200, {1.5, 2.5})};
    system.flows[0].sendingTask = 5;
    system.flows[1].sendingTask = 200;
    system.firstNumber = {1, 1, 1};
    const PacketTraffic traffic(system);
    OpenedTraces traces(*tracer);
    writeAndOpen(system, traffic, &traces);
    if (QTest::currentTestFailed())
        return;
    const std::vector<Node*>& nodes = traces.nodes;
    // Per node, the packet records of each task, by the event's kind (4, 5, 6).
    std::map<std::tuple<int, int, int>, int> counts;
    for (int i = 0; i < 3; ++i) {
        for (int index = 0; index < nodes[i]->eventCount(); ++index) {
            const TraceEvent record = nodes[i]->record(index);
            if (std::abs(record.type) < 4 || std::abs(record.type) > 6)
                continue;
            QCOMPARE(record.nodeId, 1);
            ++counts[{i, std::abs(record.type), record.argument1}];
        }
    }
    const int toThird = counts[{2, 6, 5}];
    const int toRouter = counts[{1, 6, 200}];
    QVERIFY(toThird > 500 && toRouter > 300);
    const std::map<std::tuple<int, int, int>, int> expected = {
        {{0, 4, 5}, toThird}, {{0, 4, 200}, toRouter}, {{1, 5, 5}, toThird}, {{1, 6, 200}, toRouter}, {{2, 6, 5}, toThird}};
    QCOMPARE(counts, expected);
    QVERIFY(nodes[0]->tasks.contains(5) && nodes[0]->tasks.contains(200));
    QVERIFY(!nodes[1]->tasks.contains(5) && !nodes[1]->tasks.contains(200));
}

// In every member of the ring-deaf-router family a view holds two nodes that share no
// packet, each holding packets of one sender from another of its tasks, some of them of
// one number: keys that coincide a round apart, which only the task tells apart.
void PlacementFamilyTests::ringViewsTwoEndsOfOneSenderThatShareNoPacket()
{
    for (quint64 seed = 1; seed <= 12; ++seed) {
        const PacketSystem system = PlacementShapes::draw("ring-deaf-router", seed);
        const PacketTraffic traffic(system);
        // Per node, its packets, and the sending tasks of each key (sender and number) among them.
        std::vector<std::set<qint32>> packets(system.nodes.size());
        std::vector<std::map<std::pair<int, int>, std::set<int>>> tasks(system.nodes.size());
        for (size_t node = 0; node < system.nodes.size(); ++node) {
            for (const PlannedEvent& event : traffic.nodeEvents[node]) {
                if (event.packet < 0)
                    continue;
                const SentPacket& packet = traffic.packets[event.packet];
                packets[node].insert(event.packet);
                tasks[node][{packet.sender, packet.number}].insert(packet.task);
            }
        }
        const auto shareAPacket = [&packets](int a, int b) {
            return std::any_of(packets[a].begin(), packets[a].end(), [&](qint32 p) { return packets[b].count(p) > 0; });
        };
        // A key of a third node's on both, from tasks on one that the other holds it from none of.
        const auto keyOfTwoTasks = [&tasks](int a, int b) {
            return std::any_of(tasks[a].begin(), tasks[a].end(), [&](const auto& key) {
                const auto other = tasks[b].find(key.first);
                return key.first.first != a && key.first.first != b && other != tasks[b].end()
                    && std::none_of(other->second.begin(), other->second.end(), [&key](int task) { return key.second.count(task) > 0; });
            });
        };
        bool found = false;
        for (const std::vector<int>& view : system.views) {
            for (size_t i = 0; i < view.size() && !found; ++i) {
                for (size_t j = i + 1; j < view.size() && !found; ++j)
                    found = keyOfTwoTasks(view[i], view[j]) && !shareAPacket(view[i], view[j]);
            }
        }
        QVERIFY2(found, qPrintable(QString("seed %1: %2").arg(seed).arg(system.description)));
    }
}

// An outcome line reads back as written, its wrong and missing arrows told apart; a line
// of the form before they were (17 fields) reads with none told apart, and one that
// names a count wrong is refused.
void PlacementFamilyTests::outcomeLinesReadBackAsWritten()
{
    ViewOutcome written;
    written.member = "shape bursts seed 3";
    written.family = "bursts, shared tasks";
    written.view = 2;
    written.nodes = "12,7";
    written.off = 1;
    written.worstMs = 8.502;
    written.wrongArrows = 882;
    written.missingArrows = 40;
    written.causal = false;
    written.backwards = 5;
    written.skipping = 3;
    written.joining = 880;
    written.passing = 2;
    written.missingUntimed = 31;
    ViewOutcome read;
    QVERIFY(ViewOutcome::parse(written.line(), &read));
    QCOMPARE(read.line(), written.line());
    QCOMPARE(read.joining, qint64(880));
    QCOMPARE(read.passing, qint64(2));
    QCOMPARE(read.missingUntimed, qint64(31));

    const QStringList fields = written.line().split('\t');
    ViewOutcome older;
    QVERIFY(ViewOutcome::parse(fields.mid(0, 17).join('\t'), &older));
    QCOMPARE(older.backwards, qint64(5));
    QCOMPARE(older.joining, qint64(0));
    QCOMPARE(older.missingUntimed, qint64(0));
    QStringList misnamed = fields;
    misnamed[18] = "skipped 2";
    QVERIFY(!ViewOutcome::parse(misnamed.join('\t'), &older));
}

QTEST_MAIN(PlacementFamilyTests)
#include "PlacementFamilyTests.moc"
