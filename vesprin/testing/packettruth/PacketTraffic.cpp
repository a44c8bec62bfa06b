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

} // namespace

PacketTraffic::PacketTraffic(const PacketSystem& system)
    : nodeEvents(system.nodes.size())
{
    DrawRandom random(system.trafficSeed);
    for (int sender = 0; sender < static_cast<int>(system.nodes.size()); ++sender) {
        roundPackets.push_back(system.nodes[sender].roundPackets());
        const quint16 step = system.nodes[sender].numberStep;
        const bool perFlow = system.nodes[sender].numbersPerFlow;
        std::vector<qint64> flowSerial(system.flows.size(), 0);
        qint64 serial = 0;
        for (const Sending& sending : sendingsOf(system, sender, random)) {
            const quint16 first = perFlow ? system.flows[sending.flow].firstNumber : system.firstNumber[sender];
            const qint64 count = perFlow ? flowSerial[sending.flow]++ : serial;
            const quint16 number = static_cast<quint16>(first + count * step);
            packets.push_back({sender, serial++, number, sending.t, system.flows[sending.flow].sendingTask});
            send(system, system.flows[sending.flow], sending.t, static_cast<qint32>(packets.size() - 1), random);
        }
    }
    for (int node = 0; node < static_cast<int>(system.nodes.size()); ++node) {
        addSwitches(system, node, random);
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
        const qint64 count = static_cast<qint64>((flow.sending.to - flow.sending.from) * flow.rate);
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
    if (!at.logsPackets(t))
        return;
    const SentPacket& sent = packets[packet];
    PlannedEvent event;
    event.type = type;
    event.param1 = static_cast<qint32>((static_cast<quint32>(system.nodes[sent.sender].id) << at.idWidth)
                                       | static_cast<quint32>(sent.task));
    event.param2 = static_cast<qint32>((static_cast<quint32>(hop) << 16) | sent.number);
    event.packet = packet;
    event.ns = at.clockNs(t);
    event.at = t;
    nodeEvents[node].push_back(event);
    if (at.notifications) {
        event.type = -type;
        event.at = t + random.between(1e-6, std::max(1e-6, system.notificationDelay));
        event.ns = at.clockNs(event.at);
        nodeEvents[node].push_back(event);
    }
}

// A switch at the trace's start (or after the packet events it opens with) and end, and
// at random moments between outside its idle stretches; none in a trace of packet events
// only.
void PacketTraffic::addSwitches(const PacketSystem& system, int node, DrawRandom& random)
{
    const SystemNode& at = system.nodes[node];
    if (!at.switchesTasks)
        return;
    PlannedEvent event;
    event.type = taskSwitch;
    event.param1 = 1;
    for (double t = firstSwitch(at, nodeEvents[node]); t < at.trace.to;
         t += std::min(random.exponential(1.0 / system.switchRate), at.longestQuiet)) {
        t = at.pastIdle(t);
        if (t >= at.trace.to)
            break;
        event.ns = at.clockNs(t);
        event.at = t;
        event.param2 = random.integer(0, taskCount - 1);
        nodeEvents[node].push_back(event);
    }
    event.ns = at.clockNs(at.trace.to);
    event.at = at.trace.to;
    event.param2 = 0;
    nodeEvents[node].push_back(event);
}

// The trace's start, or the moment between the packet events it opens with and the next.
double PacketTraffic::firstSwitch(const SystemNode& node, const std::vector<PlannedEvent>& packetEvents) const
{
    const size_t leading = static_cast<size_t>(node.leadingPacketEvents);
    if (leading == 0 || packetEvents.empty())
        return node.trace.from;
    std::vector<double> times;
    times.reserve(packetEvents.size());
    for (const PlannedEvent& event : packetEvents)
        times.push_back(event.at);
    const size_t kept = std::min(leading + 1, times.size());
    std::partial_sort(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(kept), times.end());
    const double between = kept > leading ? (times[leading - 1] + times[leading]) / 2 : times[kept - 1] + 1e-6;
    return std::min(between, node.trace.from + node.longestOpening);
}
