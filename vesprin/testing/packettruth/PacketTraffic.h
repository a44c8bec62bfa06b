#pragma once

#include "packettruth/PacketSystem.h"

#include <QtGlobal>

#include <vector>

// One event that a node's trace holds, at a time of the node's own clock.
struct PlannedEvent {
    quint64 ns = 0;      // the node's clock, ns
    double at = 0.0;     // true s
    qint32 type = 0;
    qint32 param1 = 0;
    qint32 param2 = 0;
    qint32 packet = -1;  // the packet the event belongs to (PacketTraffic::packets); -1 for none
};

// A packet as its sender numbered it: the serial counts every packet the sender sent,
// the number is the 16-bit one its events carry, beside the task that sent it.
struct SentPacket {
    qint32 sender = 0; // node index
    qint64 serial = 0;
    quint16 number = 0;
    double sentAt = 0.0; // true s
    qint32 task = 1;     // local ID of the sending task
};

// The traffic of a system from its seed: every packet sent, and each node's events in
// the order its trace holds them. Every event of a packet, on every node, names its
// sender and the task that sent it. A packet leaves an event (and, where the node's trace
// has them, its notification) on each node it reaches while that node logs packets; it is
// lost on a hop at the system's loss rate, and at a node that is deaf when it arrives.
// Task switches at the system's rate run through every trace, from its start (or after
// the packet events it opens with) to its end.
class PacketTraffic
{
public:
    explicit PacketTraffic(const PacketSystem& system);

    std::vector<std::vector<PlannedEvent>> nodeEvents; // per node, in trace order
    std::vector<SentPacket> packets; // sender after sender, each in the order of its serials
    std::vector<qint64> roundPackets; // per node, the packets it sends before its numbers come round

private:
    struct Sending {
        double t;
        int flow;
    };
    std::vector<Sending> sendingsOf(const PacketSystem& system, int sender, class DrawRandom& random) const;
    void send(const PacketSystem& system, const PacketFlow& flow, double t, qint32 packet, DrawRandom& random);
    void addPacketEvent(const PacketSystem& system, int node, double t, int type, int hop, qint32 packet,
                        DrawRandom& random);
    void addSwitches(const PacketSystem& system, int node, DrawRandom& random);
    double firstSwitch(const SystemNode& node, const std::vector<PlannedEvent>& packetEvents) const;
};
