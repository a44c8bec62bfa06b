/*
 * Splits raw event parameters into arguments and IDs, using masks that setIdWidth keeps in step
 * with the width.
 */
#include "model/IdDecoding.h"

#include "model/TraceEvent.h"
#include "model/TraceTables.h"

void IdDecoding::setIdWidth(int width)
{
    idWidth = width;
    // Width 8 gives the masks 0xFF and 0xFFFFFF. Width 0 or 32 would shift a 32-bit value by 32
    // bits, which is undefined.
    localIdMask = (quint32(1) << width) - 1;
    nodeIdMask = (quint32(1) << (32 - width)) - 1;
}

void IdDecoding::decode(qint32 type, qint32 param1, qint32 param2, bool idInParam2,
                        TraceEvent* event) const
{
    event->type = type;
    event->idInParam2 = idInParam2;
    event->decoded = true;
    if (isIndexedPacketEvent(type)) {
        event->sync = 1;
        event->argument1 = localId(param1);
        event->nodeId = nodeIdOf(param1);
        event->argument2 = param2;
        event->nodeIdValid = true;
    } else if (type == USER_MARKER) {
        event->sync = 1;
        // A param1 of 0x00051234 gives the value 0x1234 and taskId 5; the top eight bits are
        // dropped.
        event->argument1 = param1 & 0xFFFF;
        event->taskId = (param1 >> 16) & 0xFF;
        event->argument2 = param2;
        event->nodeId = nodeId;
        event->nodeIdValid = true;
    } else {
        event->sync = 0;
        event->argument1 = param1 & 0xFF;
        if (idInParam2) {
            event->argument2 = localId(param2);
            event->nodeId = nodeIdOf(param2);
            event->nodeIdValid = true;
        } else {
            event->argument2 = param2;
            event->nodeIdValid = false;
        }
    }
}
