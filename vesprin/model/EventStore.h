#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

// The compact form in which a node keeps its events; everything else of an event
// record is derived from these fields and its neighbours.
struct StoredEvent {
    quint64 ts = 0;
    qint64 taskRunTime = 0;
    float logPos = 0.0f;
    // Distance to the record whose ts ends this record's duration; 0 for no duration.
    quint32 durationSpan = 0;
    qint32 type = 0;
    qint32 param1 = 0;
    qint32 param2 = 0;
    qint32 taskId = 0; // task in effect after the event, or the user value of a USER_MARKER
};
static_assert(sizeof(StoredEvent) == 40, "events must stay compact");

// Append-only event storage in fixed-size blocks: growing it never copies or
// over-allocates more than one block.
class EventStore
{
public:
    static constexpr int maxEvents = 0x7FFFFFFF;

    int size() const { return count; }
    const StoredEvent& at(int index) const { return blocks[blockOf(index)][slotOf(index)]; }
    StoredEvent& at(int index) { return blocks[blockOf(index)][slotOf(index)]; }
    // Appends a record; false when no more records can be held.
    bool append(const StoredEvent& event);

private:
    static constexpr int blockBits = 16;
    static constexpr int blockSize = 1 << blockBits;
    static int blockOf(int index) { return index >> blockBits; }
    static int slotOf(int index) { return index & (blockSize - 1); }

    std::vector<std::unique_ptr<StoredEvent[]>> blocks;
    int count = 0;
};
