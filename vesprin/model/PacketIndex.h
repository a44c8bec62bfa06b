#pragma once

#include "model/TraceEvent.h"

#include <QVector>
#include <QtGlobal>

#include <vector>

class EventStore;

// The events of each packet of a node, found by packet key: the node ID of the
// event's first parameter shifted left by 16, OR-ed with the packet number (the low
// half of the second parameter). Filled while the node's events are read and ordered
// once after the last one, in time linear in the number of indexed events.
class PacketIndex
{
public:
    static quint32 packetKey(qint32 nodeId, qint32 param2)
    {
        return (quint32(nodeId) << 16) | (quint32(param2) & 0xFFFF);
    }

    // Records a SYNC_MARKER or packet event; events come in ascending index order.
    void add(quint32 key, int eventIndex);
    // Orders what add() recorded; called once, after the last add(). The events
    // stay in the store, which must outlive the index.
    void finish(const EventStore& events);

    // The events of one packet, newest first.
    QVector<PacketEventRef> values(quint32 key) const;
    bool contains(quint32 key) const;
    // Every key present, ascending.
    QVector<quint32> keys() const;
    // The number of indexed events.
    int size() const { return static_cast<int>(entries.size()); }

private:
    struct Entry {
        quint32 key;
        qint32 eventIndex;
    };
    using Entries = std::vector<Entry>;
    std::pair<Entries::const_iterator, Entries::const_iterator> range(quint32 key) const;

    // Recorded entries in event order, in chunks, so that growing never copies them.
    static constexpr size_t chunkSize = size_t(1) << 16;
    std::vector<Entries> recorded;
    Entries entries; // by key, newest event first within a key
    const EventStore* store = nullptr;
};
