#include "widgets/view/EventSummary.h"

#include "model/Node.h"
#include "model/Task.h"
#include "model/TraceTables.h"

#include <cmath>

namespace {

// Level 0 holds about this many events per bucket on average.
constexpr double eventsPerBucket = 8.0;
constexpr double smallestLogWidth = 1.0 / 1024;

double keyOf(const Node& node, EventSummary::Axis axis, int index)
{
    return axis == EventSummary::LinearAxis ? static_cast<double>(node.relTs(index))
                                            : static_cast<double>(node.events.at(index).logPos);
}

bool isHubService(const Node& node, qint32 param1)
{
    const int kind = node.services.value(param1 & 0xFF).kind;
    return kind == HUB_PUT || kind == HUB_GET || kind == HUB_IOCTL;
}

// Adds a mark unless its bucket has one already; a packet event takes the place of a
// SYNC_MARKER, which draws no arrows.
void addMark(std::vector<EventSummary::Mark>& marks, EventSummary::Mark mark)
{
    // Markers may lie a little before the bar they follow: they join the last bucket.
    if (marks.empty() || marks.back().bucket < mark.bucket)
        marks.push_back(mark);
    else if (!marks.back().packet && mark.packet)
        marks.back() = {marks.back().bucket, mark.event, true};
}

} // namespace

EventSummary::EventSummary(const Node* node, Axis axis)
{
    if (!node)
        return;
    for (const Task* task : node->tasks) {
        const int lane = static_cast<int>(taskIds.size());
        if (task->id >= 0 && task->id < denseIds) {
            if (static_cast<int>(laneByDenseId.size()) <= task->id)
                laneByDenseId.resize(static_cast<size_t>(task->id) + 1, -1);
            laneByDenseId[static_cast<size_t>(task->id)] = lane;
        } else {
            laneById.insert(task->id, lane);
        }
        taskIds.push_back(task->id);
    }
    lanes.resize(taskIds.size());
    laneGaps.resize(taskIds.size());
    const int n = node->eventCount();
    if (n == 0)
        return;
    const double extent = keyOf(*node, axis, n - 1);
    baseWidth = axis == LinearAxis ? 1.0 : smallestLogWidth;
    while (baseWidth * n < eventsPerBucket * extent)
        baseWidth *= 2;
    inverseWidth = 1.0 / baseWidth;
    summarizeEvents(*node, axis);
    while (bucketAfter(extent / std::ldexp(1.0, levelCount() - 1)) > 1)
        addCoarserLevel();
}

int EventSummary::laneOf(int taskId) const
{
    if (taskId >= 0 && taskId < static_cast<int>(laneByDenseId.size()))
        return laneByDenseId[static_cast<size_t>(taskId)];
    return laneById.value(taskId, -1);
}

double EventSummary::bucketWidth(int level) const
{
    return std::ldexp(baseWidth, level);
}

int EventSummary::levelFor(double unitsPerPixel) const
{
    int found = -1;
    for (int level = 0; level < levelCount() && bucketWidth(level) <= unitsPerPixel; ++level)
        found = level;
    return found;
}

// Bucket widths are powers of two: multiplying by the inverse is exact.
quint32 EventSummary::bucketOf(double position) const
{
    return static_cast<quint32>(qBound(0.0, std::floor(position * inverseWidth), 4294967295.0));
}

quint32 EventSummary::bucketAfter(double position) const
{
    return static_cast<quint32>(qBound(0.0, std::ceil(position * inverseWidth), 4294967295.0));
}

// The runs and level 0's marks, in one pass over the events. A bar ends where the event
// at the end of its duration starts, so each event's time is read once; a bar that
// starts where its task's last run ends extends that run.
void EventSummary::summarizeEvents(const Node& node, Axis axis)
{
    levels.emplace_back();
    Level& level = levels.back();
    std::vector<int> runEndsAt(taskIds.size(), -1);
    std::vector<bool> kernelLane;
    for (const int id : taskIds)
        kernelLane.push_back(node.tasks.value(id)->role == Task::KERNEL);

    int lastTaskId = 0;
    int lane = laneOf(lastTaskId);
    // The bar not ended yet: its lane, the event that ends it, its start and its time.
    int openLane = -1;
    int openEnd = 0;
    double openStart = 0;
    quint64 openTs = 0;
    for (int i = 0; i < node.eventCount(); ++i) {
        const StoredEvent& event = node.events.at(i);
        const double start = keyOf(node, axis, i);
        if (openLane >= 0 && i == openEnd) {
            lanes[static_cast<size_t>(openLane)].back().end =
                axis == LinearAxis ? start : openStart + static_cast<double>(lnOfDuration(event.ts - openTs));
            openLane = -1;
        }
        const quint32 bucket = bucketOf(start);
        if (isIndexedPacketEvent(event.type)) {
            addMark(level.syncMarks, {bucket, i, isPacketEvent(event.type)});
            continue;
        }
        if (event.type == USER_MARKER) {
            addMark(level.userMarks, {bucket, i, false});
            continue;
        }
        if (event.taskId != lastTaskId) {
            lastTaskId = event.taskId;
            lane = laneOf(lastTaskId);
        }
        if (lane < 0 || event.durationSpan == 0)
            continue;
        std::vector<Run>& runs = lanes[static_cast<size_t>(lane)];
        if (runEndsAt[static_cast<size_t>(lane)] != i) {
            laneGaps[static_cast<size_t>(lane)].append(runs.empty() ? INFINITY : static_cast<float>(start - runs.back().end));
            runs.push_back({start, start});
        }
        openLane = lane;
        openEnd = i + static_cast<int>(event.durationSpan);
        openStart = start;
        openTs = event.ts;
        runEndsAt[static_cast<size_t>(lane)] = openEnd;
        if (event.type == L1_KERNEL_SERVICING_REQUEST && kernelLane[static_cast<size_t>(lane)]
            && isHubService(node, event.param1))
            addMark(level.hubRequests, {bucket, i, false});
    }
    for (GapTree& gaps : laneGaps)
        gaps.finish();
}

// A level of marks with buckets twice as wide as the last one's.
void EventSummary::addCoarserLevel()
{
    const Level& finer = levels.back();
    Level coarser;
    const auto halve = [](const std::vector<Mark>& marks, std::vector<Mark>& halved) {
        for (const Mark& mark : marks)
            addMark(halved, {mark.bucket / 2, mark.event, mark.packet});
    };
    halve(finer.syncMarks, coarser.syncMarks);
    halve(finer.userMarks, coarser.userMarks);
    halve(finer.hubRequests, coarser.hubRequests);
    levels.push_back(std::move(coarser));
}
