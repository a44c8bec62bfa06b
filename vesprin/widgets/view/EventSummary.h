#pragma once

#include "widgets/view/GapTree.h"

#include <QHash>
#include <QtGlobal>

#include <vector>

class Node;

// A node's events reduced for drawing many of them in few pixels, built once. Per task,
// the runs of its bars: where one bar ends and the task's next one starts, they form one
// run, placed exactly on the axis (linear in ns, or logarithmic), with the gaps between
// them, so that a chart finds the runs that meet in its pixels by their gaps at any scale
// and any density.
// For the markers, the axis is cut into buckets, at level 0 about eight events wide on
// average and twice as wide at each further level, up to one bucket for the whole node;
// each level holds per bucket the first marker, the first user marker and the first of
// the kernel's hub requests. A chart draws the marks from the level whose buckets are no
// wider than its pixels, so it paints a few shapes per pixel column, never each event.
class EventSummary
{
public:
    enum Axis { LinearAxis, LogarithmicAxis };

    // Where a task's bars cover the axis without a break: [start, end) in units of the axis.
    struct Run {
        double start;
        double end;
    };
    // One event standing for all events of its kind in its bucket.
    struct Mark {
        quint32 bucket;
        qint32 event;
        bool packet; // a packet event, whose arrows the chart draws
    };
    struct Level {
        std::vector<Mark> syncMarks;         // a packet event when there is one, else a SYNC_MARKER
        std::vector<Mark> userMarks;
        std::vector<Mark> hubRequests;       // kernel servicing requests of hub services
    };

    EventSummary(const Node* node, Axis axis);

    // A task's runs, ascending; lanes in the order of laneOf.
    const std::vector<Run>& runs(int lane) const { return lanes[static_cast<size_t>(lane)]; }
    // The gaps before a task's runs (the first one's is infinite).
    const GapTree& gaps(int lane) const { return laneGaps[static_cast<size_t>(lane)]; }
    int levelCount() const { return static_cast<int>(levels.size()); }
    const Level& level(int index) const { return levels[static_cast<size_t>(index)]; }
    // The width of a bucket of a level, in units of the axis.
    double bucketWidth(int level) const;
    // The coarsest level whose buckets are at most this wide; -1 when even level 0's are
    // wider (or the node has no events).
    int levelFor(double unitsPerPixel) const;
    // The lane of a task (the node's tasks by ascending id); -1 for an id without a task.
    int laneOf(int taskId) const;
    const std::vector<int>& laneTaskIds() const { return taskIds; }

private:
    void summarizeEvents(const Node& node, Axis axis);
    void addCoarserLevel();
    quint32 bucketOf(double position) const;
    quint32 bucketAfter(double position) const;

    // Task ids below this find their lane in a table, the others in a hash.
    static constexpr int denseIds = 1 << 16;

    double baseWidth = 1.0;
    double inverseWidth = 1.0;
    std::vector<std::vector<Run>> lanes;
    std::vector<GapTree> laneGaps;
    std::vector<Level> levels;
    std::vector<int> laneByDenseId;
    QHash<int, int> laneById;
    std::vector<int> taskIds;
};
