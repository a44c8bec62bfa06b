#pragma once

#include "packettruth/PacketSystem.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

// Healthy multi-node systems for judging where views place their nodes: every trace
// reads exactly on its own, so a node placed off its true offset, or an arrow joining
// the wrong events, is the view's doing.
//
// A drawn member is a chain, star, ring or mesh of 2 to 12 nodes whose counters differ
// within the set: low counters of 16,384 Hz to 2 GHz under a high counter of seconds,
// one counter of 16,384 Hz to 1 GHz that starts again each second, free-running low
// counters; in most members a 16 or 32 kHz node beside a 1 or 2 GHz one. Clocks boot
// seconds to hours apart and drift (mostly within 20 ppm, some up to 200 ppm); numbers
// wrap, and some senders move theirs on by 16 to 1,024 a packet, so that a round of
// numbers takes well under a second. About half the members have traces that open with
// 13 to 37 packet events before their first task switch; more than half have a router or
// receiver deaf for longer than a round of a sender it hears. Notifications are on
// every, some or no trace. A sender's flows leave from its task 1, from a task each, or
// some of them from one task (TaskForm), each in about a third of the members.
class PlacementFamily
{
public:
    static PacketSystem draw(quint64 seed);

    // The shapes once found placed off, as fixed members (some in forms that were placed
    // right, beside them):
    //  - a 2 GHz node sending 3,000 packets/s to a 32,768 Hz (or 16,384 Hz) node that
    //    sends 233/s back;
    //  - a chain sender > router > receiver without notifications, one packet every
    //    1.25 ms, numbers moving on by 256, the receiver deaf from 0.33 to 0.70 s, each
    //    trace opening with 13 to 37 packet events (or, beside it, with a task switch);
    //  - a ring of six with notifications, each node sending over the next to the one
    //    after, one router deaf for 0.74 s, longer than a round of numbers.
    static std::vector<PacketSystem> fixedSets();
    // The fixed set of this family name, or an empty system.
    static PacketSystem fixedSet(const QString& family);
    static QStringList fixedSetNames();

    static PacketSystem slowBesideFast(quint32 slowHz, quint32 fastHz, PacketSystem::Notified notified);
    static PacketSystem openingChain(bool opensWithPackets);
    static PacketSystem deafRouterRing();
};
