#pragma once

#include "model/LargeBlocks.h"
#include "model/TraceEvent.h"

#include <QVector>
#include <QtGlobal>

#include <functional>
#include <vector>

class EventStore;
struct IdDecoding;

// The events of each packet of a node, found by packet key: the node ID of the
// event's first parameter shifted left by 16, OR-ed with the packet number (the low
// half of the second parameter). SYNC_MARKER and the packet events are indexed. Built
// once from the node's events after the last one, in time linear in their number.
class PacketIndex
{
public:
    static quint32 packetKey(qint32 nodeId, qint32 param2)
    {
        return (quint32(nodeId) << 16) | (quint32(param2) & 0xFFFF);
    }

    // Notes the key of an event to index while the events are read.
    void note(quint32 key)
    {
        nodeIdsPresent[key >> 16] = true;
        ++count;
    }
    // Indexes the noted events, whose node IDs split as the decodings in effect say
    // (at least one, ordered by their first event). The events stay in the store,
    // which must outlive the index. False when there is no memory left for it.
    bool build(const EventStore& events, const QVector<IdDecoding>& decodings);

    // The events of one packet, newest first.
    QVector<PacketEventRef> values(quint32 key) const;
    // Every indexed event with its key, in one pass: keys ascending, the events of a key
    // newest first.
    void forEach(const std::function<void(quint32 key, const PacketEventRef& ref)>& visit) const;
    bool contains(quint32 key) const;
    // Every key present, ascending.
    QVector<quint32> keys() const;
    // The number of indexed events.
    int size() const { return entries ? static_cast<int>(count) : 0; }

private:
    struct Entry {
        quint32 key;
        qint32 eventIndex;
    };
    using Entries = LargeBlocks::Array<Entry>;
    std::pair<const Entry*, const Entry*> range(quint32 key) const;
    PacketEventRef refOf(const Entry& entry) const;

    template <typename Visit>
    void forEachIndexed(const QVector<IdDecoding>& decodings, Visit visit) const;
    template <typename Bucket>
    bool scatter(const QVector<IdDecoding>& decodings, size_t buckets, Bucket bucketOf, Entries* sorted);
    void sortBuckets();

    std::vector<bool> nodeIdsPresent = std::vector<bool>(size_t(1) << 16);
    Entries entries; // by key, newest event first within a key
    size_t count = 0;
    const EventStore* store = nullptr;
};
