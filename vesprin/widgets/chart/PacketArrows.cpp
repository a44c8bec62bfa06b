#include "widgets/chart/PacketArrows.h"

#include "model/Node.h"
#include "model/PacketRoute.h"
#include "widgets/chart/ChartScene.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <cmath>

namespace {

constexpr double headLength = 12.0;
constexpr double headAngle = 20.0;
constexpr double shortestWithHead = 15.0;

} // namespace

PacketArrows::PacketArrows(const ChartScene& scene)
    : scene(scene)
{
}

void PacketArrows::addArrows(const ViewNode& own, int eventIndex, const TraceEvent& event)
{
    if (!isPacketEvent(event.type))
        return;
    const quint32 hop = static_cast<quint32>(event.argument2) >> 16;
    const quint32 key = PacketIndex::packetKey(event.nodeId, event.argument2);
    // The key's packet of this event's round: a long trace holds one per wrap of the
    // sender's numbers.
    qint32 round = 0;
    for (const PacketEventRef& ref : own.node->packetIndex.values(key)) {
        if (ref.eventIndex == eventIndex) {
            round = ref.round;
            break;
        }
    }
    QVector<PacketRouteEntry> entries = scene.root->packetEvents(own, key, round);
    if (entries.isEmpty())
        return;
    QList<PacketRouteEntry*> pointers;
    for (PacketRouteEntry& entry : entries)
        pointers << &entry;
    const PacketRoute route(pointers);
    const int ownId = own.node->id;
    // A lookup that found nothing falls back to a route end on another node.
    const auto orElse = [ownId](const PacketRouteEntry* found, const PacketRouteEntry* end) {
        return found ? found : end && end->nodeId != ownId ? end : nullptr;
    };
    const auto draw = [&](const PacketRouteEntry* target, bool sameNode, bool forward) {
        addArrow(own, eventIndex, target, sameNode, forward);
    };
    switch (event.type) {
    case SYNC_PACKET_SENDING:
        draw(orElse(route.nextRouting(hop), route.receiving), false, true);
        break;
    case SYNC_PACKET_ROUTING:
        draw(orElse(route.nextRouting(hop), route.receiving), false, true);
        draw(orElse(route.routing(hop, true), route.sending), false, false);
        break;
    case SYNC_PACKET_RECEIVING:
        draw(orElse(route.routing(hop, false), route.sending), false, false);
        if (route.receivingNotification && route.receivingNotification->nodeId == ownId)
            draw(route.receivingNotification, true, true);
        break;
    case SYNC_PACKET_SENDING_NOTIFICATION:
        draw(orElse(route.routingNotification(hop, false), route.receivingNotification), false, false);
        break;
    case SYNC_PACKET_ROUTING_NOTIFICATION:
        draw(orElse(route.nextRoutingNotification(hop), route.sendingNotification), false, true);
        draw(orElse(route.routingNotification(hop, true), route.receivingNotification), false, false);
        break;
    case SYNC_PACKET_RECEIVING_NOTIFICATION:
        draw(orElse(route.nextRoutingNotification(hop), route.sendingNotification), false, true);
        if (route.receiving && route.receiving->nodeId == ownId)
            draw(route.receiving, true, false);
        break;
    default:
        break;
    }
}

void PacketArrows::addArrow(const ViewNode& own, int eventIndex, const PacketRouteEntry* target, bool sameNode,
                            bool forward)
{
    if (!target)
        return;
    const auto* targetNode = static_cast<const ViewNode*>(scene.root->childById(target->nodeId));
    if (!targetNode || target->eventIndex < 0 || target->eventIndex >= targetNode->node->eventCount())
        return;
    const ChartFrame& frame = scene.frame;
    const QRect ownRows = scene.itemRect(own.tasks.data());
    const QRect targetRows = scene.itemRect(targetNode->tasks.data());
    const double xo = static_cast<double>(frame.paintedX(frame.axisPosition(own, eventIndex)));
    const double xt = static_cast<double>(frame.paintedX(frame.axisPosition(*targetNode, target->eventIndex)));
    const int R = frame.rowHeight;
    const double yo = sameNode ? ownRows.bottom() + 3 : ownRows.top() + R - 3;
    const double yt = scene.root->isInOrder(&own, targetNode) ? targetRows.top() + R - 3 : targetRows.bottom() + 3;
    const QLineF line = forward ? QLineF(xo, yo, xt, yt) : QLineF(xt, yt, xo, yo);
    addSegment(line, line.length() > shortestWithHead);
}

// The shaft, cut to the painted range, and the head's two strokes when its end is shown.
void PacketArrows::addSegment(QLineF line, bool withHead)
{
    const double low = -ChartFrame::margin;
    const double high = scene.frame.viewport.width() + ChartFrame::margin;
    // An end beyond the range moves along the line to the range's edge.
    const auto cut = [low, high](QPointF end, QPointF other, bool* dropped) {
        const double bound = qBound(low, end.x(), high);
        if (bound == end.x())
            return end;
        if (qBound(low, other.x(), high) == bound && other.x() != bound)
            *dropped = true;
        const double t = (bound - other.x()) / (end.x() - other.x());
        return QPointF(bound, other.y() + t * (end.y() - other.y()));
    };
    bool dropped = false;
    const QLineF shaft(cut(line.p1(), line.p2(), &dropped), cut(line.p2(), line.p1(), &dropped));
    if (dropped)
        return;
    segments.append(shaft);
    if (!withHead || shaft.p2() != line.p2())
        return;
    const double back = 180.0 - line.angle();
    for (const double side : {headAngle, -headAngle}) {
        const double radians = (back + side) * M_PI / 180.0;
        segments.append(QLineF(line.p2(), line.p2() + headLength * QPointF(std::cos(radians), std::sin(radians))));
    }
}
