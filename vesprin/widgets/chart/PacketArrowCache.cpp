#include "widgets/chart/PacketArrowCache.h"

#include "model/Node.h"
#include "model/TraceTables.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QElapsedTimer>

#include <algorithm>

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
    stretches.clear();
    pending.clear();
    arrowsKept = 0;
}

void PacketArrowCache::beginRepaint(const ViewRoot& root)
{
    follow(root);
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
    std::vector<Stretch>& ofNode = stretches[node.node];
    ofNode.resize(static_cast<size_t>((n + stretchLength - 1) / stretchLength));
    for (int s = first / stretchLength; s <= last / stretchLength; ++s) {
        Stretch& stretch = ofNode[static_cast<size_t>(s)];
        if (!stretch.known && lookupNanoseconds < repaintBudget) {
            QElapsedTimer timer;
            timer.start();
            lookUp(root, node, s, stretch);
            lookupNanoseconds += timer.nsecsElapsed();
        }
        if (!stretch.known) {
            if (!stretch.queued)
                pending.append({node.node, s});
            stretch.queued = true;
            continue;
        }
        stretch.usedInRepaint = repaint;
        const auto byEvent = [](const Arrow& arrow, int event) { return arrow.eventIndex < event; };
        for (auto arrow = std::lower_bound(stretch.arrows.begin(), stretch.arrows.end(), first, byEvent);
             arrow != stretch.arrows.end() && arrow->eventIndex <= last; ++arrow) {
            PacketArrow given;
            given.target.eventIndex = arrow->targetEvent;
            given.target.nodeId = arrow->targetNode;
            given.sameNode = arrow->sameNode;
            given.forward = arrow->forward;
            if (!visit(arrow->eventIndex, given))
                return;
        }
    }
    if (arrowsKept > arrowLimit)
        forgetUnused();
}

void PacketArrowCache::lookUp(const ViewRoot& root, const ViewNode& node, int stretch, Stretch& into)
{
    const Node& events = *node.node;
    const int end = std::min(events.eventCount(), (stretch + 1) * stretchLength);
    for (int i = stretch * stretchLength; i < end; ++i) {
        if (!isPacketEvent(events.events.at(i).type))
            continue;
        for (const PacketArrow& arrow : root.arrowsOf(node, i, events.record(i)))
            into.arrows.push_back({i, arrow.target.eventIndex, arrow.target.nodeId, arrow.sameNode, arrow.forward});
    }
    into.arrows.shrink_to_fit();
    into.known = true;
    arrowsKept += static_cast<qint64>(into.arrows.size());
}

bool PacketArrowCache::lookUpPending(const ViewRoot& root, qint64 milliseconds)
{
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
        if (ofNode == stretches.end() || !viewed || size_t(ref.stretch) >= ofNode->size())
            continue;
        Stretch& stretch = (*ofNode)[static_cast<size_t>(ref.stretch)];
        stretch.queued = false;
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
            if (!stretch.known || stretch.usedInRepaint == repaint)
                continue;
            arrowsKept -= static_cast<qint64>(stretch.arrows.size());
            stretch = Stretch();
        }
    }
}
