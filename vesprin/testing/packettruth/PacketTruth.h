#pragma once

#include "packettruth/PacketTraffic.h"

#include <QtGlobal>

#include <vector>

// The two ends of an arrow, each a node index and a record index packed as
// (node << 32) | record, the smaller end first.
struct ArrowEnds {
    quint64 first = 0;
    quint64 second = 0;

    static quint64 end(int node, qint32 record) { return (static_cast<quint64>(node) << 32) | static_cast<quint32>(record); }
    static ArrowEnds between(quint64 a, quint64 b) { return a < b ? ArrowEnds{a, b} : ArrowEnds{b, a}; }
    static int nodeOf(quint64 end) { return static_cast<int>(end >> 32); }
    static qint32 recordOf(quint64 end) { return static_cast<qint32>(end & 0xFFFFFFFFu); }
    bool operator<(const ArrowEnds& other) const
    {
        return first != other.first ? first < other.first : second < other.second;
    }
    bool operator==(const ArrowEnds& other) const { return first == other.first && second == other.second; }
};

// One record of a packet event as the reader makes it.
struct PacketStep {
    qint32 packet = 0;
    qint32 node = 0;
    qint32 type = 0;  // 4, 5, 6 or a notification -4, -5, -6
    quint16 hop = 0;
    qint32 record = 0;
    qint32 param2 = 0;
    double at = 0.0; // true s
};

// Which record of which node belongs to which packet, and so which arrows a view must
// draw. A packet's events among the viewed nodes, in the order of their hops, follow one
// another on its way from the sending node over the routing nodes to the receiving one;
// an arrow joins each two that follow each other, the events among themselves and the
// notifications among themselves. Nodes that are not viewed, or that the packet reached
// without leaving an event of that kind, are passed by.
class PacketTruth
{
public:
    // The traffic's events with the records the reader made of them (per node, per event).
    PacketTruth(const PacketTraffic& traffic, const std::vector<std::vector<qint32>>& recordOf,
                const std::vector<qint32>& recordCounts);

    // The packet events: sending, routing and receiving (4, 5, 6) and their notifications.
    static bool isPacketType(int type) { return (type >= 4 && type <= 6) || (type >= -6 && type <= -4); }
    // The packet of a node's record; -1 for a record of no packet.
    qint32 packetAt(int node, qint32 record) const;
    // True for a record of a notification (-4, -5, -6).
    bool isNotificationAt(int node, qint32 record) const
    {
        return packetAt(node, record) >= 0 && notificationRecords[node][record];
    }
    const SentPacket& packet(qint32 id) const { return packets[id]; }
    // How long, in true seconds, the packet's sender took to come round to its number
    // again (or had taken since it last sent it); infinite for a number it sent once.
    double roundAround(qint32 id) const;
    const std::vector<PacketStep>& steps() const { return packetSteps; }
    qint32 recordCount(int node) const { return static_cast<qint32>(packetOfRecord[node].size()); }
    // The arrows a view of these nodes must draw, sorted.
    std::vector<ArrowEnds> arrowsOf(const std::vector<int>& viewedNodes) const;

private:
    std::vector<SentPacket> packets;
    std::vector<qint64> roundPackets; // per sender
    std::vector<PacketStep> packetSteps; // by packet, events before notifications, by hop
    std::vector<std::vector<qint32>> packetOfRecord;
    std::vector<std::vector<bool>> notificationRecords;
};
