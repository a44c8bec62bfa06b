#pragma once

#include <QtGlobal>

struct TraceEvent;

// How entity IDs of a node's events split into local ID and node ID: the low idWidth
// bits hold the local ID, the bits above it the node ID.
struct IdDecoding {
    int firstEvent = 0; // first event read under this decoding
    qint32 nodeId = 0;  // the node's own ID at that time
    qint32 idWidth = 8;
    quint32 localIdMask = 0xFF;
    quint32 nodeIdMask = 0xFFFFFF;

    // idWidth must lie in 1..31.
    void setIdWidth(int width);
    qint32 localId(qint32 value) const { return static_cast<qint32>(quint32(value) & localIdMask); }
    qint32 nodeIdOf(qint32 value) const
    {
        return static_cast<qint32>((quint32(value) >> idWidth) & nodeIdMask);
    }

    // Fills the decoded fields of an event from its raw parameters: argument1,
    // argument2, nodeId, sync, the three flags and, for a USER_MARKER, the user value
    // in taskId. idInParam2 is the flag of the type's entry in the system-event table.
    void decode(qint32 type, qint32 param1, qint32 param2, bool idInParam2, TraceEvent* event) const;
};
