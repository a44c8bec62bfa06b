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

// The fixed sets that views place off: the rows are expected to fail until the alignment
// places them; then they pass unexpectedly and leave this list.
const QStringList placedOffToday = {};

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
