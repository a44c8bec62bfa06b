#pragma once

#include "TraceEvent.h"

#include <QVector>
#include <QtGlobal>

#include <vector>

class EventStore;
struct IdDecoding;

// The events of each packet of a node, found by packet key: the node ID of the
// event's first parameter shifted left by 16, OR-ed with the packet number (the low
// half of the second parameter). Built once, after the node's events are read.
class PacketIndex
{
public:
    static quint32 packetKey(qint32 nodeId, qint32 param2)
    {
        return (quint32(nodeId) << 16) | (quint32(param2) & 0xFFFF);
    }

    // Indexes every SYNC_MARKER and packet event of the store. decodingAt gives the
    // decoding in effect for an event index.
    template <typename DecodingAt>
    void build(const EventStore& events, DecodingAt decodingAt);

    // The events of one packet, newest first.
    QVector<PacketEventRef> values(quint32 key) const;
    bool contains(quint32 key) const;
    // Every key present, ascending.
    QVector<quint32> keys() const;

private:
    struct Entry {
        quint32 key;
        qint32 eventIndex;
    };
    void sortEntries();
    std::pair<std::vector<Entry>::const_iterator, std::vector<Entry>::const_iterator> range(quint32 key) const;

    std::vector<Entry> entries; // by key, newest event first within a key
    const EventStore* store = nullptr;
};

#include "EventStore.h"
#include "IdDecoding.h"
#include "TraceTables.h"

template <typename DecodingAt>
void PacketIndex::build(const EventStore& events, DecodingAt decodingAt)
{
    store = &events;
    size_t count = 0;
    for (int i = 0; i < events.size(); ++i)
        count += isIndexedPacketEvent(events.at(i).type) ? 1 : 0;
    entries.clear();
    entries.reserve(count);
    for (int i = 0; i < events.size(); ++i) {
        const StoredEvent& event = events.at(i);
        if (isIndexedPacketEvent(event.type)) {
            const qint32 nodeId = decodingAt(i).nodeIdOf(event.param1);
            entries.push_back({packetKey(nodeId, event.param2), i});
        }
    }
    sortEntries();
}
