/*
 * Builds synthetic packet traffic for a system of nodes and the events each node would log of it.
 * For one sender after another, the constructor lists the packets to send, follows each along its
 * flow's route and files events under the nodes passed; task switches come last, and each node's
 * events are then put in clock order. One random generator, seeded from the system, runs through
 * all steps, so the order of the draws is part of the result: moving one changes the traffic that
 * follows.
 */
#include "packettruth/PacketTraffic.h"

#include "packettruth/DrawRandom.h"

#include <algorithm>
#include <cmath>

namespace {

const int packetSending = 4;
const int packetRouting = 5;
const int packetReceiving = 6;
const int taskSwitch = 0;
const int taskCount = 4; // tasks 0 to 3 on every node

// Turns a moment of the simulation into the node's own clock reading, from seconds to whole
// nanoseconds.
quint64 clockNs(const SystemNode& node, double t)
{
    return static_cast<quint64>(std::llround(node.clockAt(t) * 1e9));
}

} // namespace

PacketTraffic::PacketTraffic(const PacketSystem& system)
    : nodeEvents(system.nodes.size())
{
    DrawRandom random(system.trafficSeed);
    for (int sender = 0; sender < static_cast<int>(system.nodes.size()); ++sender) {
        qint64 serial = 0;
        for (const Sending& sending : sendingsOf(system, sender, random)) {
            // The number has 16 bits and wraps while serial goes on: with a first number of 65535,
            // serial 1 gets number 0.
            const quint16 number = static_cast<quint16>(system.firstNumber[sender] + serial);
            // The packet is stored before send() runs, because addPacketEvent() looks up its
            // sender and number by this index.
            packets.push_back({sender, serial++, number, sending.t});
            send(system, system.flows[sending.flow], sending.t, static_cast<qint32>(packets.size() - 1), random);
        }
    }
    for (int node = 0; node < static_cast<int>(system.nodes.size()); ++node) {
        addSwitches(system, node, random);
        // Events arrive here sender by sender, with switches at the end, so they are out of time
        // order. The stable sort keeps the order of filing for equal clock readings.
        std::stable_sort(nodeEvents[node].begin(), nodeEvents[node].end(),
                         [](const PlannedEvent& a, const PlannedEvent& b) { return a.ns < b.ns; });
    }
}

// The sender's packets of all its flows in the order it sends them: each flow steadily
// at its rate, each packet up to nine tenths of a period late.
std::vector<PacketTraffic::Sending> PacketTraffic::sendingsOf(const PacketSystem& system, int sender,
                                                              DrawRandom& random) const
{
    std::vector<Sending> sendings;
    for (int f = 0; f < static_cast<int>(system.flows.size()); ++f) {
        const PacketFlow& flow = system.flows[f];
        if (flow.route.front() != sender)
            continue;
        // A part of a packet is cut off: 1.25 s at 10 packets per second gives 12.
        const qint64 count = static_cast<qint64>((flow.sending.to - flow.sending.from) * flow.rate);
        // Being late by less than a period keeps a flow's packets in order: at rate 10 from 0,
        // packet 2 leaves between 0.2 and 0.29 s.
        for (qint64 k = 0; k < count; ++k)
            sendings.push_back({flow.sending.from + (k + random.between(0.0, 0.9)) / flow.rate, f});
    }
    std::sort(sendings.begin(), sendings.end(), [](const Sending& a, const Sending& b) { return a.t < b.t; });
    return sendings;
}

// The packet's events hop by hop until it arrives, is lost on a hop or reaches a node
// that hears nothing then; nodes that do not record then leave no event.
void PacketTraffic::send(const PacketSystem& system, const PacketFlow& flow, double t, qint32 packet,
                         DrawRandom& random)
{
    addPacketEvent(system, flow.route.front(), t, packetSending, 0, packet, random);
    const int hops = static_cast<int>(flow.route.size()) - 1;
    for (int hop = 1; hop <= hops; ++hop) {
        // The draw comes before the hop, so a lost packet keeps the events already filed for it.
        if (random.chance(system.lossRate))
            return;
        t += random.between(system.latencyMin, system.latencyMax);
        const int node = flow.route[hop];
        if (!system.nodes[node].hears(t))
            return;
        addPacketEvent(system, node, t, hop == hops ? packetReceiving : packetRouting, hop, packet, random);
    }
}

void PacketTraffic::addPacketEvent(const PacketSystem& system, int node, double t, int type, int hop, qint32 packet,
                                   DrawRandom& random)
{
    const SystemNode& at = system.nodes[node];
    if (!at.records(t))
        return;
    const SentPacket& sent = packets[packet];
    PlannedEvent event;
    event.type = type;
    // The shift is that of the recording node, not the sender: sender id 3 with idWidth 8 gives
    // 769, the lowest bit being set.
    event.param1 = static_cast<qint32>((static_cast<quint32>(system.nodes[sent.sender].id) << at.idWidth) | 1u);
    // The hop goes above the 16 bits of the number: hop 2 of packet number 5 gives 131077.
    event.param2 = static_cast<qint32>((static_cast<quint32>(hop) << 16) | sent.number);
    event.packet = packet;
    event.ns = clockNs(at, t);
    nodeEvents[node].push_back(event);
    if (at.notifications) {
        event.type = -type;
        // The inner maximum keeps the range from turning round when the configured delay is below
        // a microsecond.
        event.ns = clockNs(at, t + random.between(1e-6, std::max(1e-6, system.notificationDelay)));
        nodeEvents[node].push_back(event);
    }
}

// A switch at the trace's start and end, and at random moments between.
void PacketTraffic::addSwitches(const PacketSystem& system, int node, DrawRandom& random)
{
    const SystemNode& at = system.nodes[node];
    PlannedEvent event;
    event.type = taskSwitch;
    event.param1 = 1;
    for (double t = at.trace.from; t < at.trace.to; t += random.exponential(1.0 / system.switchRate)) {
        event.ns = clockNs(at, t);
        event.param2 = random.integer(0, taskCount - 1);
        nodeEvents[node].push_back(event);
    }
    // The loop stops short of the end, so the closing switch, to task 0, is added once here.
    event.ns = clockNs(at, at.trace.to);
    event.param2 = 0;
    nodeEvents[node].push_back(event);
}
