/*
 * Sorts the events of one packet into single route ends and two maps ordered by hop, then finds
 * the neighbours an event's arrows join. The constructor fills these tables and the lookups only
 * read them, returning pointers into the maps or the caller's list, or null for no neighbour.
 * arrows() picks the lookups by event type and puts in a route end where no router is found.
 * Notifications need one more step, since their hops may count from either end.
 */
#include "model/PacketRoute.h"

#include "model/TraceTables.h"

PacketRoute::PacketRoute(const QList<PacketRouteEntry*>& entries)
{
    // A later entry of the same type, or for routers of the same type and hop, replaces the
    // earlier one.
    for (PacketRouteEntry* entry : entries) {
        switch (entry->type) {
        case SYNC_PACKET_SENDING: sending = entry; break;
        case SYNC_PACKET_SENDING_NOTIFICATION: sendingNotification = entry; break;
        case SYNC_PACKET_RECEIVING: receiving = entry; break;
        case SYNC_PACKET_RECEIVING_NOTIFICATION: receivingNotification = entry; break;
        case SYNC_PACKET_ROUTING: routingMap.insert(entry->hop, *entry); break;
        case SYNC_PACKET_ROUTING_NOTIFICATION: routingNotificationMap.insert(entry->hop, *entry); break;
        default: break;
        }
    }
}

const PacketRouteEntry* PacketRoute::hopOrLast(const HopMap& map, quint32 hop, bool previous)
{
    if (map.isEmpty())
        return nullptr;
    // A hop above 0xFFFF would wrap onto another router's key in the cast, so it counts as not
    // found.
    const auto it = hop <= 0xFFFF ? map.constFind(static_cast<quint16>(hop)) : map.constEnd();
    // A hop without a router gets the last one, even with `previous` set: with routers at 1, 2 and
    // 4, hop 5 finds 4.
    if (it == map.constEnd())
        return &map.last();
    if (!previous)
        return &it.value();
    return it == map.constBegin() ? nullptr : &(it - 1).value();
}

const PacketRouteEntry* PacketRoute::after(const HopMap& map, quint32 hop)
{
    if (map.isEmpty())
        return nullptr;
    const auto it = hop <= 0xFFFF ? map.constFind(static_cast<quint16>(hop)) : map.constEnd();
    // From a hop without a router, such as a sender's, the route goes on at the first router.
    if (it == map.constEnd())
        return &map.first();
    const auto next = it + 1;
    return next == map.constEnd() ? nullptr : &next.value();
}

const PacketRouteEntry* PacketRoute::nearestBelow(const HopMap& map, quint32 hop)
{
    // lowerBound finds the first hop not below this one, so the entry before it is strictly lower:
    // with 1, 2 and 4, hop 3 gives 2 and hop 1 null.
    const auto it = hop <= 0xFFFF ? map.lowerBound(static_cast<quint16>(hop)) : map.constEnd();
    return it == map.constBegin() ? nullptr : &(it - 1).value();
}

const PacketRouteEntry* PacketRoute::nearestAbove(const HopMap& map, quint32 hop)
{
    const auto it = hop < 0xFFFF ? map.upperBound(static_cast<quint16>(hop)) : map.constEnd();
    return it == map.constEnd() ? nullptr : &it.value();
}

bool PacketRoute::notificationHopsFromReceiver() const
{
    if (receivingNotification)
        return receivingNotification->hop == 0;
    if (sendingNotification)
        return sendingNotification->hop != 0;
    // The first router found with both kinds of event decides: event hop 1 and notification hop 3
    // mean counting from the receiver.
    for (const PacketRouteEntry& notification : routingNotificationMap) {
        for (const PacketRouteEntry& event : routingMap) {
            if (event.nodeId == notification.nodeId)
                return event.hop != notification.hop;
        }
    }
    return false;
}

const PacketRouteEntry* PacketRoute::notificationTowardSender(quint32 hop) const
{
    // With the receiver at 0, routers at 1 and 2 and the sender at 3, router 1 finds 2; counted
    // from the sender, the lower hop is the nearer one.
    return notificationHopsFromReceiver() ? nearestAbove(routingNotificationMap, hop)
                                          : nearestBelow(routingNotificationMap, hop);
}

const PacketRouteEntry* PacketRoute::notificationTowardReceiver(quint32 hop) const
{
    return notificationHopsFromReceiver() ? nearestBelow(routingNotificationMap, hop)
                                          : nearestAbove(routingNotificationMap, hop);
}

const PacketRouteEntry* PacketRoute::routing(quint32 hop, bool previous) const
{
    return hopOrLast(routingMap, hop, previous);
}

const PacketRouteEntry* PacketRoute::routingNotification(quint32 hop, bool previous) const
{
    return hopOrLast(routingNotificationMap, hop, previous);
}

const PacketRouteEntry* PacketRoute::nextRouting(quint32 hop) const
{
    return after(routingMap, hop);
}

const PacketRouteEntry* PacketRoute::nextRoutingNotification(quint32 hop) const
{
    return after(routingNotificationMap, hop);
}

QVector<PacketArrow> PacketRoute::arrows(int type, quint32 hop, int ownId) const
{
    QVector<PacketArrow> found;
    // A lookup that found nothing falls back to a route end on another node.
    const auto orElse = [ownId](const PacketRouteEntry* entry, const PacketRouteEntry* end) {
        // Only the fallback end is checked against ownId; a router found by its hop is not.
        return entry ? entry : end && end->nodeId != ownId ? end : nullptr;
    };
    const auto add = [&found](const PacketRouteEntry* target, bool sameNode, bool forward) {
        if (target)
            found.append({*target, sameNode, forward});
    };
    switch (type) {
    case SYNC_PACKET_SENDING:
        add(orElse(nextRouting(hop), receiving), false, true);
        break;
    case SYNC_PACKET_ROUTING:
        add(orElse(nextRouting(hop), receiving), false, true);
        // The lowest router has no previous one, so its arrow comes from the sender.
        add(orElse(routing(hop, true), sending), false, false);
        break;
    case SYNC_PACKET_RECEIVING:
        add(orElse(routing(hop, false), sending), false, false);
        if (receivingNotification && receivingNotification->nodeId == ownId)
            add(receivingNotification, true, true);
        break;
    // Notifications travel back from the receiver over the routers to the sender.
    case SYNC_PACKET_SENDING_NOTIFICATION:
        add(orElse(notificationTowardReceiver(hop), receivingNotification), false, false);
        break;
    case SYNC_PACKET_ROUTING_NOTIFICATION:
        add(orElse(notificationTowardSender(hop), sendingNotification), false, true);
        add(orElse(notificationTowardReceiver(hop), receivingNotification), false, false);
        break;
    case SYNC_PACKET_RECEIVING_NOTIFICATION:
        // Without a router's notification between them, the arrow leads straight to the sender's.
        add(orElse(notificationTowardSender(hop), sendingNotification), false, true);
        if (receiving && receiving->nodeId == ownId)
            add(receiving, true, false);
        break;
    default:
        break;
    }
    return found;
}
