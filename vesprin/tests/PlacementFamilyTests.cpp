// Where views place the nodes of healthy multi-node systems, and the arrows they draw: a
// few members of the placement family (the sweep is bench/vesprin-placement-family) and
// its fixed sets, opened as projects and viewed as the viewer views them.
#include "PromptRecorder.h"
#include "model/Tracer.h"
#include "packettruth/MemberSurvey.h"
#include "packettruth/PlacementFamily.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(PacketSystem)

class PlacementFamilyTests : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void viewsPlaceEveryNodeAndJoinItsPackets_data();
    void viewsPlaceEveryNodeAndJoinItsPackets();

private:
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

} // namespace

// The sets that views place off: the rows are expected to fail until the alignment
// places them; then they pass unexpectedly and leave this list.
const QStringList placedOffToday = {"routed packets rule out a round off"};

void PlacementFamilyTests::viewsPlaceEveryNodeAndJoinItsPackets_data()
{
    QTest::addColumn<PacketSystem>("system");
    // Drawn members, by seed: a ring with notifications whose traces open with packet
    // events, a star with notifications on some traces, a ring without them of one-counter
    // nodes, a mesh and a chain mixing 16 and 32 kHz counters with fast ones.
    for (quint64 seed : {57, 9, 23, 69, 12}) {
        const PacketSystem system = PlacementFamily::draw(seed);
        QTest::newRow(qPrintable(QString("seed %1, %2, notifications %3").arg(seed).arg(system.family, system.notificationForm())))
            << system;
    }
    for (const PacketSystem& set : PlacementFamily::fixedSets())
        QTest::newRow(qPrintable(set.family)) << set;
    for (const PacketSystem& set : {senderHeardBeforeAndAfterItsTrace(), routedPacketsRuleOutARoundOff()})
        QTest::newRow(qPrintable(set.family)) << set;
}

// Every node that shares packets with another viewed node lies within its allowance of
// its true offset, every node's own times read right, and every view draws the arrows
// between consecutive events of each packet, and no other.
void PlacementFamilyTests::viewsPlaceEveryNodeAndJoinItsPackets()
{
    QFETCH(PacketSystem, system);
    QTemporaryDir folder;
    MemberSurvey member(*tracer, *prompt);
    QString fault;
    const std::vector<ViewSurvey> views = member.surveyViews(system, folder.path(), &fault);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(views.size(), system.views.size());
    QString wrong;
    for (size_t v = 0; v < views.size(); ++v) {
        QVERIFY(views[v].placement.relatedCount() >= 2);
        if (!views[v].right())
            wrong += QString("\nview %1: %2; arrows: %3\n%4")
                         .arg(v + 1)
                         .arg(views[v].placement.summary(), views[v].arrows.summary(), views[v].placement.details(system));
    }
    if (placedOffToday.contains(system.family))
        QEXPECT_FAIL("", "views place this set off", Abort);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

QTEST_MAIN(PlacementFamilyTests)
#include "PlacementFamilyTests.moc"
