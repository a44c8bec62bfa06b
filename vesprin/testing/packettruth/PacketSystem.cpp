/*
 * Describes test systems of nodes, flows and views, either drawn from a seed or built as fixed
 * sets. Drawing goes step by step through one random source, so the order of the draws is part of
 * what a seed means: an added, removed or moved draw changes what follows it. Later steps also
 * read what earlier ones left, such as the flows for the first packet numbers and the deaf nodes
 * for the duration. True times are in seconds, and each node turns them into its own clock and
 * ticks. The description is made last, from the finished system.
 */
#include "packettruth/PacketSystem.h"

#include "packettruth/DrawRandom.h"
#include "packettruth/SystemLayout.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

// A node without deaf stretches hears at all times, as none_of is true for an empty list.
bool SystemNode::hears(double t) const
{
    return std::none_of(deaf.begin(), deaf.end(), [t](const TimeSpan& span) { return span.contains(t); });
}

// Silence affects only what is logged and deafness only what is heard; neither test looks at the
// other's stretches.
bool SystemNode::logsPackets(double t) const
{
    return records(t)
        && std::none_of(silent.begin(), silent.end(), [t](const TimeSpan& span) { return span.contains(t); });
}

// Returns the end of the first idle stretch that holds t, or t itself: with a stretch from 3 to 5,
// 4 becomes 5. The result is not tested against the other stretches.
double SystemNode::pastIdle(double t) const
{
    for (const TimeSpan& span : idle) {
        if (span.contains(t))
            return span.to;
    }
    return t;
}

// The stretch lasts 1.05 to 1.5 rounds, so the sender's numbers come round once while the node is
// deaf. The span must hold that length and a margin on both sides, or the bounds for the start
// would cross.
void SystemNode::drawLongDeafness(DrawRandom& random, double round, double from, double to, double margin)
{
    const double length = round * random.between(1.05, 1.5);
    const double start = random.between(from + margin, to - length - margin);
    deaf.push_back({start, start + length});
}

// About three nodes in ten get one or two stretches. Only the start is kept within the span, so a
// stretch may run past its end or overlap another.
void SystemNode::drawShortDeafness(DrawRandom& random, double from, double to, double longest)
{
    for (int k = random.chance(0.3) ? random.integer(1, 2) : 0; k > 0; --k) {
        const double start = random.between(from, to);
        deaf.push_back({start, start + random.between(0.05, longest)});
    }
}

// Rounds to the nearest ns. The clock must not read below zero, as the unsigned result would wrap
// to a huge number.
quint64 SystemNode::clockNs(double t) const
{
    return static_cast<quint64>(std::llround(clockAt(t) * 1e9));
}

// Splits off whole seconds to keep the products within 64 bits: 300 s in ns times 1 GHz would be
// 3e20, too large. For example, 2.5 s at 32768 Hz gives 65536 + 16384 = 81920. Parts of a tick are
// cut off.
quint64 SystemNode::ticksAt(quint64 clockNs) const
{
    const quint64 hz = counters.tickHz();
    return clockNs / 1000000000u * hz + clockNs % 1000000000u * hz / 1000000000u;
}

// How many packets pass before a number returns: 65536 for a step of 1 or 3, 32768 for a step of 2
// or 6. A step of 0 repeats its number at once and gives 1.
qint64 SystemNode::roundPackets() const
{
    return 65536 / std::gcd<qint64>(numberStep == 0 ? 65536 : numberStep, 65536);
}

PacketFlow PacketFlow::steady(std::vector<int> route, double rate, TimeSpan sending)
{
    PacketFlow flow;
    flow.route = std::move(route);
    flow.rate = rate;
    flow.sending = sending;
    return flow;
}

namespace {

const double flowStart = 2.0; // true s at which the flows of a drawn member begin
const int roundLength = 65536; // packet numbers of a sender in one round

SystemNode drawNode(int id, bool notifications, DrawRandom& random)
{
    static const quint32 lowRates[] = {1000000000u, 100000000u, 1000000u, 32768u};
    SystemNode node;
    node.id = id;
    node.idWidth = random.chance(0.3) ? 16 : 8;
    node.notifications = notifications;
    node.clockBase = random.between(0.0, 300.0);
    node.drift = random.between(-300e-6, 300e-6);
    node.counters = CounterForm::twoCounters(lowRates[random.integer(0, 3)], 1);
    return node;
}

// A node index on a near flow's way, and the longest that a round of the flow's sender
// takes: the node is deaf for longer.
struct DeafHearer {
    int node;
    double round;
};

void drawNodes(PacketSystem& system, int n, DrawRandom& random)
{
    // A shuffle of 0 to 998, raised by one below, gives ids from 1 to 999 that cannot repeat.
    const std::vector<int> ids = random.order(999);
    const int notificationMode = random.integer(0, 2); // none, all, each trace at random
    for (int i = 0; i < n; ++i) {
        const bool notified = notificationMode == 2 ? random.chance(0.5) : notificationMode == 1;
        system.nodes.push_back(drawNode(ids[i] + 1, notified, random));
    }
}

// Flows between any two nodes, slow in a long member.
void drawLightFlows(PacketSystem& system, const SystemLayout& layout, bool longMember, DrawRandom& random)
{
    const int n = static_cast<int>(system.nodes.size());
    // Two nodes get at most 4 flows, four or more nodes at most 8. The sending spans are filled in
    // later by drawSending.
    for (int k = random.integer(1, std::min(2 * n, 8)); k > 0; --k) {
        PacketFlow flow;
        flow.route = layout.anyRoute(random);
        // The logarithmic scale makes slow flows as frequent as fast ones; a uniform draw would
        // leave few below 100 packets a second.
        flow.rate = random.logBetween(5.0, longMember ? 300.0 : 3000.0);
        system.flows.push_back(flow);
    }
}

// One or two flows between nodes at most two hops apart, to send a round's worth of
// packets without a trace of millions of events, each with a node on its way that will
// be deaf for longer than a round of its sender.
std::vector<DeafHearer> drawNearFlows(PacketSystem& system, const SystemLayout& layout, DrawRandom& random)
{
    std::vector<DeafHearer> hearers;
    for (int k = random.integer(1, 2); k > 0; --k) {
        PacketFlow flow;
        flow.route = layout.nearRoute(random);
        flow.rate = random.between(2000.0, 5000.0);
        // Index 0 is the sender, which is left out, so the route needs at least two nodes. The
        // round is the longest possible because further flows of the same sender only use up its
        // numbers faster: 2000 packets a second give about 32.8 s, 5000 about 13.1 s.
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
    // The factor 1.6 exceeds the longest deaf stretch of 1.5 rounds, and the added 2 s or more
    // cover the two margins of 0.5 s. This keeps the bounds in drawLongDeafness in order.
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
    for (const DeafHearer& hearer : hearers)
        system.nodes[hearer.node].drawLongDeafness(random, hearer.round, flowStart, flowStart + duration, 0.5);
    for (SystemNode& node : system.nodes) {
        node.drawShortDeafness(random, flowStart, flowStart + duration, 1.0);
        // With a duration of 10 s the flows end at 12 s and this is 13 s. Late traces then start
        // before 5.2 s and the others before 1.9 s, ahead of the first packet. Early ends fall
        // between 7.8 and 13 s, the others after 12.05 s.
        const double latest = flowStart + duration + 1.0;
        node.trace.from = random.chance(0.3) ? random.between(0.0, latest * 0.4) : random.between(0.0, 1.9);
        node.trace.to = random.chance(0.2) ? random.between(latest * 0.6, latest) : latest - random.between(0.0, 0.95);
    }
}


// Half the senders start close enough to the end of a round to wrap within half of what
// they send.
void drawFirstNumbers(PacketSystem& system, double duration, DrawRandom& random)
{
    for (int i = 0; i < static_cast<int>(system.nodes.size()); ++i) {
        // Needs all flows in place. Pauses are not taken off, so this is the most the sender can
        // send.
        const double sent = system.sendingRate(i) * duration;
        // With 10000 packets to send, a sender in the first half starts at 60536 or later and
        // wraps within 5000 packets. A draw of 0 gives 65536, which the cast turns into 0, the
        // start of a new round. The cap keeps the start within 30000 of the end.
        system.firstNumber.push_back(static_cast<quint16>(
            random.chance(0.5) ? roundLength - random.integer(0, static_cast<int>(std::min(sent, 60000.0) / 2))
                               : random.integer(0, roundLength - 1)));
    }
}

void drawLinksAndTasks(PacketSystem& system, DrawRandom& random)
{
    system.lossRate = random.chance(0.4) ? 0.0 : random.between(0.0, 0.02);
    system.latencyMin = random.between(20e-6, 500e-6);
    // Built on the minimum so that it can never lie below it; the two reach 2 ms at most.
    system.latencyMax = system.latencyMin + random.between(0.0, 1.5e-3);
    system.notificationDelay = random.between(5e-6, 200e-6);
    system.switchRate = random.between(20.0, 400.0);
}

} // namespace

// The same seed gives the same system on each call. The steps share one source, except for the
// sending tasks at the end.
PacketSystem PacketSystem::draw(quint64 seed)
{
    DrawRandom random(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull);
    PacketSystem system;
    const int n = random.integer(2, 12);
    const auto topology = static_cast<SystemLayout::Topology>(random.integer(0, SystemLayout::topologyCount - 1));
    system.family = SystemLayout::name(topology);
    const SystemLayout layout(topology, n, random);
    drawNodes(system, n, random);
    const bool longMember = random.chance(0.5);
    drawLightFlows(system, layout, longMember, random);
    // Taken before the near flows are appended, so that drawSending lets only the light flows
    // pause. A near flow has to send for the whole duration to fill a round while its hearer is
    // deaf.
    const size_t lightFlows = system.flows.size();
    const std::vector<DeafHearer> hearers = longMember ? drawNearFlows(system, layout, random) : std::vector<DeafHearer>();
    const double duration = drawDuration(hearers, random);
    drawDeafnessAndTraces(system, hearers, duration, random);
    system.drawSending(random, lightFlows, flowStart, duration);
    drawFirstNumbers(system, duration, random);
    drawLinksAndTasks(system, random);
    system.drawViews(random);
    system.trafficSeed = random.next();
    // A second source of its own: the draws for tasks cannot shift any other value of the system.
    DrawRandom tasks(seed * 0xBF58476D1CE4E5B9ull + 0x94D049BB133111EBull);
    system.drawSendingTasks(tasks);
    system.description = system.describe();
    return system;
}

namespace {

// Nodes 1 to n with a fixed random clock each, tracing from 0 to `end`.
PacketSystem fixedSet(const QString& family, int n, double end, quint64 seed)
{
    // The seed is fixed by the caller, so a set has the same clocks and first numbers each time it
    // is built.
    DrawRandom random(seed);
    PacketSystem system;
    system.family = family;
    for (int i = 0; i < n; ++i) {
        SystemNode node = drawNode(i + 1, false, random);
        // Replaces the wider drift that drawNode drew.
        node.drift = random.between(-50e-6, 50e-6);
        // The trace starts within the first 3 s, so it may miss the first packets of flows that
        // begin at 2 s.
        node.trace = {random.between(0.0, 3.0), end};
        system.nodes.push_back(node);
        system.firstNumber.push_back(static_cast<quint16>(random.integer(0, roundLength - 1)));
    }
    system.lossRate = 0.001;
    system.trafficSeed = random.next();
    return system;
}

} // namespace

// Each of four nodes sends to the next and is deaf for slightly more than one round: 65536 / 2659
// is about 24.6 s, and the stretches last 25.1 to 26.1 s. That leaves nearly 2 s of the 28 s of
// sending in which to place them.
PacketSystem PacketSystem::deafRing(Notified notified)
{
    PacketSystem system = fixedSet("deaf ring", 4, 31.0, 77001);
    DrawRandom random(77002);
    const double rate = 2659.0;
    for (int i = 0; i < 4; ++i) {
        system.flows.push_back(PacketFlow::steady({i, (i + 1) % 4}, rate, {flowStart, flowStart + 28.0}));
        const double length = roundLength / rate * random.between(1.02, 1.06);
        const double from = random.between(flowStart, flowStart + 28.0 - length);
        system.nodes[i].deaf.push_back({from, from + length});
    }
    system.views = {{0, 1}, {2, 1}};
    return system.notified(notified);
}

// At 4000 packets a second a round takes 16.384 s, so 36 s cover more than two rounds in each
// direction. As told, only the first node logs notifications.
PacketSystem PacketSystem::bothWays(Notified notified)
{
    PacketSystem system = fixedSet("both ways", 2, 39.0, 77003);
    system.nodes[0].notifications = true;
    system.flows.push_back(PacketFlow::steady({0, 1}, 4000.0, {flowStart, flowStart + 36.0}));
    system.flows.push_back(PacketFlow::steady({1, 0}, 4000.0, {flowStart, flowStart + 36.0}));
    system.views = {{0, 1}};
    return system.notified(notified);
}

PacketSystem PacketSystem::deafReceiver(Notified notified)
{
    PacketSystem system = fixedSet("deaf receiver", 2, 63.0, 77004);
    system.nodes[0].notifications = true;
    system.flows.push_back(PacketFlow::steady({0, 1}, 4000.0, {flowStart, flowStart + 60.0}));
    // The receiver hears only from 12 to 14 s and from 32 to 34 s. The windows start 20 s apart,
    // more than a round of 16.384 s, so numbers have come round between them.
    system.nodes[1].deaf = {{0.0, flowStart + 10.0}, {flowStart + 12.0, flowStart + 30.0}, {flowStart + 32.0, 63.0}};
    system.views = {{0, 1}, {1, 0}};
    return system.notified(notified);
}

// The ring has no set without notifications because its nodes have none as told; that set would
// repeat the first.
std::vector<PacketSystem> PacketSystem::fixedSets()
{
    return {deafRing(Notified::AsTold), deafRing(Notified::All),
            bothWays(Notified::AsTold), bothWays(Notified::All), bothWays(Notified::None),
            deafReceiver(Notified::AsTold), deafReceiver(Notified::All), deafReceiver(Notified::None)};
}

// Changes a copy and leaves this system alone. The fixed sets call it last even when they keep
// their flags, since it also makes their description.
PacketSystem PacketSystem::notified(Notified how) const
{
    PacketSystem system = *this;
    if (how != Notified::AsTold) {
        const bool all = how == Notified::All;
        for (SystemNode& node : system.nodes)
            node.notifications = all;
        system.family += all ? ", all notified" : ", none notified";
    }
    system.description = system.describe();
    return system;
}

// Gives every flow its span; the first mayPause flows may get a shorter one. With a span from 2 to
// 12 s and a start of 6 s, the flow ends between 7 and 12 s. The start lies in the first 80
// percent, so the minimum of a tenth always fits.
void PacketSystem::drawSending(DrawRandom& random, size_t mayPause, double from, double duration)
{
    for (size_t i = 0; i < flows.size(); ++i) {
        PacketFlow& flow = flows[i];
        flow.sending = {from, from + duration};
        if (i < mayPause && random.chance(0.3)) {
            const double start = random.between(from, from + duration * 0.8);
            flow.sending = {start, random.between(start + duration * 0.1, from + duration)};
        }
    }
}

void PacketSystem::drawSendingTasks(DrawRandom& random)
{
    const auto form = static_cast<TaskForm>(random.integer(0, 2));
    giveSendingTasks(form, random);
}

// Sets the task of every flow, sender by sender, and adds the form to the family name, so it
// should run once per system.
void PacketSystem::giveSendingTasks(TaskForm form, DrawRandom& random)
{
    if (form == TaskForm::TaskPerFlow)
        family += ", tasks per flow";
    else if (form == TaskForm::SharedTasks)
        family += ", shared tasks";
    for (int sender = 0; sender < static_cast<int>(nodes.size()); ++sender) {
        // Points into flows, so no flow may be added while these are in use.
        std::vector<PacketFlow*> sent;
        for (PacketFlow& flow : flows) {
            if (flow.route.front() == sender)
                sent.push_back(&flow);
        }
        const int count = static_cast<int>(sent.size());
        if (form == TaskForm::OneTask || count == 0) {
            for (PacketFlow* flow : sent)
                flow->sendingTask = 1;
            continue;
        }
        // The first `tasks` flows in a random order each from a task of its own, the
        // others from one of those.
        const int tasks = form == TaskForm::TaskPerFlow || count == 1 ? count : random.integer(1, count - 1);
        // Ids from 0 to 253, raised by one below, give distinct tasks from 1 to 254; task 0 is
        // never a sender.
        const std::vector<int> ids = random.order(254);
        // With 5 flows and 2 tasks, the first two flows in this order get one task each and the
        // other three pick one of those two. Shared tasks number at most count - 1, so at least
        // two flows share one.
        const std::vector<int> order = random.order(count);
        for (int k = 0; k < count; ++k)
            sent[order[k]]->sendingTask = ids[k < tasks ? k : random.integer(0, tasks - 1)] + 1;
    }
}

// Ascending and without repeats, as the trace header lists each task once and hands out priorities
// in this order. Empty for a node that sends nothing.
std::vector<int> PacketSystem::sendingTasksOf(int node) const
{
    std::vector<int> tasks;
    for (const PacketFlow& flow : flows) {
        if (flow.route.front() == node)
            tasks.push_back(flow.sendingTask);
    }
    std::sort(tasks.begin(), tasks.end());
    tasks.erase(std::unique(tasks.begin(), tasks.end()), tasks.end());
    return tasks;
}

// The first view holds every node; one to three more hold a random part of them. Cutting a
// shuffled order short picks both the nodes and their order. There must be at least two nodes, or
// the draw of the size has crossed bounds.
void PacketSystem::drawViews(DrawRandom& random)
{
    const int n = static_cast<int>(nodes.size());
    views.push_back(random.order(n));
    for (int k = random.integer(1, 3); k > 0; --k) {
        std::vector<int> subset = random.order(n);
        subset.resize(random.integer(2, n));
        views.push_back(subset);
    }
}

QString PacketSystem::describe() const
{
    QStringList flowTexts;
    for (const PacketFlow& flow : flows) {
        QStringList route;
        for (int node : flow.route)
            route << QString::number(nodes[node].id);
        flowTexts << QString("%1@%2/s").arg(route.join('>')).arg(flow.rate, 0, 'f', 0)
                + (flow.sendingTask != 1 ? QString(" from task %1").arg(flow.sendingTask) : QString());
    }
    QStringList nodeTexts;
    for (const SystemNode& node : nodes) {
        QString text = QString("%1 %2 %3 traced %4-%5 s").arg(node.id).arg(node.notifications ? "notified" : "plain")
                           .arg(node.counters.name()).arg(node.trace.from, 0, 'f', 2).arg(node.trace.to, 0, 'f', 2);
        if (node.numberStep != 1)
            text += QString(" numbers by %1").arg(node.numberStep);
        if (node.numbersPerFlow)
            text += " numbers per flow";
        // The largest int means there is no limit by count, so the opening is told by its length
        // in time instead.
        if (node.leadingPacketEvents == std::numeric_limits<int>::max())
            text += QString(" opens with the packet events of %1 s").arg(node.longestOpening, 0, 'f', 2);
        else if (node.leadingPacketEvents > 0)
            text += QString(" opens with %1 packet events").arg(node.leadingPacketEvents);
        if (!node.switchesTasks)
            text += " packet events only";
        for (const TimeSpan& deaf : node.deaf)
            text += QString(" deaf %1-%2 s").arg(deaf.from, 0, 'f', 2).arg(deaf.to, 0, 'f', 2);
        for (const TimeSpan& silent : node.silent)
            text += QString(" silent %1-%2 s").arg(silent.from, 0, 'f', 2).arg(silent.to, 0, 'f', 2);
        for (const TimeSpan& idle : node.idle)
            text += QString(" idle %1-%2 s").arg(idle.from, 0, 'f', 2).arg(idle.to, 0, 'f', 2);
        nodeTexts << text;
    }
    // The two lists go into a single arg call, which fills both markers at once, so neither text
    // is searched for the other's marker.
    return QString("%1 nodes, loss %2, flows %3; nodes %4")
        .arg(nodes.size())
        .arg(lossRate, 0, 'f', 4)
        .arg(flowTexts.join(' '), nodeTexts.join(", "));
}

// The rate while all of the node's flows are sending; spans and pauses do not enter. A node that
// starts no flow gets 0.
double PacketSystem::sendingRate(int node) const
{
    double rate = 0.0;
    for (const PacketFlow& flow : flows)
        rate += flow.route.front() == node ? flow.rate : 0.0;
    return rate;
}

// Without nodes the first test already holds, giving "without" rather than "with".
QString PacketSystem::notificationForm() const
{
    const auto notified = std::count_if(nodes.begin(), nodes.end(), [](const SystemNode& node) { return node.notifications; });
    return notified == 0 ? "without" : notified == static_cast<long>(nodes.size()) ? "with" : "mixed";
}

// An estimate from rates and spans, meaningful once the spans are set. The fractions are summed
// before the cut: two flows of 500.4 packets give 1000.
qint64 PacketSystem::packetCount() const
{
    double count = 0.0;
    for (const PacketFlow& flow : flows)
        count += flow.rate * (flow.sending.to - flow.sending.from);
    return static_cast<qint64>(count);
}
