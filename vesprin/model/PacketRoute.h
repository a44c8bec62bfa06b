#pragma once

#include <QList>
#include <QMap>
#include <QVector>
#include <QtGlobal>

// One event of a packet in one viewed node.
struct PacketRouteEntry {
    int eventIndex = 0;
    quint16 hop = 0;
    int type = 0;
    int nodeId = 0;
};

// One arrow of a packet event: the event it joins, whether that lies on the event's own
// node (a receiving event and its notification), and whether it points from the event
// to the target (the next hop) or from the target to the event (the previous hop).
struct PacketArrow {
    PacketRouteEntry target;
    bool sameNode = false;
    bool forward = false;
};

// The events of one packet across the nodes of a view, sorted by type, with the
// previous and next hop lookups of the packet arrows. The single fields point into the
// list the route was built from, which must outlive the route.
class PacketRoute
{
public:
    explicit PacketRoute(const QList<PacketRouteEntry*>& entries);

    // The arrows of the packet's event of this type and hop on the node `ownId`: to the
    // next hop and from the previous one, found on other nodes where a lookup finds
    // nothing; none for events that are not packet events. Events go from the sender
    // over the routers by ascending hop to the receiver, notifications back from the
    // receiver over the routers to the sender, each passing no viewed router.
    QVector<PacketArrow> arrows(int type, quint32 hop, int ownId) const;

    const PacketRouteEntry* routing(quint32 hop, bool previous) const;
    const PacketRouteEntry* routingNotification(quint32 hop, bool previous) const;
    const PacketRouteEntry* nextRouting(quint32 hop) const;
    const PacketRouteEntry* nextRoutingNotification(quint32 hop) const;

    const PacketRouteEntry* sending = nullptr;
    const PacketRouteEntry* sendingNotification = nullptr;
    const PacketRouteEntry* receiving = nullptr;
    const PacketRouteEntry* receivingNotification = nullptr;
    QMap<quint16, PacketRouteEntry> routingMap;
    QMap<quint16, PacketRouteEntry> routingNotificationMap;

private:
    using HopMap = QMap<quint16, PacketRouteEntry>;
    static const PacketRouteEntry* hopOrLast(const HopMap& map, quint32 hop, bool previous);
    static const PacketRouteEntry* after(const HopMap& map, quint32 hop);
    // Whether the notifications' hops count from the receiver (its notification at hop 0,
    // the sender's at the highest) rather than from the sender as the events' do: told by
    // the receiver's or the sender's notification, else by a router whose notification
    // and event hops differ.
    bool notificationHopsFromReceiver() const;
    // The routing notification of the next router toward the sender, or toward the
    // receiver, from a notification at this hop; null for none.
    const PacketRouteEntry* notificationTowardSender(quint32 hop) const;
    const PacketRouteEntry* notificationTowardReceiver(quint32 hop) const;
    // The entry of the highest hop below `hop`, and of the lowest above it; null for none.
    static const PacketRouteEntry* nearestBelow(const HopMap& map, quint32 hop);
    static const PacketRouteEntry* nearestAbove(const HopMap& map, quint32 hop);
};
