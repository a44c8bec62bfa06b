/*
 * Matches the records of each node's trace to the packets behind them and derives the arrows a
 * view of some nodes should show. The constructor joins the two once and leaves the steps sorted
 * by packet, kind and hop. arrowsOf relies on that order to pair neighbouring steps in a single
 * pass.
 */
#include "packettruth/PacketTruth.h"

#include <algorithm>
#include <limits>

// recordOf runs parallel to nodeEvents: each event's record index, below the node's record count,
// or a negative value for none.
PacketTruth::PacketTruth(const PacketTraffic& traffic, const std::vector<std::vector<qint32>>& recordOf,
                         const std::vector<qint32>& recordCounts)
    : packets(traffic.packets)
    , roundPackets(traffic.roundPackets)
    , packetOfRecord(traffic.nodeEvents.size())
    , notificationRecords(traffic.nodeEvents.size())
{
    for (size_t node = 0; node < traffic.nodeEvents.size(); ++node) {
        packetOfRecord[node].assign(recordCounts[node], -1);
        notificationRecords[node].assign(recordCounts[node], false);
        const std::vector<PlannedEvent>& events = traffic.nodeEvents[node];
        for (size_t i = 0; i < events.size(); ++i) {
            const qint32 record = recordOf[node][i];
            if (events[i].packet < 0 || record < 0)
                continue;
            packetOfRecord[node][record] = events[i].packet;
            notificationRecords[node][record] = events[i].type < 0;
            packetSteps.push_back({events[i].packet, static_cast<qint32>(node), events[i].type,
                                   static_cast<quint16>(static_cast<quint32>(events[i].param2) >> 16), record,
                                   events[i].param2, events[i].at});
        }
    }
    std::sort(packetSteps.begin(), packetSteps.end(), [](const PacketStep& a, const PacketStep& b) {
        if (a.packet != b.packet)
            return a.packet < b.packet;
        // Notifications have negated types, so a packet's events precede its notifications, each
        // run in hop order.
        if ((a.type < 0) != (b.type < 0))
            return a.type > 0;
        return a.hop < b.hop;
    });
}

qint32 PacketTruth::packetAt(int node, qint32 record) const
{
    if (node < 0 || node >= static_cast<int>(packetOfRecord.size()) || record < 0
        || record >= static_cast<qint32>(packetOfRecord[node].size()))
        return -1;
    return packetOfRecord[node][record];
}

double PacketTruth::roundAround(qint32 id) const
{
    const SentPacket& sent = packets[id];
    const qint64 round = roundPackets[sent.sender];
    // Packets lie sender after sender in serial order, so with a round of 100, packet 250 is
    // measured against 350 if the same sender sent it.
    if (id + round < static_cast<qint64>(packets.size()) && packets[id + round].sender == sent.sender)
        return packets[id + round].sentAt - sent.sentAt;
    // Near the sender's last packet the round before serves instead; with neither, the result is
    // infinity.
    if (id - round >= 0 && packets[id - round].sender == sent.sender)
        return sent.sentAt - packets[id - round].sentAt;
    return std::numeric_limits<double>::infinity();
}

std::vector<ArrowEnds> PacketTruth::arrowsOf(const std::vector<int>& viewedNodes) const
{
    std::vector<bool> viewed(packetOfRecord.size(), false);
    for (int node : viewedNodes)
        viewed[node] = true;
    std::vector<ArrowEnds> arrows;
    const PacketStep* previous = nullptr;
    for (const PacketStep& step : packetSteps) {
        // Skipped steps leave previous as it was, so arrows span unviewed nodes: route 0, 1, 2
        // viewed as 0 and 2 gives one from 0 to 2.
        if (!viewed[step.node])
            continue;
        if (previous && previous->packet == step.packet && (previous->type < 0) == (step.type < 0))
            arrows.push_back(ArrowEnds::between(ArrowEnds::end(previous->node, previous->record),
                                                ArrowEnds::end(step.node, step.record)));
        previous = &step;
    }
    std::sort(arrows.begin(), arrows.end());
    return arrows;
}
