/*
 * Builds simulated packet systems, drawn from a seed or put together from set values, for judging
 * where views place nodes. A drawn member grows step by step in one PacketSystem: nodes, flows,
 * deafness, traces, first numbers and links, with later steps reading what earlier ones left
 * there. Flows, views and hearers name a node by its index in system.nodes, not by its id. The
 * steps share one random source, so adding, dropping or moving a draw changes what later steps get
 * for the same seed.
 */
#include "packettruth/PlacementFamily.h"

#include "packettruth/DrawRandom.h"
#include "packettruth/PlacementDraw.h"
#include "packettruth/SystemLayout.h"

#include <algorithm>
#include <cmath>

// Helpers of the draw, named apart from those of the other draws of the library.
namespace Placement {

// One unit draw picks the kind: 0.30 gives two counters, 0.70 one counter and 0.90 a free-running
// one. The upper bound of integer() can be drawn too, so each bound must stay the last index of
// its rate table.
CounterForm anyForm(DrawRandom& random)
{
    const double which = random.unit();
    if (which < 0.55) {
        const quint32 rates[] = {16384, 32768, 1000000, 100000000, 1000000000, 2000000000};
        return CounterForm::twoCounters(rates[random.integer(0, 5)], 1);
    }
    if (which < 0.8) {
        const quint32 rates[] = {16384, 32768, 1000000, 1000000000};
        return CounterForm::oneCounter(rates[random.integer(0, 3)]);
    }
    const quint32 rates[] = {32768, 1000000, 100000000, 1000000000, 2000000000};
    const quint32 rate = rates[random.integer(0, 4)];
    return CounterForm::freeRunning(rate, random.chance(0.5) ? 0u : static_cast<quint32>(random.integer(1, 1000)));
}

CounterForm slowForm(DrawRandom& random)
{
    const quint32 rate = random.chance(0.5) ? 16384 : 32768;
    return random.chance(0.6) ? CounterForm::twoCounters(rate, 1) : CounterForm::oneCounter(rate);
}

// A 1 or 2 GHz counter under a high counter of seconds or free-running, or one counter of 1 GHz.
CounterForm fastForm(DrawRandom& random)
{
    const quint32 rate = random.chance(0.5) ? 1000000000 : 2000000000;
    const double which = random.unit();
    if (which < 0.6)
        return CounterForm::twoCounters(rate, 1);
    // A single counter stays at 1 GHz, the highest rate anyForm gives that kind, even when 2 GHz
    // was drawn above.
    return which < 0.8 ? CounterForm::freeRunning(rate, 0) : CounterForm::oneCounter(1000000000);
}

void drawNodes(PacketSystem& system, int n, DrawRandom& random)
{
    const std::vector<int> ids = random.order(999);
    const int notificationMode = random.integer(0, 2); // none, all, each trace at random
    for (int i = 0; i < n; ++i) {
        SystemNode node;
        node.id = ids[i] + 1;
        node.idWidth = random.chance(0.3) ? 16 : 8;
        node.notifications = notificationMode == 2 ? random.chance(0.5) : notificationMode == 1;
        node.counters = anyForm(random);
        node.clockBase = random.logBetween(1.0, 36000.0);
        node.drift = random.chance(0.8) ? random.between(-20e-6, 20e-6) : random.between(-200e-6, 200e-6);
        // Shifts of 4 to 10 give steps of 16 to 1,024. The 65,536 numbers come round after 64
        // packets at a step of 1,024.
        node.numberStep = random.chance(0.4) ? 1 : static_cast<quint16>(1 << random.integer(4, 10));
        node.longestQuiet = longestQuiet;
        system.nodes.push_back(node);
    }
    // Replaces the counters of two different nodes and leaves their clocks and steps alone. As
    // pair[1] is read, n must be 2 or more.
    if (random.chance(0.75)) {
        const std::vector<int> pair = random.order(n);
        system.nodes[pair[0]].counters = slowForm(random);
        system.nodes[pair[1]].counters = fastForm(random);
    }
}

// Most nodes send to a neighbour, and a few flows join any two nodes.
void drawFlows(PacketSystem& system, const SystemLayout& layout, DrawRandom& random)
{
    const int n = static_cast<int>(system.nodes.size());
    for (int node = 0; node < n; ++node) {
        if (!random.chance(0.6))
            continue;
        const std::vector<int>& near = layout.neighbours(node);
        const int to = near[random.integer(0, static_cast<int>(near.size()) - 1)];
        system.flows.push_back(PacketFlow::steady({node, to}, random.logBetween(20.0, 500.0), {}));
    }
    // At least one flow is added here, so there is traffic even when the loop above passed over
    // every node.
    for (int k = random.integer(1, std::min(n, 4)); k > 0; --k)
        system.flows.push_back(PacketFlow::steady(layout.anyRoute(random), random.logBetween(5.0, 1500.0), {}));
}

// Packets per second that leave an event on a node's trace.
double eventRate(const PacketSystem& system, int node)
{
    double rate = 0.0;
    for (const PacketFlow& flow : system.flows)
        rate += std::count(flow.route.begin(), flow.route.end(), node) > 0 ? flow.rate : 0.0;
    // A notification counts as an event of its own: 80 packets/s make 160 events/s with
    // notifications, enough for the 150 that drawTraces asks for, but only 80 without.
    return rate * (system.nodes[node].notifications ? 2 : 1);
}

// A node on the way of a busy flow between near nodes (a router or the receiver), and
// how long its sender takes for a round of numbers: the node will be deaf for longer.
struct DeafHearer {
    int node = 0;
    int sender = 0;
    double round = 0.0;
};

// One or two busy near flows, each with a hearer; their senders move their numbers on
// far enough a packet for a round to take 0.15 to 1.2 s.
std::vector<DeafHearer> drawDeafFlows(PacketSystem& system, const SystemLayout& layout, DrawRandom& random)
{
    std::vector<DeafHearer> hearers;
    for (int k = random.integer(1, 2); k > 0; --k) {
        const std::vector<int> route = layout.nearRoute(random);
        system.flows.push_back(PacketFlow::steady(route, random.between(500.0, 3000.0), {}));
        DeafHearer hearer;
        hearer.node = route[random.integer(1, static_cast<int>(route.size()) - 1)];
        hearer.sender = route.front();
        hearers.push_back(hearer);
    }
    for (DeafHearer& hearer : hearers) {
        SystemNode& sender = system.nodes[hearer.sender];
        const double rate = system.sendingRate(hearer.sender);
        // The step that would bring the numbers round in the drawn time. At 1,000 packets/s and
        // 0.5 s it is about 131, which the doubling takes up to 256; a round is then 256 packets,
        // or 0.256 s.
        const double wanted = 65536.0 / (rate * random.between(0.15, 1.2));
        int step = 1;
        while (step < wanted && step < 4096)
            step *= 2;
        // A larger step from drawNodes, or from another hearer of the same sender, is kept.
        sender.numberStep = static_cast<quint16>(std::max<int>(sender.numberStep, step));
    }
    // Rounds are worked out in a loop of their own because two hearers may share a sender, and the
    // later one can still raise its step.
    for (DeafHearer& hearer : hearers)
        hearer.round = static_cast<double>(system.nodes[hearer.sender].roundPackets()) / system.sendingRate(hearer.sender);
    return hearers;
}

// Needs the hearers' rounds filled in. Hearers go through the short kind of deafness as well, and
// a node that is the hearer of both busy flows goes through the long kind twice.
void drawDeafness(PacketSystem& system, const std::vector<DeafHearer>& hearers, double duration, DrawRandom& random)
{
    for (const DeafHearer& hearer : hearers)
        system.nodes[hearer.node].drawLongDeafness(random, hearer.round, flowStart, flowStart + duration, 0.3);
    for (SystemNode& node : system.nodes)
        node.drawShortDeafness(random, flowStart, flowStart + duration, 0.5);
}

// Most traces start before the flows and end within a second of the last packet, some
// start late or end early; in an opening member, the busy nodes' traces start while
// packets flow and hold 13 to 37 packet events before their first task switch.
void drawTraces(PacketSystem& system, double duration, bool opening, DrawRandom& random)
{
    const double latest = flowStart + duration + 1.0;
    for (int i = 0; i < static_cast<int>(system.nodes.size()); ++i) {
        SystemNode& node = system.nodes[i];
        // The chance is drawn before the rate is looked at, so a quiet node uses up the same draw
        // as a busy one. Swapping the two would shift the draws that follow.
        const bool opens = opening && random.chance(0.8) && eventRate(system, i) >= 150.0;
        if (opens) {
            node.leadingPacketEvents = random.integer(13, 37);
            node.trace.from = flowStart + random.between(0.02, 0.5);
        } else {
            node.trace.from = random.chance(0.3) ? random.between(0.0, latest * 0.4) : random.between(0.0, 1.9);
        }
        node.trace.to = random.chance(0.2) ? random.between(latest * 0.6, latest) : latest - random.between(0.0, 0.95);
        // Keeps a trace at least 0.6 s long. For a duration of 1.5 s, latest is 4.5, so an early
        // end can fall at 2.7 while an opening trace starts at 2.5; the end then moves to 3.1.
        node.trace.to = std::max(node.trace.to, node.trace.from + 0.6);
    }
}


// Appends one number per node in node order, so it must run once, after the nodes are made.
// Numbers near the end are 62,536 to 65,535; at least 1 is taken off because 65,536 would become 0
// in 16 bits.
void drawFirstNumbers(PacketSystem& system, DrawRandom& random)
{
    for (size_t i = 0; i < system.nodes.size(); ++i)
        system.firstNumber.push_back(static_cast<quint16>(random.chance(0.5) ? 65536 - random.integer(1, 3000)
                                                                             : random.integer(0, 65535)));
}

void drawLinksAndTasks(PacketSystem& system, DrawRandom& random)
{
    system.lossRate = random.chance(0.5) ? 0.0 : random.between(0.0, 0.01);
    system.latencyMin = random.between(10e-6, 100e-6);
    system.latencyMax = system.latencyMin + random.between(0.0, 400e-6);
    system.notificationDelay = random.between(5e-6, 100e-6);
    system.switchRate = random.between(20.0, 400.0);
}

// Before a trace's first task switch no record has a time of its own to tell a wrap by.
void keepOpeningWhole(SystemNode& node)
{
    // A high counter of seconds tells a wrap by itself. The trace start and leading events must be
    // set by now, so the traces are drawn before this runs.
    if (node.leadingPacketEvents == 0 || node.counters.kind() == CounterForm::TwoCounters)
        return;
    const quint64 roll = node.counters.rollTicks();
    const quint64 ticks = node.ticksAt(node.clockNs(node.trace.from));
    // Compares the seconds left before the counter starts again with the opening. With a roll of
    // 1,000,000 ticks at 1 MHz and a start at tick 5,800,000, 0.2 s are left; for a longest
    // opening of 0.5 s that is under 0.55, so the clock goes back 0.6 s and 0.8 s are left.
    if (static_cast<double>(roll - ticks % roll) / static_cast<double>(node.counters.tickHz()) < node.longestOpening + 0.05)
        node.clockBase -= node.longestOpening + 0.1;
}

// Takes the largest unit that divides evenly: 2000000000 gives 2 GHz, 1000000 gives 1000 kHz and
// 32768 stays in Hz. The text becomes part of family names, which fixedSet compares.
QString frequency(quint32 hz)
{
    return hz % 1000000000 == 0 ? QString("%1 GHz").arg(hz / 1000000000)
        : hz % 1000 == 0       ? QString("%1 kHz").arg(hz / 1000)
                               : QString("%1 Hz").arg(hz);
}

// Fields not set here, such as numberStep and leadingPacketEvents, keep SystemNode's defaults
// until the caller changes them.
SystemNode fixedNode(int id, const CounterForm& counters, double clockBase, double drift, TimeSpan trace)
{
    SystemNode node;
    node.id = id;
    node.notifications = false;
    node.counters = counters;
    node.clockBase = clockBase;
    node.drift = drift;
    node.longestQuiet = longestQuiet;
    node.trace = trace;
    return node;
}

} // namespace Placement

// The order of steps matters: flows need the nodes, the duration must outlast the hearers' rounds,
// and deafness, traces and sending are then laid out from that duration.
PacketSystem PlacementFamily::draw(quint64 seed)
{
    DrawRandom random(seed * 0xD1B54A32D192ED03ull + 0x8CB92BA72F3D8DD7ull);
    PacketSystem system;
    const int n = random.integer(2, 12);
    const auto topology = static_cast<SystemLayout::Topology>(random.integer(0, SystemLayout::topologyCount - 1));
    system.family = SystemLayout::name(topology);
    const SystemLayout layout(topology, n, random);
    Placement::drawNodes(system, n, random);
    Placement::drawFlows(system, layout, random);
    const size_t steadyFlows = system.flows.size();
    const std::vector<Placement::DeafHearer> hearers = random.chance(0.6) ? Placement::drawDeafFlows(system, layout, random) : std::vector<Placement::DeafHearer>();
    double duration = random.between(1.5, 6.0);
    for (const Placement::DeafHearer& hearer : hearers)
        duration = std::max(duration, hearer.round * 1.6 + random.between(1.0, 3.0));
    Placement::drawDeafness(system, hearers, duration, random);
    Placement::drawTraces(system, duration, random.chance(0.5), random);
    system.drawSending(random, steadyFlows, Placement::flowStart, duration);
    Placement::drawFirstNumbers(system, random);
    Placement::drawLinksAndTasks(system, random);
    for (SystemNode& node : system.nodes)
        Placement::keepOpeningWhole(node);
    system.drawViews(random);
    system.trafficSeed = random.next();
    // The sending tasks have a source of their own, so this step takes no draws from random.
    DrawRandom tasks(seed * 0x94D049BB133111EBull + 0xBF58476D1CE4E5B9ull);
    system.drawSendingTasks(tasks);
    system.description = system.describe();
    return system;
}

// Index 0 is the fast node and index 1 the slow one, though the family name puts the slow one
// first.
PacketSystem PlacementFamily::slowBesideFast(quint32 slowHz, quint32 fastHz, PacketSystem::Notified notified)
{
    PacketSystem system;
    system.family = QString("%1 beside %2").arg(Placement::frequency(slowHz), Placement::frequency(fastHz));
    system.nodes = {Placement::fixedNode(1, CounterForm::twoCounters(fastHz, 1), 4711.25, 3e-6, {1.2, 9.0}),
                    Placement::fixedNode(2, CounterForm::twoCounters(slowHz, 1), 912.5, -7e-6, {1.6, 8.8})};
    system.flows = {PacketFlow::steady({0, 1}, 3000.0, {Placement::flowStart, Placement::flowStart + 6.0}),
                    PacketFlow::steady({1, 0}, 233.0, {Placement::flowStart, Placement::flowStart + 6.0})};
    system.firstNumber = {40000, 1234};
    // A tick at 32,768 Hz lasts about 30.5 microseconds, so the quickest hop is shorter than one
    // tick of such a counter.
    system.latencyMin = 30e-6;
    system.latencyMax = 400e-6;
    system.switchRate = 150.0;
    system.views = {{0, 1}, {1, 0}};
    system.trafficSeed = 88101;
    return system.notified(notified);
}

PacketSystem PlacementFamily::openingChain(bool opensWithPackets)
{
    PacketSystem system;
    system.family = opensWithPackets ? "opening chain" : "opening chain, task switch first";
    const CounterForm gigahertz = CounterForm::twoCounters(1000000000, 1);
    const double end = Placement::flowStart + 1.15;
    system.nodes = {Placement::fixedNode(1, gigahertz, 120.5, 4e-6, {Placement::flowStart + 0.004, end}),
                    Placement::fixedNode(2, gigahertz, 3600.25, -6e-6, {Placement::flowStart + 0.006, end}),
                    Placement::fixedNode(3, gigahertz, 7300.75, 9e-6, {Placement::flowStart + 0.009, end})};
    const int leading[] = {13, 37, 25};
    for (int i = 0; i < 3; ++i)
        system.nodes[i].leadingPacketEvents = opensWithPackets ? leading[i] : 0;
    // A round is 65,536 / 256 = 256 packets, or 0.32 s at 800 packets/s. The receiver's 0.37 s of
    // deafness outlasts it, so numbers come round again while it is deaf.
    system.nodes[0].numberStep = 256;
    system.nodes[2].deaf = {{Placement::flowStart + 0.33, Placement::flowStart + 0.70}};
    system.flows = {PacketFlow::steady({0, 1, 2}, 800.0, {Placement::flowStart, Placement::flowStart + 1.05})};
    system.firstNumber = {7, 0, 0};
    system.latencyMin = 40e-6;
    system.latencyMax = 300e-6;
    system.switchRate = 200.0;
    system.views = {{0, 1, 2}, {0, 2}, {1, 2}, {2, 0, 1}};
    system.trafficSeed = 88102;
    system.description = system.describe();
    return system;
}

PacketSystem PlacementFamily::deafRouterRing()
{
    PacketSystem system;
    system.family = "deaf router ring";
    DrawRandom random(88103);
    for (int i = 0; i < 6; ++i) {
        // With six nodes the two rates alternate all the way round, so each hop joins a 1 GHz and
        // a 1 MHz counter.
        const CounterForm counters = i % 2 == 0 ? CounterForm::twoCounters(1000000000, 1) : CounterForm::twoCounters(1000000, 1);
        SystemNode node = Placement::fixedNode(i + 1, counters, random.logBetween(10.0, 20000.0), random.between(-15e-6, 15e-6),
                                    {Placement::flowStart - random.between(0.1, 1.0), Placement::flowStart + 4.5});
        node.notifications = true;
        // Makes a round 512 packets, or 0.64 s at 800 packets/s, which the 0.74 s of deafness
        // below outlasts.
        node.numberStep = 128;
        system.nodes.push_back(node);
        system.flows.push_back(PacketFlow::steady({i, (i + 1) % 6, (i + 2) % 6}, 800.0, {Placement::flowStart, Placement::flowStart + 4.0}));
        system.firstNumber.push_back(static_cast<quint16>(random.integer(0, 65535)));
    }
    system.nodes[2].deaf = {{Placement::flowStart + 1.5, Placement::flowStart + 2.24}};
    system.latencyMin = 30e-6;
    system.latencyMax = 250e-6;
    system.switchRate = 120.0;
    system.views = {{0, 1, 2, 3, 4, 5}, {1, 2, 3}, {2, 3}, {0, 2, 4}, {3, 2, 1}};
    system.trafficSeed = random.next();
    system.description = system.describe();
    return system;
}

std::vector<PacketSystem> PlacementFamily::fixedSets()
{
    using Notified = PacketSystem::Notified;
    return {slowBesideFast(32768, 2000000000, Notified::AsTold), slowBesideFast(32768, 2000000000, Notified::All),
            slowBesideFast(16384, 2000000000, Notified::AsTold), slowBesideFast(65536, 2000000000, Notified::AsTold),
            slowBesideFast(32768, 32768, Notified::AsTold),      openingChain(true),
            openingChain(false),                                 deafRouterRing()};
}

// Builds all the fixed sets and returns a copy of the first whose name matches exactly.
PacketSystem PlacementFamily::fixedSet(const QString& family)
{
    for (const PacketSystem& set : fixedSets()) {
        if (set.family == family)
            return set;
    }
    return PacketSystem();
}

// Reading the names off the built sets keeps them the same as those fixedSet compares.
QStringList PlacementFamily::fixedSetNames()
{
    QStringList names;
    for (const PacketSystem& set : fixedSets())
        names << set.family;
    return names;
}
