// The summaries the chart draws coarse zoom from: each task's runs are its bars, joined
// where one starts as the one before ends, and at every level each bucket with markers
// has one mark that prefers a packet event; checked against the events one by one on a
// synthetic trace.
#include "ViewTestSupport.h"
#include "model/Task.h"
#include "resources/VesprinResources.h"
#include "widgets/view/EventSummary.h"
#include "widgets/view/GapTree.h"

#include <QRandomGenerator>

#include <QtTest>

#include <cmath>
#include <set>

namespace {

using Buckets = std::set<quint32>;

// Equal bucket numbers merge in the set, so comparing sets shows which buckets are marked but not
// whether one is marked twice; the size check in marksStandForTheirBuckets covers that for sync
// marks.
Buckets markBuckets(const std::vector<EventSummary::Mark>& marks)
{
    Buckets buckets;
    for (const auto& mark : marks)
        buckets.insert(mark.bucket);
    return buckets;
}

} // namespace

class EventSummaryTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void runsCoverTheBarsOfEachTask_data();
    void runsCoverTheBarsOfEachTask();
    void marksStandForTheirBuckets();
    void levelsDoubleUpToOneBucket();
    void nodeWithoutEvents();
    void gapTreeFindsTheFirstWideGap();

private:
    NodeFixture fixture;
    // Loaded once by initTestCase and shared by the tests that need events; nodeWithoutEvents
    // loads its own node.
    Node* node = nullptr;
};

void EventSummaryTests::initTestCase()
{
    initVesprinResources();
    SyntheticTrace::Options options;
    options.nodeId = 2;
    options.eventCount = 6000;
    // The run tests repeat this 8 as the number of lanes, so the two must change together.
    options.taskCount = 8;
    node = fixture.loadSynthetic(options);
}

void EventSummaryTests::runsCoverTheBarsOfEachTask_data()
{
    QTest::addColumn<bool>("logMode");
    QTest::newRow("linear") << false;
    QTest::newRow("logarithmic") << true;
}

void EventSummaryTests::runsCoverTheBarsOfEachTask()
{
    QFETCH(bool, logMode);
    const EventSummary summary(node, logMode ? EventSummary::LogarithmicAxis : EventSummary::LinearAxis);
    QCOMPARE(summary.laneTaskIds().size(), size_t(8));
    // Each task's bars, joined where a bar starts at the event that ends the one before.
    std::vector<std::vector<EventSummary::Run>> expected(8);
    // For each lane, the index of the event at which its latest bar ends. -1 matches no index, so
    // a lane's first bar opens a run.
    std::vector<int> joinsAt(8, -1);
    for (int i = 0; i < node->eventCount(); ++i) {
        const TraceEvent event = node->record(i);
        const int span = int(node->events.at(i).durationSpan);
        // Sync events and events with span 0 have no bar, so they neither open nor extend a run.
        if (event.sync || span == 0)
            continue;
        const double start = logMode ? event.logPos : double(event.relTs);
        // The span counts events, not time: event 10 with span 2 ends at the time of event 12. On
        // the logarithmic axis both parts are widened to double before the addition, because
        // QCOMPARE of doubles leaves no room for float rounding.
        const double end = logMode ? double(event.logPos) + double(event.lnDuration) : double(node->relTs(i + span));
        const size_t lane = size_t(summary.laneOf(event.taskId));
        // Joining goes by event index: after a bar over events 10 to 12, a bar of the same lane
        // starting at 12 only moves the run's end.
        if (joinsAt[lane] == i)
            expected[lane].back().end = end;
        else
            expected[lane].push_back({start, end});
        // Set for joined bars too, so a chain of three touching bars still makes one run.
        joinsAt[lane] = i + span;
    }
    for (int lane = 0; lane < 8; ++lane) {
        const std::vector<EventSummary::Run>& runs = summary.runs(lane);
        QCOMPARE(runs.size(), expected[size_t(lane)].size());
        // Keeps the comparison below from passing on a trace with hardly any runs.
        QVERIFY(runs.size() > 100);
        for (size_t run = 0; run < runs.size(); ++run) {
            QCOMPARE(runs[run].start, expected[size_t(lane)][run].start);
            QCOMPARE(runs[run].end, expected[size_t(lane)][run].end);
            // Strictly less, since two runs that touch would be a missed join.
            QVERIFY(run == 0 || runs[run - 1].end < runs[run].start);
        }
    }
}

void EventSummaryTests::marksStandForTheirBuckets()
{
    const EventSummary summary(node, EventSummary::LinearAxis);
    for (int level = 0; level < summary.levelCount(); ++level) {
        const EventSummary::Level& summarized = summary.level(level);
        const double width = summary.bucketWidth(level);
        Buckets sync;
        Buckets user;
        Buckets withPackets;
        for (int i = 0; i < node->eventCount(); ++i) {
            const TraceEvent event = node->record(i);
            // With a width of 50, an event at 120 falls into bucket 2, which covers 100 up to but
            // not including 150.
            const auto bucket = quint32(std::floor(double(event.relTs) / width));
            // User markers are taken out first, so they count only for the user marks, whatever
            // their sync flag says.
            if (event.type == USER_MARKER)
                user.insert(bucket);
            else if (event.sync)
                sync.insert(bucket);
            if (isPacketEvent(event.type))
                withPackets.insert(bucket);
        }
        QVERIFY(markBuckets(summarized.syncMarks) == sync);
        QCOMPARE(summarized.syncMarks.size(), sync.size());
        QVERIFY(markBuckets(summarized.userMarks) == user);
        for (const auto& mark : summarized.syncMarks)
            QCOMPARE(isPacketEvent(node->record(mark.event).type), withPackets.count(mark.bucket) == 1);
        for (const auto& mark : summarized.hubRequests) {
            const TraceEvent event = node->record(mark.event);
            QCOMPARE(event.type, int(L1_KERNEL_SERVICING_REQUEST));
            QCOMPARE(node->tasks.value(event.taskId)->role, Task::KERNEL);
        }
    }
}

void EventSummaryTests::levelsDoubleUpToOneBucket()
{
    const EventSummary summary(node, EventSummary::LinearAxis);
    const double extent = double(node->relTs(node->eventCount() - 1));
    QVERIFY(summary.levelCount() > 4);
    // The finest level averages at least 8 and fewer than 16 events per bucket: for 6000 events,
    // more than 375 and at most 750 buckets.
    QVERIFY(summary.bucketWidth(0) * node->eventCount() >= 8 * extent);
    QVERIFY(summary.bucketWidth(0) * node->eventCount() < 16 * extent);
    QVERIFY(std::ceil(extent / summary.bucketWidth(summary.levelCount() - 1)) <= 1);
    QCOMPARE(summary.bucketWidth(3), 8 * summary.bucketWidth(0));
    // levelFor picks the coarsest level no wider than the given width: half of level 0 fits none
    // and gives -1, 1.5 times level 2 stays below level 3, and a huge width ends at the last
    // level.
    QCOMPARE(summary.levelFor(summary.bucketWidth(0) / 2), -1);
    QCOMPARE(summary.levelFor(summary.bucketWidth(2) * 1.5), 2);
    QCOMPARE(summary.levelFor(1e300), summary.levelCount() - 1);
}

void EventSummaryTests::nodeWithoutEvents()
{
    // A task without events still gets lane 0, with no runs.
    const EventSummary summary(fixture.load(TraceDocument(3, "empty").task(1, "t")), EventSummary::LinearAxis);
    QCOMPARE(summary.levelCount(), 0);
    QCOMPARE(summary.levelFor(1000), -1);
    QCOMPARE(summary.laneOf(1), 0);
    QVERIFY(summary.runs(0).empty());
}

// Against a plain scan: rows of every length up to 70 (odd and even halvings), each
// width, each starting place.
void EventSummaryTests::gapTreeFindsTheFirstWideGap()
{
    // The fixed seed gives the same gaps on every run, so a failure can be repeated.
    QRandomGenerator random(5);
    for (int count = 0; count <= 70; ++count) {
        GapTree tree;
        std::vector<float> gaps;
        for (int i = 0; i < count; ++i) {
            // Whole numbers from 0 to 99, exact in a float. Width 0 is therefore met at the
            // starting place itself, and width 100 nowhere.
            gaps.push_back(float(random.bounded(100)));
            tree.append(gaps.back());
        }
        // Comes after the last append and before the first query.
        tree.finish();
        for (const float width : {0.0f, 1.0f, 50.0f, 97.0f, 99.0f, 100.0f}) {
            // Goes one past the end: with 5 rows and a start of 6 the scan stays at 6, and the
            // answer expected is the row count, 5.
            for (int from = 0; from <= count + 1; ++from) {
                size_t expected = size_t(from);
                while (expected < gaps.size() && gaps[expected] < width)
                    ++expected;
                QCOMPARE(tree.firstAtLeast(size_t(from), width), std::min(expected, gaps.size()));
            }
        }
    }
}

QTEST_MAIN(EventSummaryTests)
#include "EventSummaryTests.moc"
