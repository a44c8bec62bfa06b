#include "packettruth/PacketSystem.h"

#include "packettruth/DrawRandom.h"

#include <QStringList>

#include <algorithm>
#include <deque>
#include <numeric>

bool SystemNode::hears(double t) const
{
    return std::none_of(deaf.begin(), deaf.end(), [t](const TimeSpan& span) { return span.contains(t); });
}

namespace {

const double flowStart = 2.0; // true s at which the flows of a drawn member begin
const int roundLength = 65536; // packet numbers of a sender in one round
const char* const topologyNames[] = {"chain", "star", "ring", "mesh"};

using Links = std::vector<std::vector<int>>;

void link(Links& links, int a, int b)
{
    if (a == b || std::find(links[a].begin(), links[a].end(), b) != links[a].end())
        return;
    links[a].push_back(b);
    links[b].push_back(a);
}

// Chain 0-1-2-..., star around node 0, ring, or a random connected mesh with a few
// links beyond a spanning tree.
Links linksOf(int topology, int n, DrawRandom& random)
{
    Links links(n);
    for (int i = 1; i < n; ++i) {
        switch (topology) {
        case 0:
        case 2:
            link(links, i - 1, i);
            break;
        case 1:
            link(links, 0, i);
            break;
        default:
            link(links, random.integer(0, i - 1), i);
        }
    }
    if (topology == 2 && n > 2)
        link(links, n - 1, 0);
    if (topology == 3) {
        for (int extra = random.integer(0, n); extra > 0; --extra)
            link(links, random.integer(0, n - 1), random.integer(0, n - 1));
    }
    return links;
}

// A shortest route between two nodes, ties broken at random.
std::vector<int> routeOf(const Links& links, int from, int to, DrawRandom& random)
{
    std::vector<int> previous(links.size(), -1);
    std::vector<bool> seen(links.size(), false);
    std::deque<int> queue{from};
    seen[from] = true;
    while (!queue.empty() && !seen[to]) {
        const int node = queue.front();
        queue.pop_front();
        std::vector<int> next = links[node];
        for (size_t i = next.size(); i > 1; --i)
            std::swap(next[i - 1], next[random.integer(0, static_cast<int>(i) - 1)]);
        for (int neighbour : next) {
            if (!seen[neighbour]) {
                seen[neighbour] = true;
                previous[neighbour] = node;
                queue.push_back(neighbour);
            }
        }
    }
    std::vector<int> route;
    for (int node = to; node != -1; node = previous[node])
        route.push_back(node);
    std::reverse(route.begin(), route.end());
    return route;
}

std::vector<int> shuffled(std::vector<int> items, DrawRandom& random)
{
    for (size_t i = items.size(); i > 1; --i)
        std::swap(items[i - 1], items[random.integer(0, static_cast<int>(i) - 1)]);
    return items;
}

std::vector<int> allNodes(int n)
{
    std::vector<int> nodes(n);
    std::iota(nodes.begin(), nodes.end(), 0);
    return nodes;
}

SystemNode drawNode(int id, bool notifications, DrawRandom& random)
{
    static const quint32 lowRates[] = {1000000000u, 100000000u, 1000000u, 32768u};
    SystemNode node;
    node.id = id;
    node.idWidth = random.chance(0.3) ? 16 : 8;
    node.notifications = notifications;
    node.clockBase = random.between(0.0, 300.0);
    node.drift = random.between(-300e-6, 300e-6);
    node.lowCounterHz = lowRates[random.integer(0, 3)];
    return node;
}

// Sending rate of every flow of a node, packets per second.
double sendingRate(const PacketSystem& system, int node)
{
    double rate = 0.0;
    for (const PacketFlow& flow : system.flows)
        rate += flow.route.front() == node ? flow.rate : 0.0;
    return rate;
}

// A flow between two nodes at most two hops apart, to send a round's worth of packets
// without a trace of millions of events.
PacketFlow nearFlow(const Links& links, int n, DrawRandom& random)
{
    const int sender = random.integer(0, n - 1);
    int receiver = links[sender][random.integer(0, static_cast<int>(links[sender].size()) - 1)];
    if (random.chance(0.4)) {
        const int further = links[receiver][random.integer(0, static_cast<int>(links[receiver].size()) - 1)];
        receiver = further != sender ? further : receiver;
    }
    PacketFlow flow;
    flow.route = routeOf(links, sender, receiver, random);
    flow.rate = random.between(2000.0, 5000.0);
    return flow;
}

void drawViews(PacketSystem& system, DrawRandom& random)
{
    const int n = static_cast<int>(system.nodes.size());
    system.views.push_back(shuffled(allNodes(n), random));
    for (int k = random.integer(1, 3); k > 0; --k) {
        std::vector<int> subset = shuffled(allNodes(n), random);
        subset.resize(random.integer(2, n));
        system.views.push_back(subset);
    }
}

QString describe(const PacketSystem& system)
{
    QStringList flows;
    for (const PacketFlow& flow : system.flows) {
        QStringList route;
        for (int node : flow.route)
            route << QString::number(system.nodes[node].id);
        flows << QString("%1@%2/s").arg(route.join('>')).arg(flow.rate, 0, 'f', 0);
    }
    QStringList nodes;
    for (const SystemNode& node : system.nodes) {
        QString text = QString("%1 %2 traced %3-%4 s").arg(node.id).arg(node.notifications ? "notified" : "plain")
                           .arg(node.trace.from, 0, 'f', 2).arg(node.trace.to, 0, 'f', 2);
        for (const TimeSpan& deaf : node.deaf)
            text += QString(" deaf %1-%2 s").arg(deaf.from, 0, 'f', 2).arg(deaf.to, 0, 'f', 2);
        nodes << text;
    }
    return QString("%1 nodes, loss %2, flows %3; nodes %4")
        .arg(system.nodes.size())
        .arg(system.lossRate, 0, 'f', 4)
        .arg(flows.join(' '), nodes.join(", "));
}

} // namespace

namespace {

// A node index on a near flow's way, and the longest that a round of the flow's sender
// takes: the node is deaf for longer.
struct DeafHearer {
    int node;
    double round;
};

void drawNodes(PacketSystem& system, int n, DrawRandom& random)
{
    const std::vector<int> ids = shuffled(allNodes(999), random);
    const int notificationMode = random.integer(0, 2); // none, all, each trace at random
    for (int i = 0; i < n; ++i) {
        const bool notified = notificationMode == 2 ? random.chance(0.5) : notificationMode == 1;
        system.nodes.push_back(drawNode(ids[i] + 1, notified, random));
    }
}

// Flows between any two nodes, slow in a long member.
void drawLightFlows(PacketSystem& system, const Links& links, bool longMember, DrawRandom& random)
{
    const int n = static_cast<int>(system.nodes.size());
    for (int k = random.integer(1, std::min(2 * n, 8)); k > 0; --k) {
        const int sender = random.integer(0, n - 1);
        const int receiver = (sender + random.integer(1, n - 1)) % n;
        PacketFlow flow;
        flow.route = routeOf(links, sender, receiver, random);
        flow.rate = std::exp(random.between(std::log(5.0), std::log(longMember ? 300.0 : 3000.0)));
        system.flows.push_back(flow);
    }
}

// One or two near flows, each with a node on its way that will be deaf for longer than a
// round of its sender.
std::vector<DeafHearer> drawNearFlows(PacketSystem& system, const Links& links, DrawRandom& random)
{
    std::vector<DeafHearer> hearers;
    for (int k = random.integer(1, 2); k > 0; --k) {
        const PacketFlow flow = nearFlow(links, static_cast<int>(system.nodes.size()), random);
        hearers.push_back({flow.route[random.integer(1, static_cast<int>(flow.route.size()) - 1)], roundLength / flow.rate});
        system.flows.push_back(flow);
    }
    return hearers;
}

// How long the flows send: 1 to 10 s, or long enough for the deaf stretches and heard
// time on both sides of them.
double drawDuration(const std::vector<DeafHearer>& hearers, DrawRandom& random)
{
    double duration = random.between(1.0, 10.0);
    for (const DeafHearer& hearer : hearers)
        duration = std::max(duration, hearer.round * 1.6 + random.between(2.0, 6.0));
    return duration;
}

// The long deaf stretches of the hearers, short ones of other nodes, and the traces'
// spans: most start within 2 s and end within a second of the last packet, some start
// late or end early.
void drawDeafnessAndTraces(PacketSystem& system, const std::vector<DeafHearer>& hearers, double duration,
                           DrawRandom& random)
{
    for (const DeafHearer& hearer : hearers) {
        const double length = hearer.round * random.between(1.05, 1.5);
        const double from = random.between(flowStart + 0.5, flowStart + duration - length - 0.5);
        system.nodes[hearer.node].deaf.push_back({from, from + length});
    }
    for (SystemNode& node : system.nodes) {
        for (int k = random.chance(0.3) ? random.integer(1, 2) : 0; k > 0; --k) {
            const double from = random.between(flowStart, flowStart + duration);
            node.deaf.push_back({from, from + random.between(0.05, 1.0)});
        }
        const double latest = flowStart + duration + 1.0;
        node.trace.from = random.chance(0.3) ? random.between(0.0, latest * 0.4) : random.between(0.0, 1.9);
        node.trace.to = random.chance(0.2) ? random.between(latest * 0.6, latest) : latest - random.between(0.0, 0.95);
    }
}

// Every flow sends throughout, but some light ones only for a while; the near flows
// always throughout, so that their hearers miss more than a round.
void drawSending(PacketSystem& system, size_t lightFlows, double duration, DrawRandom& random)
{
    for (size_t i = 0; i < system.flows.size(); ++i) {
        PacketFlow& flow = system.flows[i];
        flow.sending = {flowStart, flowStart + duration};
        if (i < lightFlows && random.chance(0.3)) {
            const double from = random.between(flowStart, flowStart + duration * 0.8);
            flow.sending = {from, random.between(from + duration * 0.1, flowStart + duration)};
        }
    }
}

// Half the senders start close enough to the end of a round to wrap within half of what
// they send.
void drawFirstNumbers(PacketSystem& system, double duration, DrawRandom& random)
{
    for (int i = 0; i < static_cast<int>(system.nodes.size()); ++i) {
        const double sent = sendingRate(system, i) * duration;
        system.firstNumber.push_back(static_cast<quint16>(
            random.chance(0.5) ? roundLength - random.integer(0, static_cast<int>(std::min(sent, 60000.0) / 2))
                               : random.integer(0, roundLength - 1)));
    }
}

void drawLinksAndTasks(PacketSystem& system, DrawRandom& random)
{
    system.lossRate = random.chance(0.4) ? 0.0 : random.between(0.0, 0.02);
    system.latencyMin = random.between(20e-6, 500e-6);
    system.latencyMax = system.latencyMin + random.between(0.0, 1.5e-3);
    system.notificationDelay = random.between(5e-6, 200e-6);
    system.switchRate = random.between(20.0, 400.0);
}

} // namespace

PacketSystem PacketSystem::draw(quint64 seed)
{
    DrawRandom random(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull);
    PacketSystem system;
    const int n = random.integer(2, 12);
    const int topology = random.integer(0, 3);
    system.family = topologyNames[topology];
    const Links links = linksOf(topology, n, random);
    drawNodes(system, n, random);
    const bool longMember = random.chance(0.5);
    drawLightFlows(system, links, longMember, random);
    const size_t lightFlows = system.flows.size();
    const std::vector<DeafHearer> hearers = longMember ? drawNearFlows(system, links, random) : std::vector<DeafHearer>();
    const double duration = drawDuration(hearers, random);
    drawDeafnessAndTraces(system, hearers, duration, random);
    drawSending(system, lightFlows, duration, random);
    drawFirstNumbers(system, duration, random);
    drawLinksAndTasks(system, random);
    drawViews(system, random);
    system.trafficSeed = random.next();
    system.description = describe(system);
    return system;
}

namespace {

// Nodes 1 to n with a fixed random clock each, tracing from 0 to `end`.
PacketSystem fixedSet(const QString& family, int n, double end, quint64 seed)
{
    DrawRandom random(seed);
    PacketSystem system;
    system.family = family;
    for (int i = 0; i < n; ++i) {
        SystemNode node = drawNode(i + 1, false, random);
        node.drift = random.between(-50e-6, 50e-6);
        node.trace = {random.between(0.0, 3.0), end};
        system.nodes.push_back(node);
        system.firstNumber.push_back(static_cast<quint16>(random.integer(0, roundLength - 1)));
    }
    system.lossRate = 0.001;
    system.trafficSeed = random.next();
    return system;
}

// The set as told, or with every trace's notifications given or taken.
PacketSystem notify(PacketSystem system, PacketSystem::Notified notified)
{
    if (notified != PacketSystem::Notified::AsTold) {
        const bool all = notified == PacketSystem::Notified::All;
        for (SystemNode& node : system.nodes)
            node.notifications = all;
        system.family += all ? ", all notified" : ", none notified";
    }
    system.description = describe(system);
    return system;
}

PacketFlow steadyFlow(std::vector<int> route, double rate, TimeSpan sending)
{
    PacketFlow flow;
    flow.route = std::move(route);
    flow.rate = rate;
    flow.sending = sending;
    return flow;
}

} // namespace

PacketSystem PacketSystem::deafRing(Notified notified)
{
    PacketSystem system = fixedSet("deaf ring", 4, 31.0, 77001);
    DrawRandom random(77002);
    const double rate = 2659.0;
    for (int i = 0; i < 4; ++i) {
        system.flows.push_back(steadyFlow({i, (i + 1) % 4}, rate, {flowStart, flowStart + 28.0}));
        const double length = roundLength / rate * random.between(1.02, 1.06);
        const double from = random.between(flowStart, flowStart + 28.0 - length);
        system.nodes[i].deaf.push_back({from, from + length});
    }
    system.views = {{0, 1}, {2, 1}};
    return notify(system, notified);
}

PacketSystem PacketSystem::bothWays(Notified notified)
{
    PacketSystem system = fixedSet("both ways", 2, 39.0, 77003);
    system.nodes[0].notifications = true;
    system.flows.push_back(steadyFlow({0, 1}, 4000.0, {flowStart, flowStart + 36.0}));
    system.flows.push_back(steadyFlow({1, 0}, 4000.0, {flowStart, flowStart + 36.0}));
    system.views = {{0, 1}};
    return notify(system, notified);
}

PacketSystem PacketSystem::deafReceiver(Notified notified)
{
    PacketSystem system = fixedSet("deaf receiver", 2, 63.0, 77004);
    system.nodes[0].notifications = true;
    system.flows.push_back(steadyFlow({0, 1}, 4000.0, {flowStart, flowStart + 60.0}));
    system.nodes[1].deaf = {{0.0, flowStart + 10.0}, {flowStart + 12.0, flowStart + 30.0}, {flowStart + 32.0, 63.0}};
    system.views = {{0, 1}, {1, 0}};
    return notify(system, notified);
}

std::vector<PacketSystem> PacketSystem::fixedSets()
{
    return {deafRing(Notified::AsTold), deafRing(Notified::All),
            bothWays(Notified::AsTold), bothWays(Notified::All), bothWays(Notified::None),
            deafReceiver(Notified::AsTold), deafReceiver(Notified::All), deafReceiver(Notified::None)};
}

QString PacketSystem::notificationForm() const
{
    const auto notified = std::count_if(nodes.begin(), nodes.end(), [](const SystemNode& node) { return node.notifications; });
    return notified == 0 ? "without" : notified == static_cast<long>(nodes.size()) ? "with" : "mixed";
}

qint64 PacketSystem::packetCount() const
{
    double count = 0.0;
    for (const PacketFlow& flow : flows)
        count += flow.rate * (flow.sending.to - flow.sending.from);
    return static_cast<qint64>(count);
}
