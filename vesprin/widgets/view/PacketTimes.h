#pragma once

#include "model/TraceEvent.h"
#include "model/TraceTables.h"

#include <QHash>
#include <QVector>
#include <QtGlobal>

#include <map>
#include <optional>
#include <utility>
#include <vector>

class Node;

// The packets of one node that can align its clock with another's: every packet whose
// events on the node include a positive one and no SYNC_MARKER, and whose times the
// reader read rather than set aside, with the type, hop and time of the positive
// event and the time of its notification where the node logged one (the oldest positive
// event and the oldest notification of its kind). A packet is its sender and its number
// counted on through the sender's wraps (see PacketIndex); the list is ordered by both,
// so that two nodes meet sender by sender in merging passes.
//
// A node counts a sender's rounds from the numbers it meets, and cannot count a round it
// did not see: where the time between two packets of a sender could hold half a round
// more than their numbers say (at the median time per number of the sender on this node,
// measured over spans of packets that take many ticks of its clock and a few of the
// sender's packets), a new stretch of the sender begins, whose rounds may be counted
// short. The node numbers its own packets itself: they begin a new stretch only after a
// silence in which it sent on without logging (its numbers moved on by more than a step).
class PacketTimes
{
public:
    struct Packet {
        quint32 sender;    // node ID of the sender: the high half of the packet key
        qint32 senderTask; // local ID of the task that sent it, which every event of the packet names
        qint64 number;     // round × 65536 + the packet number
        qint32 positiveType;
        quint16 positiveHop;
        bool notified; // the node logged the packet's notification
        qint64 positiveTime;
        qint64 negativeTime; // of the notification; the positive event's where none
        qint32 stretch;      // of the sender on this node, counted from 0
    };

    // Which packets the list holds: those whose times the trace knows (evidence for the
    // clock alignment), or also those before the trace's first timed record, at the times
    // their counters read (to pair the packets of nodes that no packet relates in time).
    enum Timing { TimedOnly, CountersToo };

    explicit PacketTimes(const Node* node, Timing timing = TimedOnly);

    // One round of a key on the node: the time of its packet, as find gives it.
    struct Round {
        qint32 round;
        Packet packet;
    };

    const std::vector<Packet>& packets() const { return list; }
    // The node's packet of this key in this round (see PacketIndex): the listed one, or,
    // for one the list leaves out, what its events tell (the time and type of its oldest
    // positive event, else of its oldest notification as if positive) in the stretch it
    // lies in, -1 when it lies in none of the listed packets' stretches. False when the
    // node holds no packet event of it.
    bool find(quint32 key, qint32 round, Packet* packet) const;
    // The node's events of the packet of this key in this round, newest first: the ones
    // the list takes (its oldest positive event and the notification of that kind); where
    // the round holds events of two packets (a packet of another round counted in it),
    // whatever their types, the others are another packet's.
    QVector<PacketEventRef> events(quint32 key, qint32 round) const;
    // The rounds of the key that the node holds a packet event of, newest first, each
    // with its packet.
    std::vector<Round> rounds(quint32 key) const;
    // The median time from one number of the sender to the next on this node (0 when
    // unknown), in nanoseconds.
    double timePerNumber(quint32 sender) const { return perNumberOfSender.value(sender); }
    // The earliest and the latest positive time of the listed packets of a stretch of
    // the sender.
    std::pair<double, double> stretchSpan(quint32 sender, qint32 stretch) const
    {
        return spanOfStretch.at({sender, stretch});
    }

    // Whether a saw the packet before b: it logs the smaller positive type, or the
    // smaller hop of one type.
    static bool firstOfTwo(const Packet& a, const Packet& b)
    {
        return a.positiveType < b.positiveType || (a.positiveType == b.positiveType && a.positiveHop < b.positiveHop);
    }
    // Whether two nodes' packets can be one packet: it has one sending task and one
    // receiver, and each node on its way logs a higher hop than the one before. A sender's
    // tasks share its packet numbers, so packets of two of its tasks may share a key.
    static bool canBeOnePacket(const Packet& a, const Packet& b)
    {
        if (a.senderTask != b.senderTask)
            return false;
        if (a.positiveType == b.positiveType
            && (a.positiveType == SYNC_PACKET_SENDING || a.positiveType == SYNC_PACKET_RECEIVING))
            return false;
        return firstOfTwo(a, b) ? a.positiveHop < b.positiveHop : b.positiveHop < a.positiveHop;
    }

private:
    // The events of one packet among the events of a key's round [newest, end), newest
    // first: its oldest positive event and the oldest notification of that kind (the
    // oldest notification, where the round holds no positive event). The round's other
    // events are another packet's that the reader counted in the same round.
    struct OnePacket {
        std::optional<PacketEventRef> positive;
        std::optional<PacketEventRef> notification;
    };
    static OnePacket onePacketOf(const PacketEventRef* newest, const PacketEventRef* end);

    qint32 senderTaskOf(const PacketEventRef& ref) const;
    // Where the node's counters put an event, on its time line or before it: its relTs
    // where it lies on the line (after the trace's first timed record).
    qint64 counterTime(int eventIndex) const;
    // The packet of the events of one key's round, newest first, as find gives it but in
    // no stretch (-1), at the times its counters read; false when they hold no packet
    // event but sync markers.
    bool packetOf(quint32 key, qint32 round, const PacketEventRef* newest, const PacketEventRef* end,
                  Packet* packet) const;

    // tick: how many nanoseconds one count of the node's clock takes.
    void markStretches(double tick);
    double medianTimePerNumber(size_t first, size_t end, double tick) const;
    void markGaps(size_t first, size_t end);
    void measureStretches(size_t first, size_t end);
    void measureOwnPace(size_t first, size_t end);
    bool silentBetween(const Packet& earlier, const Packet& later) const;
    // Whether the time from one packet to a later one could hold half a round more than
    // their numbers say; of the node's own packets, only across a silence.
    bool gapBetween(const Packet& earlier, const Packet& later) const;
    qint32 stretchOf(const Packet& unlisted) const;

    // The listed packets of a sender: [first, end) of the list.
    std::pair<size_t, size_t> senderRange(quint32 sender) const;

    const Node* node = nullptr;
    quint32 ownId = 0;
    // The node's own packets: the smallest step of their numbers, their times ascending,
    // the time a round of their numbers takes (see measureOwnPace), and the times after
    // which it logged none of them for half such a round or more, ascending.
    qint64 ownStep = 0;
    std::vector<qint64> ownTimes;
    double ownRound = 0;
    std::vector<qint64> ownSilences;
    std::vector<Packet> list;
    QHash<quint32, std::pair<size_t, size_t>> senderRanges;
    QHash<quint32, double> perNumberOfSender;
    std::map<std::pair<quint32, qint32>, std::pair<double, double>> spanOfStretch;
};
