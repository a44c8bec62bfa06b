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

private:
    // The member's tally; a member the survey could not hold against its truth fails.
    ArrowTally survey(const PacketSystem& system, QString* fault);

    std::unique_ptr<PromptRecorder> prompt;
    std::unique_ptr<Tracer> tracer;
};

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

    QTemporaryDir folder;
    MemberSurvey member(*tracer, *prompt);
    QString fault;
    const std::vector<ViewSurvey> views = member.surveyViews(system, folder.path(), &fault);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(views.size(), size_t(1));
    QVERIFY2(views[0].right(), qPrintable(views[0].placement.summary() + "; " + views[0].arrows.summary()));
}

void PacketArrowFamilyTests::membersJoinOnlyTheirOwnPackets_data()
{
    QTest::addColumn<PacketSystem>("system");
    // Drawn members, by seed: a ring, a chain, a mesh and a star without notifications
    // (the star's hub deaf for longer than a round of a sender), a chain and a star with
    // notifications on some traces, and a star, a mesh and a ring with them on all.
    for (quint64 seed : {5, 50, 99, 88, 56, 7, 27, 13, 97}) {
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

QTEST_MAIN(PacketArrowFamilyTests)
#include "PacketArrowFamilyTests.moc"
