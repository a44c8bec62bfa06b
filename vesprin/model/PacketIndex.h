#pragma once

#include "model/LargeBlocks.h"
#include "model/TraceEvent.h"

#include <QVector>
#include <QtGlobal>

#include <optional>
#include <vector>

class EventStore;
struct IdDecoding;

// The events of each packet of a node, found by packet key: the node ID of the
// event's first parameter shifted left by 16, OR-ed with the packet number (the low
// half of the second parameter). SYNC_MARKER and the packet events are indexed. Built
// once from the node's events after the last one, in time linear in their number.
//
// A sender's 16-bit packet numbers wrap every 65,536 packets, so one key can stand for
// several packets of a long trace. The numbers of one sender come in order, so each
// event gets the round of its number: the count of wraps since the sender's first
// packet in this trace. A number a little behind the highest one met (less than
// `roundsBehind`, a quarter round) is a late event of a packet before it, unless more
// time has passed since the sender's last event than half the time the sender takes, at
// its pace in this trace so far (once that is known: see paceKnown), for the numbers up to
// it in the next round (a node that heard nothing for most of a round); any other is a
// step ahead, into the next round where it passes 2^16. A key and a round find one
// packet. Only times the trace knows measure the pace and the silences: events before
// the trace's first timed record count on the numbers but tell no time (the reader stands
// them at 0), so no silence lies between them and the first timed one. A notification
// follows its packet's event on the node: once indexed, it takes the round of the latest
// event of its key and kind before it that no notification followed yet, however far
// other packets of the sender moved its numbers on meanwhile (a sender that numbers
// several flows apart).
class PacketIndex
{
public:
    static constexpr quint32 numbersPerRound = 0x10000;
    static constexpr quint32 roundsBehind = 0x4000;

    static quint32 packetKey(qint32 nodeId, qint32 param2)
    {
        return (quint32(nodeId) << 16) | (quint32(param2) & 0xFFFF);
    }

    // The round of a packet number counted on through its sender's wraps (numbers
    // below 0, of packets before a trace's first one, lie in rounds below 0).
    static qint64 roundOf(qint64 countedNumber)
    {
        return countedNumber >= 0 ? countedNumber / numbersPerRound : -((-countedNumber - 1) / numbersPerRound) - 1;
    }

    // Notes the key and type of an event to index while the events are read, in the
    // trace's order, with the event's time (ns; none before the trace's first timed
    // record); a packet event (not a SYNC_MARKER) moves its sender's numbers on.
    void note(quint32 key, qint32 type, std::optional<qint64> time);
    // Indexes the noted events, whose node IDs split as the decodings in effect say
    // (at least one, ordered by their first event). The events stay in the store,
    // which must outlive the index. False when there is no memory left for it.
    bool build(const EventStore& events, const QVector<IdDecoding>& decodings);

    // The events of one packet key in every round, newest first.
    QVector<PacketEventRef> values(quint32 key) const;
    // The events of the packet with this key in this round, newest first.
    QVector<PacketEventRef> values(quint32 key, qint32 round) const;
    // Every indexed event with its key, in one pass: keys ascending, the events of a key
    // newest first. visit(quint32 key, const PacketEventRef& ref).
    template <typename Visit>
    void forEach(Visit visit) const
    {
        for (size_t i = 0; entries && i < count; ++i)
            visit(entries[i].key, refOf(entries[i]));
    }
    bool contains(quint32 key) const;
    // Every key present, ascending.
    QVector<quint32> keys() const;
    // The number of indexed events.
    int size() const { return entries ? static_cast<int>(count) : 0; }

private:
    struct Entry {
        quint32 key;
        qint32 eventIndex;
        qint32 round;
    };
    using Entries = LargeBlocks::Array<Entry>;
    std::pair<const Entry*, const Entry*> range(quint32 key) const;
    PacketEventRef refOf(const Entry& entry) const;

    template <typename Visit>
    void forEachIndexed(const QVector<IdDecoding>& decodings, Visit visit) const;
    template <typename Bucket>
    bool scatter(const QVector<IdDecoding>& decodings, size_t buckets, Bucket bucketOf, Entries* sorted);
    void sortBuckets();
    void giveNotificationsTheRoundOfTheirEvent();

    std::vector<bool> nodeIdsPresent = std::vector<bool>(size_t(1) << 16);
    // While the events are read: per sender the highest packet number met, counted on
    // through the wraps, the first one met at a known time, with their times, and the
    // round of every noted event in the trace's order.
    struct SenderNumbers {
        qint64 first; // none until a packet event of a known time moved the numbers on
        qint64 firstTime;
        qint64 highest;
        qint64 highestTime;
        std::optional<qint64> lastTime; // of the sender's last event of any kind at a known time
        qint64 laterSteps; // how often the highest moved on at a later time than before
    };
    std::vector<SenderNumbers> senderNumbers;
    // Whether the sender's pace so far can be told: its highest number moved on
    // `fewestPaceSteps` times at later times, or its numbers span a quarter round.
    static constexpr qint64 fewestPaceSteps = 16;
    static bool paceKnown(const SenderNumbers& numbers);
    // Whether the time since the sender's last event could hold more than half of the
    // numbers `ahead` of its highest one at the sender's pace.
    static bool heardNothingFor(const SenderNumbers& numbers, quint32 ahead, std::optional<qint64> time);
    std::vector<qint32> rounds;
    Entries entries; // by key, newest event first within a key
    size_t count = 0;
    const EventStore* store = nullptr;
};
