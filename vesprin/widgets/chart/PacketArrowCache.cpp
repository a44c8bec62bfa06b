/*
 * Hands packet arrows to a repaint out of per-node stretches, filling a stretch the first time it
 * is asked for. beginRepaint has to come before a repaint's visits, since it drops outdated
 * stretches and renews the time budget the visits share. A visit that finds the budget spent
 * queues the stretch, and lookUpPending works through that queue later. Both ways end in lookUp,
 * which also notes how far the arrows reach in time, so that visitArrowsReaching can pass over
 * stretches whose arrows end outside the view.
 */
#include "widgets/chart/PacketArrowCache.h"

#include "model/Node.h"
#include "model/TraceTables.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QElapsedTimer>

#include <algorithm>

// Row order is part of the key: two nodes changing places make a new key. The plain displacement
// is left out, since reachOf adds it afresh at each call.
QVector<PacketArrowCache::ViewKey> PacketArrowCache::keyOf(const ViewRoot& root)
{
    QVector<ViewKey> key;
    for (int row = 0; row < root.childCount(); ++row) {
        const ViewNode* viewed = root.viewNode(row);
        key.append({viewed->node, viewed->synchronizedDisplacement});
    }
    return key;
}

void PacketArrowCache::follow(const ViewRoot& root)
{
    QVector<ViewKey> key = keyOf(root);
    if (key == viewKey)
        return;
    viewKey = std::move(key);
    // Queue and count go together with the stretches: queued entries refer to them by node and
    // number, and arrowsKept must equal the arrows they hold.
    stretches.clear();
    pending.clear();
    arrowsKept = 0;
}

void PacketArrowCache::beginRepaint(const ViewRoot& root)
{
    follow(root);
    // Counting up before any visit makes the first repaint number 1, so a fresh stretch, marked 0,
    // does not pass for one in use.
    ++repaint;
    lookupNanoseconds = 0;
}

void PacketArrowCache::visitArrows(const ViewRoot& root, const ViewNode& node, int first, int last, const Visit& visit)
{
    const int n = node.node->eventCount();
    first = std::max(first, 0);
    last = std::min(last, n - 1);
    if (first > last)
        return;
    std::vector<Stretch>& ofNode = stretchesOf(node);
    // Events 1000 to 2100 touch stretches 0, 1 and 2, as 1000 / 1024 is 0 and 2100 / 1024 is 2.
    for (int s = first / stretchLength; s <= last / stretchLength; ++s) {
        Stretch& stretch = ofNode[static_cast<size_t>(s)];
        // The budget is checked before a lookup, not during it, so the last one may run over.
        if (!stretch.known && lookupNanoseconds < repaintBudget) {
            QElapsedTimer timer;
            timer.start();
            lookUp(root, node, s, stretch);
            lookupNanoseconds += timer.nsecsElapsed();
        }
        if (!stretch.known) {
            // The flag keeps a stretch from entering the queue again at each repaint that misses
            // it.
            if (!stretch.queued)
                pending.append({node.node, s});
            stretch.queued = true;
            continue;
        }
        stretch.usedInRepaint = repaint;
        const auto byEvent = [](const Arrow& arrow, int event) { return arrow.eventIndex < event; };
        // lookUp appends arrows in event order, which the binary search relies on; an event's
        // several arrows lie side by side.
        for (auto arrow = std::lower_bound(stretch.arrows.begin(), stretch.arrows.end(), first, byEvent);
             arrow != stretch.arrows.end() && arrow->eventIndex <= last; ++arrow) {
            PacketArrow given;
            given.target.eventIndex = arrow->targetEvent;
            given.target.nodeId = arrow->targetNode;
            given.sameNode = arrow->sameNode;
            given.forward = arrow->forward;
            if (!visit(arrow->eventIndex, given, arrow->targetTime))
                return;
        }
    }
    if (arrowsKept > arrowLimit)
        forgetUnused();
}

std::vector<PacketArrowCache::Stretch>& PacketArrowCache::stretchesOf(const ViewNode& node)
{
    std::vector<Stretch>& ofNode = stretches[node.node];
    // Rounds up so that a last, partly filled stretch gets its place: 2500 events need (2500 +
    // 1023) / 1024 = 3.
    ofNode.resize(static_cast<size_t>((node.node->eventCount() + stretchLength - 1) / stretchLength));
    return ofNode;
}

// Spans are kept without displacements, so the present difference of the two nodes is added here.
// A span of 500 from a node at 100 to one at 300 reaches 700 ahead. Starting from 0 keeps the
// first result at or below 0 and the second at or above it.
QPair<double, double> PacketArrowCache::reachOf(const ViewRoot& root, const ViewNode& node, const Stretch& stretch)
{
    double before = 0;
    double after = 0;
    for (const Reach& reach : stretch.reaches) {
        const auto* target = static_cast<const ViewNode*>(root.childById(reach.targetNode));
        if (!target)
            continue;
        const double shift = static_cast<double>(target->displacement - node.displacement);
        before = std::min(before, static_cast<double>(reach.least) + shift);
        after = std::max(after, static_cast<double>(reach.most) + shift);
    }
    return qMakePair(before, after);
}

void PacketArrowCache::visitArrowsReaching(const ViewRoot& root, const ViewNode& node, int first, int last,
                                           double left, double right, const Visit& visit)
{
    const Node& events = *node.node;
    const int n = events.eventCount();
    if (n == 0)
        return;
    std::vector<Stretch>& ofNode = stretchesOf(node);
    // How far the arrows looked up so far reach, before and after their events.
    double before = 0;
    double after = 0;
    for (const Stretch& stretch : ofNode) {
        const QPair<double, double> reach = reachOf(root, node, stretch);
        before = std::min(before, reach.first);
        after = std::max(after, reach.second);
    }
    const auto at = [&](int i) { return static_cast<double>(events.relTs(i)); };
    // Both events must lie in one stretch and times must rise with the index: the earliest event
    // reaching back and the latest reaching ahead then bound the whole part.
    const auto reachesIn = [&](int from, int to) {
        const QPair<double, double> reach = reachOf(root, node, ofNode[static_cast<size_t>(from / stretchLength)]);
        return at(from) + reach.first <= right && at(to) + reach.second >= left;
    };
    const auto visitStretchPart = [&](int from, int to) {
        const Stretch& stretch = ofNode[static_cast<size_t>(from / stretchLength)];
        // A stretch not looked up has no reaches to judge by, so it goes to visitArrows, which
        // looks it up or queues it.
        if (!stretch.known || reachesIn(from, to))
            visitArrows(root, node, from, to, visit);
    };
    // Before the first event: from where the furthest reaching arrows start.
    int from = std::max(0, first);
    // With left at 10000 and after at 3000, this steps back while the event before from lies at
    // 7000 or later.
    while (from > 0 && at(from - 1) + after >= left)
        from = std::max(0, from - stretchLength);
    // Each step ends at a stretch border: from event 3000 the first part runs to 3071 and the next
    // starts at 3072.
    for (int i = from; i < first; i = (i / stretchLength + 1) * stretchLength)
        visitStretchPart(i, std::min(first - 1, (i / stretchLength + 1) * stretchLength - 1));
    // After the last event: as far as arrows reaching back could start.
    int to = std::min(n - 1, last);
    // The mirrored search; before is 0 or negative, so adding it moves the event's time back.
    while (to < n - 1 && at(to + 1) + before <= right)
        to = std::min(n - 1, to + stretchLength);
    for (int i = last + 1; i <= to; i = (i / stretchLength + 1) * stretchLength)
        visitStretchPart(i, std::min(to, (i / stretchLength + 1) * stretchLength - 1));
}

// Only for a stretch not yet known: arrows are appended and added to arrowsKept, so a second run
// would count them twice.
void PacketArrowCache::lookUp(const ViewRoot& root, const ViewNode& node, int stretch, Stretch& into)
{
    const Node& events = *node.node;
    const int end = std::min(events.eventCount(), (stretch + 1) * stretchLength);
    for (int i = stretch * stretchLength; i < end; ++i) {
        if (!isPacketEvent(events.events.at(i).type))
            continue;
        for (const PacketArrow& arrow : root.arrowsOf(node, i, events.record(i))) {
            const auto* target = static_cast<const ViewNode*>(root.childById(arrow.target.nodeId));
            const bool known =
                target && arrow.target.eventIndex >= 0 && arrow.target.eventIndex < target->node->eventCount();
            const qint64 targetTime = known ? target->node->relTs(arrow.target.eventIndex) : 0;
            into.arrows.push_back(
                {i, arrow.target.eventIndex, arrow.target.nodeId, arrow.sameNode, arrow.forward, targetTime});
            // The arrow is kept, but its time of 0 is only a filler and must not widen the reach.
            if (!known)
                continue;
            const qint64 span = targetTime - events.relTs(i);
            auto reach = std::find_if(into.reaches.begin(), into.reaches.end(),
                                      [&](const Reach& known) { return known.targetNode == arrow.target.nodeId; });
            if (reach == into.reaches.end())
                into.reaches.push_back({arrow.target.nodeId, span, span});
            else
                *reach = {reach->targetNode, std::min(reach->least, span), std::max(reach->most, span)};
        }
    }
    into.arrows.shrink_to_fit();
    into.known = true;
    arrowsKept += static_cast<qint64>(into.arrows.size());
}

bool PacketArrowCache::lookUpPending(const ViewRoot& root, qint64 milliseconds)
{
    // Comes first so that a changed view empties the queue before any entry is used.
    follow(root);
    QElapsedTimer timer;
    timer.start();
    bool lookedUp = false;
    while (!pending.isEmpty() && timer.elapsed() < milliseconds) {
        const StretchRef ref = pending.takeFirst();
        auto ofNode = stretches.find(ref.node);
        const ViewNode* viewed = nullptr;
        for (int row = 0; row < root.childCount() && !viewed; ++row)
            viewed = root.viewNode(row)->node == ref.node ? root.viewNode(row) : nullptr;
        // An entry whose node is no longer viewed or whose stretch number is out of range is
        // dropped.
        if (ofNode == stretches.end() || !viewed || size_t(ref.stretch) >= ofNode->size())
            continue;
        Stretch& stretch = (*ofNode)[static_cast<size_t>(ref.stretch)];
        stretch.queued = false;
        // A repaint with budget to spare may have looked it up since it was queued.
        if (!stretch.known) {
            lookUp(root, *viewed, ref.stretch, stretch);
            lookedUp = true;
        }
    }
    return lookedUp;
}

void PacketArrowCache::forgetUnused()
{
    for (std::vector<Stretch>& ofNode : stretches) {
        for (Stretch& stretch : ofNode) {
            // What the present repaint has used stays, even if that alone exceeds arrowLimit.
            if (!stretch.known || stretch.usedInRepaint == repaint)
                continue;
            // Subtracted before the reset, which empties the list and marks the stretch as not
            // looked up.
            arrowsKept -= static_cast<qint64>(stretch.arrows.size());
            stretch = Stretch();
        }
    }
}
