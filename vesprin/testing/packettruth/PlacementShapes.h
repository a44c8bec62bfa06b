#pragma once

#include "packettruth/PacketSystem.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Families of healthy multi-node systems, each drawing members of one shape that views
// were found to place or connect wrongly, around it nodes of every counter form of the
// placement family (PlacementFamily). A family's name and a seed give one member; the
// placement family's own members are drawn apart, so its seeds stay as they were.
//  - slow-beside-fast: a 32,768 Hz node (under a high counter of seconds, alone or
//    running free) and a free-running 2 GHz one whose 32-bit counter wraps every 2.1 s,
//    sending each other (500 to 8,000 packets/s one way, 30 to 400 back) for 4.5 to 7 s,
//    with 0 to 3 nodes more, most of them sending to the fast one and it to them (in
//    half the members numbering each flow in a sequence of its own); the fast trace
//    starts within 50 ms of a wrap, and half the free-running slow counters read 2^31 or
//    more;
//  - ring-deaf-router: a ring of 5 to 8 nodes, each sending over the next to the one
//    after (and some back), numbers that come round in 0.05 to 0.6 s, one router deaf
//    for 1.1 to 8 rounds of the slowest sender it hears (at most 1.5 s), one other node
//    traced from well after the flows start; the node before the deaf router sends over
//    it from one task and the other way round the ring from another, to two ends that
//    no flow joins, so that they share no packet while its numbers reach both a round
//    apart; views of the two ends and of every node but the sender; the other senders'
//    flows each from a task of its own or sharing tasks;
//  - late-node: a sender whose numbers move on by 512 to 1,536 a packet (a round of 21 to
//    512 ms) and a node traced only from 1 to 1.6 s after the flows start, the two
//    traces overlapping for 0.2 to 1 s, in which the late node sends the sender a few
//    packets whose numbers never repeat; 0 to 2 nodes more;
//  - sender-silent: a sender whose trace logs no packet events for 1.1 to 3 rounds of its
//    numbers (it sends on), heard directly by a receiver;
//  - sender-silent-router: a sender at 32,768 Hz whose numbers come round in 20 to 200 ms,
//    silent for 0.3 to 1 s, sending over a router to a receiver;
//  - packets-only: a node whose trace holds only packet events (a few tens) beside its peer;
//  - opening-packets: 3 to 6 busy nodes (200 to 3,000 packets/s) whose traces all open
//    with 3 to 37 packet events before their first timed record, over 0.1 to 0.5 s or 1
//    to 3 s, some deaf for a while;
//  - flight-recorder: 3 to 6 nodes (300 to 3,000 packets/s to a neighbour) whose traces
//    start while packets flow, most opening with up to 0.3 s of packet events before
//    their first timed record, one traced late, some ending early, some deaf for a while;
//  - bursts: 3 to 6 nodes sending in two or three bursts of 0.5 to 2 s (500 to 3,000
//    packets/s to a neighbour), idle 10 to 60 s between on every node at once (counters
//    that tell such a gap); most traces start within the first burst and open with 0.3
//    to 1 s of its packet events before their first timed record;
//  - slow-beside-fast-busy: a free-running 2 GHz node sending 4,000 to 12,000 packets/s
//    to a 32,768 Hz one (200 to 3,000 back) for 4.5 to 7 s, every sender numbering all
//    its packets in one sequence one by one, so that the fast one's come round; 0 to 2
//    nodes more;
//  - many-deaf: 16 to 32 nodes of mixed counters in a tree, many light flows and a busy
//    one over routers, one of them (or in four members of ten its sender) deaf for 0.3 to
//    0.7 s while the sender's numbers move on (by 1 or an odd step), never coming round
//    within the run; some traces start late, half of those opening with packet events,
//    some nodes deaf for a while besides;
//  - lost: 5 to 12 nodes, flows over any routes, 2 to 10 % of the packets lost on a hop
//    (never received, or received by a router and not passed on), some nodes deaf;
//  - packets-only-long: a trace of packet events only over half the run or more (hundreds
//    to thousands of events) beside a peer sending it 500 to 3,000 packets/s, its own
//    flow back, numbers by 1 or by 2 to 1,000, the peer deaf for a while in half the
//    members;
//  - drift: 3 to 6 nodes whose clocks drift 25 to 250 ppm each way (two of them 50 ppm
//    apart or more) over 1 to 3 minutes, light flows, some traces covering only the first
//    or the last part of the run.
// The views of each member hold the shape's nodes alone, in both orders, and with the others.
// Apart from ring-deaf-router, the flows leave from their senders' tasks in a task form
// drawn as the placement family draws it.
class PlacementShapes
{
public:
    static QStringList names();
    static bool contains(const QString& shape) { return names().contains(shape); }
    // The member of the shape family for the seed; an empty system for an unknown name.
    static PacketSystem draw(const QString& shape, quint64 seed);
};
