#pragma once

#include <QtGlobal>

#include <cmath>

// One event record of a node, as the views read it.
struct TraceEvent {
    quint64 ts = 0;          // absolute timestamp, ns
    qint64 relTs = 0;        // ts minus the ts of the node's first record
    qint64 delta = 0;        // ts of the next record minus this ts; 0 for the last record
    float logPos = 0.0f;     // position on the logarithmic time axis
    quint64 duration = 0;    // to the next record without sync (or the last record); 0 for sync records
    float lnDuration = 0.0f; // natural logarithm of duration; 0 when duration is 0
    qint32 type = 0;
    qint32 argument1 = 0;
    qint32 argument2 = 0;
    qint32 nodeId = 0;       // meaningful only with nodeIdValid
    qint32 taskId = 0;       // task in effect after the event; the user value of a USER_MARKER
    qint64 taskRunTime = 0;  // run time of that task so far, ns
    quint32 sync = 0;        // 1 for markers and packet events
    bool idInParam2 = false;
    bool decoded = false;
    bool nodeIdValid = false;
};

// The ranges of the numbers that the records of a node hold, noted as they are read:
// what a view needs to make room for the widest of them.
struct EventRanges {
    quint64 largestTs = 0;
    quint64 largestDelta = 0; // ts of a record's successor minus its ts, taken unsigned
    qint32 smallestArgument2 = 0;
    qint32 largestArgument2 = 0;
    qint32 largestNodeId = 0; // of the records whose node ID is valid
    quint16 highestHop = 0;   // the upper half of argument 2 of the sync records

    void note(const TraceEvent& record, quint64 ts)
    {
        largestTs = qMax(largestTs, ts);
        smallestArgument2 = qMin(smallestArgument2, record.argument2);
        largestArgument2 = qMax(largestArgument2, record.argument2);
        if (record.nodeIdValid)
            largestNodeId = qMax(largestNodeId, record.nodeId);
        if (record.sync != 0)
            highestHop = qMax(highestHop, static_cast<quint16>(static_cast<quint32>(record.argument2) >> 16));
    }
    void noteDelta(quint64 delta) { largestDelta = qMax(largestDelta, delta); }
};

// One event of a packet in the packet index of a node; the round tells the packets of
// one key apart (see PacketIndex).
struct PacketEventRef {
    qint32 eventIndex = 0;
    quint16 hop = 0;
    qint32 type = 0;
    qint32 round = 0;
};

// Natural logarithm of a duration taken in single precision; 0 for no duration.
inline float lnOfDuration(quint64 duration)
{
    const float value = static_cast<float>(duration);
    return value > 0.0f ? static_cast<float>(std::log(static_cast<double>(value))) : 0.0f;
}
