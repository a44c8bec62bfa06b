/*
 * Gives a viewed node its two fixed groups and finds its events by position on the time axis. The
 * constructor fills the groups once, from the node's tasks and hubs. What is derived from the
 * events is built on first request and then kept as long as this object, so later changes to the
 * node rebuild none of it.
 */
#include "widgets/view/ViewNode.h"

#include "model/Hub.h"
#include "model/Node.h"
#include "model/Task.h"
#include "widgets/view/PacketTimes.h"
#include "widgets/view/EventSummary.h"

ViewNode::ViewNode(int nodeId, Node* node, ViewItem* parent)
    : ViewItem(NodeKind, nodeId, parent)
    , node(node)
    , tasks(new ViewTaskTrain(this))
    , hubs(new ViewHubTrain(this))
{
    if (!node)
        return;
    for (Task* task : node->hasPriorities ? node->tasksByPriority : node->tasks.byAscendingId())
        tasks->appendChild(ViewTask(task, tasks.data()));
    for (Hub* hub : node->hubs)
        hubs->appendChild(ViewHub(hub, hubs.data()));
}

// Defined here, where PacketTimes and EventSummary are complete types, because the unique_ptr
// members must be able to delete them.
ViewNode::~ViewNode() = default;

ViewItem* ViewNode::child(int row) const
{
    switch (row) {
    case 0: return tasks.data();
    case 1: return hubs.data();
    default: return nullptr;
    }
}

QString ViewNode::text() const
{
    return node ? node->label() : QString::number(id);
}

// A halving search whose step narrows until it is no longer a whole event, then a walk
// to the exact answer: a position between two events gives the earlier one.
int ViewNode::eventIndexAt(qint64 position, bool logMode) const
{
    const int n = node ? node->eventCount() : 0;
    if (n == 0)
        return -1;
    // A negative position is searched as 0.
    const qint64 p = qMax<qint64>(position, 0);
    const float logP = static_cast<float>(p);
    // -1, 0 or 1 as event i's key lies before, at or after the position.
    const auto compare = [&](int i) {
        if (logMode) {
            const float key = node->events.at(i).logPos;
            return key < logP ? -1 : key > logP ? 1 : 0;
        }
        const qint64 key = node->relTs(i);
        return key < p ? -1 : key > p ? 1 : 0;
    };
    // Past this check event 0 is not after the position, so the walk back at the end stops at 0 at
    // the latest.
    if (compare(0) > 0 || compare(n - 1) < 0)
        return -1;

    // With five events and a position between events 3 and 4, mid starts at 2 (the division drops
    // the half), the step halves to 1, mid moves to 3, and event 4 lying after the position ends
    // the search at 3.
    double mid = n / 2;
    double step = mid;
    int i = 0;
    for (;;) {
        i = static_cast<int>(mid);
        if (compare(i) > 0) {
            step /= 2;
            if (step <= 0.1)
                break;
            mid -= step;
            if (mid < 0) {
                i = 0;
                break;
            }
        } else {
            if (mid + 1 >= n) {
                i = n - 1;
                break;
            }
            if (compare(i + 1) > 0)
                break;
            step /= 2;
            if (step <= 0.1)
                break;
            mid += step;
            if (mid >= n) {
                i = n - 1;
                break;
            }
        }
    }
    // The halving can stop short of the answer on either side: walk forward while the next event
    // still lies before the position, or back to the first one that does not lie after it.
    if (compare(i) <= 0) {
        while (i + 1 < n && compare(i + 1) < 0)
            ++i;
        return i;
    }
    while (i >= 0 && compare(i) > 0)
        --i;
    return i;
}

const PacketTimes& ViewNode::packetTimes() const
{
    if (!packets)
        packets.reset(new PacketTimes(node));
    return *packets;
}

const PacketTimes& ViewNode::packetCounterTimes() const
{
    // Kept apart from packets because the two hold different sets of the node's packets, and
    // pairing asks for one or the other.
    if (!countedPackets)
        countedPackets.reset(new PacketTimes(node, PacketTimes::CountersToo));
    return *countedPackets;
}

const EventSummary& ViewNode::summary(bool logMode) const
{
    std::unique_ptr<EventSummary>& built = summaries[logMode ? 1 : 0];
    if (!built)
        built.reset(new EventSummary(node, logMode ? EventSummary::LogarithmicAxis : EventSummary::LinearAxis));
    return *built;
}
