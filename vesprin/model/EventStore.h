#pragma once

#include "model/LargeBlocks.h"
#include "model/MemoryBudget.h"

#include <QtGlobal>

#include <vector>

// The compact form in which a node keeps its events; everything else of an event
// record is derived from these fields and its neighbours. Left uninitialised on
// purpose: blocks of them are allocated untouched and every field is written once.
struct StoredEvent {
    quint64 ts;
    qint64 taskRunTime;
    float logPos;
    // Distance to the record whose ts ends this record's duration; 0 for no duration.
    quint32 durationSpan;
    qint32 type;
    qint32 param1;
    qint32 param2;
    qint32 taskId; // task in effect after the event, or the user value of a USER_MARKER
};
static_assert(sizeof(StoredEvent) == 40, "events must stay compact");

// Append-only event storage in fixed-size blocks: growing it never copies records
// and never holds more than one block it does not use.
class EventStore
{
public:
    static constexpr int maxEvents = 0x7FFFFFFF;

    int size() const { return count; }
    const StoredEvent& at(int index) const { return blocks[blockOf(index)][slotOf(index)]; }
    StoredEvent& at(int index) { return blocks[blockOf(index)][slotOf(index)]; }
    // Appends a record; false when no more records can be held, by count or by the
    // memory the system can still give.
    bool append(const StoredEvent& event);

private:
    static constexpr int blockSize = int(LargeBlocks::blockBytes / sizeof(StoredEvent));
    static int blockOf(int index) { return index / blockSize; }
    static int slotOf(int index) { return index % blockSize; }

    std::vector<LargeBlocks::Array<StoredEvent>> blocks;
    int count = 0;
    MemoryBudget budget;
};
