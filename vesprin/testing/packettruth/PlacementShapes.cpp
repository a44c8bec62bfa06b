#include "packettruth/PlacementShapes.h"

#include "packettruth/DrawRandom.h"
#include "packettruth/PlacementDraw.h"
#include "packettruth/SystemLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// The shape's name folded into a number (FNV-1a), so that a name and a seed draw the
// same member everywhere.
quint64 nameHash(const QString& name)
{
    quint64 hash = 0xCBF29CE484222325ull;
    for (const QChar c : name) {
        hash ^= c.unicode();
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// One member of a shape family in the making: its nodes, flows and views.
class ShapeDraw
{
public:
    ShapeDraw(const QString& shape, quint64 seed)
        : random(seed * 0xA24BAED4963EE407ull + nameHash(shape) * 0x9FB21C651E98DF25ull + 0x2545F4914F6CDD1Dull)
        , apart(seed * 0xD6E8FEB86659FD93ull + nameHash(shape) * 0xC2B2AE3D27D4EB4Full + 0x165667B19E3779F9ull)
        , ids(random.order(999))
        , notificationMode(random.integer(0, 2))
    {
        system.family = shape;
    }

    // A node of this form, its clock booted seconds to hours before, drifting mostly
    // within 20 ppm, traced from before the flows to about a second after `end`.
    int addNode(const CounterForm& form, double end)
    {
        SystemNode node;
        node.id = ids[system.nodes.size()] + 1;
        node.idWidth = random.chance(0.3) ? 16 : 8;
        node.notifications = notificationMode == 2 ? random.chance(0.5) : notificationMode == 1;
        node.counters = form;
        node.clockBase = random.logBetween(1.0, 36000.0);
        node.drift = random.chance(0.8) ? random.between(-20e-6, 20e-6) : random.between(-100e-6, 100e-6);
        node.numberStep = random.chance(0.4) ? 1 : static_cast<quint16>(1 << random.integer(4, 10));
        node.longestQuiet = Placement::longestQuiet;
        node.trace = {random.between(0.0, 1.9), end + 1.0 - random.between(0.0, 0.95)};
        system.nodes.push_back(node);
        return static_cast<int>(system.nodes.size()) - 1;
    }
    void addFlow(std::vector<int> route, double rate, TimeSpan sending)
    {
        system.flows.push_back(PacketFlow::steady(std::move(route), rate, sending));
    }
    // The sender's number step, a power of two, that brings its numbers round in about
    // `round` s at its rate.
    void stepForRound(int sender, double round)
    {
        const double wanted = 65536.0 / (system.sendingRate(sender) * round);
        int step = 1;
        while (step < wanted && step < 4096)
            step *= 2;
        system.nodes[sender].numberStep = static_cast<quint16>(step);
    }
    double roundOf(int sender) const
    {
        return static_cast<double>(system.nodes[sender].roundPackets()) / system.sendingRate(sender);
    }
    // The nodes in a random order, the first `count` of them.
    std::vector<int> someNodes(size_t count)
    {
        std::vector<int> nodes = random.order(static_cast<int>(system.nodes.size()));
        nodes.resize(std::min(count, nodes.size()));
        return nodes;
    }
    // The view of every node in a random order, when there are more than `shown`.
    void viewAll(size_t shown)
    {
        if (system.nodes.size() > shown)
            system.views.push_back(random.order(static_cast<int>(system.nodes.size())));
    }
    // The rest of the member, and the tasks its flows leave from in a form drawn apart
    // unless the shape gave them.
    PacketSystem finish()
    {
        Placement::drawFirstNumbers(system, random);
        Placement::drawLinksAndTasks(system, random);
        for (SystemNode& node : system.nodes)
            Placement::keepOpeningWhole(node);
        system.trafficSeed = random.next();
        if (!tasksGiven)
            system.drawSendingTasks(apart);
        system.description = system.describe();
        return system;
    }

    DrawRandom random;
    // What the shape draws beyond its first form (the tasks its flows leave from, and
    // what a shape came to hold later), apart from `random`, so that its members keep
    // what they drew before.
    DrawRandom apart;
    PacketSystem system;
    bool tasksGiven = false;

private:
    std::vector<int> ids;
    int notificationMode; // none, all, each trace at random
};

// Nodes 2 on, each sending to or receiving from one of the first two nodes, some over the
// other of them, at a light rate.
void addLightFlows(ShapeDraw& draw, int from, TimeSpan sending)
{
    for (int k = from; k < static_cast<int>(draw.system.nodes.size()); ++k) {
        const int near = draw.random.integer(0, 1);
        std::vector<int> route = draw.random.chance(0.3) ? std::vector<int>{k, near, 1 - near} : std::vector<int>{k, near};
        if (draw.random.chance(0.5))
            std::reverse(route.begin(), route.end());
        draw.addFlow(route, draw.random.logBetween(20.0, 500.0), sending);
    }
}

CounterForm slowCounter(DrawRandom& random)
{
    const double which = random.unit();
    if (which < 0.4)
        return CounterForm::twoCounters(32768, 1);
    return which < 0.7 ? CounterForm::oneCounter(32768) : CounterForm::freeRunning(32768, 0);
}

PacketSystem slowBesideFast(quint64 seed)
{
    ShapeDraw draw("slow-beside-fast", seed);
    const double duration = draw.random.between(4.5, 7.0);
    const double end = Placement::flowStart + duration;
    const int slow = draw.addNode(slowCounter(draw.random), end);
    const int fast = draw.addNode(
        CounterForm::freeRunning(2000000000u, draw.random.chance(0.5) ? 0u : static_cast<quint32>(draw.random.integer(1, 1000))), end);
    for (int k = draw.random.integer(0, 3); k > 0; --k)
        draw.addNode(Placement::anyForm(draw.random), end);
    const TimeSpan sending{Placement::flowStart, end};
    draw.addFlow({fast, slow}, draw.random.logBetween(500.0, 8000.0), sending);
    draw.addFlow({slow, fast}, draw.random.logBetween(30.0, 400.0), sending);
    addLightFlows(draw, 2, sending);
    // Busy nodes send to the fast one as well, and it to them, in half the members
    // numbering each flow apart.
    for (int k = 2; k < static_cast<int>(draw.system.nodes.size()); ++k) {
        if (draw.random.chance(0.6))
            draw.addFlow({k, fast}, draw.random.logBetween(200.0, 3000.0), sending);
        if (draw.random.chance(0.7))
            draw.addFlow({fast, k}, draw.random.logBetween(500.0, 5000.0), sending);
    }
    draw.system.nodes[fast].numbersPerFlow = draw.random.chance(0.5);
    if (draw.system.nodes[fast].numbersPerFlow)
        draw.system.family += ", numbers per flow";
    for (PacketFlow& flow : draw.system.flows)
        flow.firstNumber = static_cast<quint16>(draw.random.integer(0, 65535));
    // The fast counter's trace starts within 50 ms of a wrap; a free-running slow counter
    // reads 2^31 or more (negative as the trace writes it) in half the members.
    SystemNode& fastNode = draw.system.nodes[fast];
    const double fastPeriod = 4294967296.0 / 2e9;
    fastNode.clockBase = draw.random.integer(1, 10000) * fastPeriod - draw.random.between(0.001, 0.05)
        - fastNode.trace.from * (1.0 + fastNode.drift);
    SystemNode& slowNode = draw.system.nodes[slow];
    if (slowNode.counters.kind() == CounterForm::FreeRunning && draw.random.chance(0.5))
        slowNode.clockBase = draw.random.between(65536.0, 131072.0 - 20.0);
    draw.system.views = {{fast, slow}, {slow, fast}};
    draw.viewAll(2);
    return draw.finish();
}

PacketSystem ringDeafRouter(quint64 seed)
{
    ShapeDraw draw("ring-deaf-router", seed);
    const int n = draw.random.integer(5, 8);
    for (int i = 0; i < n; ++i)
        draw.addNode(Placement::anyForm(draw.random), 0.0);
    const int deaf = draw.random.integer(0, n - 1);
    const int before = (deaf + n - 1) % n;
    const int after = (deaf + 1) % n;
    for (int i = 0; i < n; ++i) {
        if (i == before || draw.random.chance(0.8))
            draw.addFlow({i, (i + 1) % n, (i + 2) % n}, draw.random.between(300.0, 2500.0), {});
        if (draw.random.chance(0.3))
            draw.addFlow({(i + 2) % n, (i + 1) % n, i}, draw.random.between(100.0, 2500.0), {});
    }
    draw.addFlow({after, deaf, before}, draw.random.between(300.0, 2500.0), {});
    // The node before the deaf router sends over it to the node after, and the other way
    // round to the node two back: the two ends hear it, each on one of its flows.
    const int sender = before;
    const int otherEnd = (sender + n - 2) % n;
    const std::vector<int> otherWay{sender, (sender + n - 1) % n, otherEnd};
    std::vector<PacketFlow>& flows = draw.system.flows;
    const auto flowOf = [&flows](const std::vector<int>& route) {
        return std::find_if(flows.begin(), flows.end(), [&route](const PacketFlow& flow) { return flow.route == route; });
    };
    if (flowOf(otherWay) == flows.end())
        draw.addFlow(otherWay, draw.apart.between(100.0, 2500.0), {});
    double round = 0.0;
    for (int i = 0; i < n; ++i) {
        if (draw.system.sendingRate(i) > 0.0)
            draw.stepForRound(i, draw.random.between(0.05, 0.6));
    }
    // No flow passes both ends, so that they share no packet while their packets of the
    // sender carry numbers that come round.
    flows.erase(std::remove_if(flows.begin(), flows.end(),
                               [after, otherEnd](const PacketFlow& flow) {
                                   return std::count(flow.route.begin(), flow.route.end(), after) > 0
                                       && std::count(flow.route.begin(), flow.route.end(), otherEnd) > 0;
                               }),
                flows.end());
    for (const PacketFlow& flow : draw.system.flows) {
        if (std::find(flow.route.begin() + 1, flow.route.end(), deaf) != flow.route.end())
            round = std::max(round, draw.roundOf(flow.route.front()));
    }
    // Deaf for 1.1 to 8 rounds of the slowest sender it hears, at most 1.5 s.
    const double deafFor = std::max(round * 1.1, std::min(1.5, round * draw.random.logBetween(1.1, 8.0)));
    const double end = Placement::flowStart + deafFor * 1.4 + draw.random.between(1.5, 3.0);
    for (SystemNode& node : draw.system.nodes)
        node.trace = {draw.random.between(0.0, 1.9), end + 1.0 - draw.random.between(0.0, 0.95)};
    const double deafFrom = draw.random.between(Placement::flowStart + 0.3, end - 0.3 - deafFor);
    draw.system.nodes[deaf].deaf.push_back({deafFrom, deafFrom + deafFor});
    int late = draw.random.integer(0, n - 2);
    late = late >= deaf ? late + 1 : late;
    draw.system.nodes[late].trace.from = Placement::flowStart + draw.random.between(0.05, 0.5);
    for (PacketFlow& flow : draw.system.flows)
        flow.sending = {Placement::flowStart, end};
    draw.system.views = {draw.random.order(n), draw.random.shuffled({before, deaf, after}), {deaf, after}, {before, after}};
    draw.system.views.push_back(draw.someNodes(static_cast<size_t>(draw.random.integer(2, n - 1))));
    std::vector<int> allButSender = draw.apart.order(n);
    allButSender.erase(std::find(allButSender.begin(), allButSender.end(), sender));
    draw.system.views.push_back(draw.apart.shuffled({after, otherEnd}));
    draw.system.views.push_back(allButSender);
    // The sender's two flows leave from two tasks.
    draw.system.giveSendingTasks(draw.apart.chance(0.5) ? TaskForm::TaskPerFlow : TaskForm::SharedTasks, draw.apart);
    draw.tasksGiven = true;
    const int overDeaf = flowOf({sender, deaf, after})->sendingTask;
    int& back = flowOf(otherWay)->sendingTask;
    back = back == overDeaf ? overDeaf % 254 + 1 : back;
    return draw.finish();
}

PacketSystem lateNode(quint64 seed)
{
    ShapeDraw draw("late-node", seed);
    const double duration = draw.random.between(2.5, 4.5);
    const double end = Placement::flowStart + duration;
    const int sender = draw.addNode(Placement::anyForm(draw.random), end);
    const int late = draw.addNode(Placement::anyForm(draw.random), end);
    for (int k = draw.random.integer(0, 2); k > 0; --k)
        draw.addNode(Placement::anyForm(draw.random), end);
    const TimeSpan sending{Placement::flowStart, end};
    draw.addFlow({sender, late}, draw.random.between(1000.0, 3000.0), sending);
    if (draw.system.nodes.size() > 2)
        draw.addFlow({sender, 2}, draw.random.between(200.0, 1000.0), sending);
    draw.addFlow({late, sender}, draw.random.between(10.0, 40.0), sending);
    addLightFlows(draw, 3, sending);
    const quint16 steps[] = {512, 640, 768, 1024, 1280, 1536};
    draw.system.nodes[sender].numberStep = steps[draw.random.integer(0, 5)];
    draw.system.nodes[late].numberStep = 1;
    // The two traces overlap for 0.2 to 1 s only: the sender's ends soon after the late one's starts.
    const double lateFrom = Placement::flowStart + draw.random.between(1.0, 1.6);
    draw.system.nodes[sender].trace = {draw.random.between(0.0, 1.9), lateFrom + draw.random.between(0.2, 1.0)};
    draw.system.nodes[late].trace.from = lateFrom;
    draw.system.views = {{sender, late}, {late, sender}};
    draw.viewAll(2);
    return draw.finish();
}

// The sender logs no packet events for `length` s from somewhere after the first 0.5 s
// of the flows to 0.5 s before their end.
void silence(SystemNode& sender, double length, double end, DrawRandom& random)
{
    const double from = random.between(Placement::flowStart + 0.5, end - 0.5 - length);
    sender.silent.push_back({from, from + length});
}

PacketSystem senderSilent(quint64 seed)
{
    ShapeDraw draw("sender-silent", seed);
    const int sender = draw.addNode(Placement::anyForm(draw.random), 0.0);
    const int receiver = draw.addNode(Placement::anyForm(draw.random), 0.0);
    for (int k = draw.random.integer(0, 2); k > 0; --k)
        draw.addNode(Placement::anyForm(draw.random), 0.0);
    draw.addFlow({sender, receiver}, draw.random.between(300.0, 2000.0), {});
    if (draw.random.chance(0.5))
        draw.addFlow({receiver, sender}, draw.random.logBetween(20.0, 300.0), {});
    addLightFlows(draw, 2, {});
    draw.stepForRound(sender, draw.random.between(0.2, 2.0));
    const double silentFor = draw.roundOf(sender) * draw.random.logBetween(1.1, 3.0);
    const double end = Placement::flowStart + silentFor + draw.random.between(1.5, 4.0);
    for (SystemNode& node : draw.system.nodes)
        node.trace = {draw.random.between(0.0, 1.9), end + 1.0 - draw.random.between(0.0, 0.95)};
    for (PacketFlow& flow : draw.system.flows)
        flow.sending = {Placement::flowStart, end};
    silence(draw.system.nodes[sender], silentFor, end, draw.random);
    draw.system.views = {{sender, receiver}, {receiver, sender}};
    draw.viewAll(2);
    return draw.finish();
}

PacketSystem senderSilentRouter(quint64 seed)
{
    ShapeDraw draw("sender-silent-router", seed);
    const double duration = draw.random.between(2.0, 3.5);
    const double end = Placement::flowStart + duration;
    const int sender = draw.addNode(slowCounter(draw.random), end);
    const int router = draw.addNode(Placement::anyForm(draw.random), end);
    const int receiver = draw.addNode(Placement::anyForm(draw.random), end);
    for (int k = draw.random.integer(0, 2); k > 0; --k)
        draw.addNode(Placement::anyForm(draw.random), end);
    const TimeSpan sending{Placement::flowStart, end};
    draw.addFlow({sender, router, receiver}, draw.random.between(500.0, 3000.0), sending);
    draw.addFlow({router, receiver}, draw.random.logBetween(20.0, 300.0), sending);
    if (draw.random.chance(0.5))
        draw.addFlow({receiver, router, sender}, draw.random.logBetween(20.0, 300.0), sending);
    for (int k = 3; k < static_cast<int>(draw.system.nodes.size()); ++k)
        draw.addFlow({k, draw.random.integer(0, 2)}, draw.random.logBetween(20.0, 500.0), sending);
    draw.stepForRound(sender, draw.random.between(0.02, 0.2));
    draw.system.nodes[sender].trace.from = draw.random.between(0.0, 1.9);
    silence(draw.system.nodes[sender], draw.random.between(0.3, 1.0), end, draw.random);
    draw.system.views = {{sender, router, receiver}, {sender, router}, {sender, receiver, router}, {router, receiver}};
    draw.viewAll(3);
    return draw.finish();
}

PacketSystem packetsOnly(quint64 seed)
{
    ShapeDraw draw("packets-only", seed);
    const double duration = draw.random.between(1.5, 3.0);
    const double end = Placement::flowStart + duration;
    const int only = draw.addNode(Placement::anyForm(draw.random), end);
    const int peer = draw.addNode(draw.random.chance(0.5) ? slowCounter(draw.random) : Placement::anyForm(draw.random), end);
    if (draw.random.chance(0.4))
        draw.addNode(Placement::anyForm(draw.random), end);
    const TimeSpan sending{Placement::flowStart, end};
    const double rate = draw.random.between(800.0, 3000.0);
    draw.addFlow({only, peer}, rate, sending);
    if (draw.random.chance(0.5))
        draw.addFlow({peer, only}, draw.random.logBetween(50.0, 300.0), sending);
    addLightFlows(draw, 2, sending);
    SystemNode& node = draw.system.nodes[only];
    node.switchesTasks = false;
    const double from = Placement::flowStart + draw.random.between(0.1, duration - 0.2);
    node.trace = {from, from + draw.random.between(8.0, 40.0) / rate};
    draw.system.views = {{only, peer}, {peer, only}};
    draw.viewAll(2);
    return draw.finish();
}

PacketSystem openingPackets(quint64 seed)
{
    ShapeDraw draw("opening-packets", seed);
    const int n = draw.random.integer(3, 6);
    const auto topology = static_cast<SystemLayout::Topology>(draw.random.integer(0, SystemLayout::topologyCount - 1));
    const SystemLayout layout(topology, n, draw.random);
    const double duration = draw.random.chance(0.5) ? draw.random.between(0.1, 0.5) : draw.random.between(1.0, 3.0);
    const double end = Placement::flowStart + duration;
    for (int i = 0; i < n; ++i)
        draw.addNode(Placement::anyForm(draw.random), end);
    const TimeSpan sending{Placement::flowStart - 0.1, end};
    for (int i = 0; i < n; ++i) {
        const std::vector<int>& near = layout.neighbours(i);
        draw.addFlow({i, near[draw.random.integer(0, static_cast<int>(near.size()) - 1)]}, draw.random.between(200.0, 3000.0), sending);
    }
    draw.addFlow(layout.anyRoute(draw.random), draw.random.between(100.0, 3000.0), sending);
    for (SystemNode& node : draw.system.nodes) {
        node.leadingPacketEvents = draw.random.integer(3, 37);
        node.trace.from = Placement::flowStart + draw.random.between(0.0, std::min(0.5, duration / 3));
        node.drawShortDeafness(draw.random, Placement::flowStart, end, duration / 3);
    }
    draw.system.drawViews(draw.random);
    return draw.finish();
}

// A form of the family whose counters tell apart two times `gap` s apart with no event
// between: two counters, or one whose steps it can tell are longer.
CounterForm formTelling(DrawRandom& random, double gap)
{
    for (;;) {
        const CounterForm form = Placement::anyForm(random);
        if (form.kind() == CounterForm::TwoCounters
            || static_cast<double>(form.limitTicks()) / static_cast<double>(form.tickHz()) > gap)
            return form;
    }
}

// In half the nodes numbers that move on one by one, in the others by 2 to 1,000 a packet.
quint16 anyStep(DrawRandom& random)
{
    return static_cast<quint16>(random.chance(0.5) ? 1 : random.integer(2, 1000));
}

// Each node sending to a neighbour at `low` to `high` packets/s over `sending`, and one or
// two flows between any two nodes.
void addNeighbourFlows(ShapeDraw& draw, const SystemLayout& layout, double low, double high, TimeSpan sending)
{
    for (int i = 0; i < static_cast<int>(draw.system.nodes.size()); ++i) {
        const std::vector<int>& near = layout.neighbours(i);
        draw.addFlow({i, near[draw.random.integer(0, static_cast<int>(near.size()) - 1)]}, draw.random.logBetween(low, high), sending);
    }
    for (int k = draw.random.integer(1, 2); k > 0; --k)
        draw.addFlow(layout.anyRoute(draw.random), draw.random.logBetween(low, high), sending);
}

SystemLayout anyLayout(ShapeDraw& draw, int n)
{
    return SystemLayout(static_cast<SystemLayout::Topology>(draw.random.integer(0, SystemLayout::topologyCount - 1)), n, draw.random);
}

PacketSystem flightRecorder(quint64 seed)
{
    ShapeDraw draw("flight-recorder", seed);
    const int n = draw.random.integer(3, 6);
    const SystemLayout layout = anyLayout(draw, n);
    const double duration = draw.random.between(1.0, 3.0);
    const double end = Placement::flowStart + duration;
    for (int i = 0; i < n; ++i) {
        const int node = draw.addNode(Placement::anyForm(draw.random), end);
        draw.system.nodes[node].numberStep = anyStep(draw.random);
    }
    addNeighbourFlows(draw, layout, 300.0, 3000.0, {Placement::flowStart - 0.5, end});
    // Every trace starts while packets flow, and all but some open with what the
    // recorder kept of them before its first task switch; one node is traced late, some
    // traces end early.
    for (SystemNode& node : draw.system.nodes) {
        node.trace.from = Placement::flowStart + draw.random.between(0.0, duration / 3);
        node.leadingPacketEvents = draw.random.chance(0.8) ? draw.random.integer(50, 5000) : 0;
        if (draw.random.chance(0.3))
            node.trace.to = draw.random.between(node.trace.from + duration / 2, end);
        node.drawShortDeafness(draw.random, Placement::flowStart, end, duration / 4);
    }
    SystemNode& late = draw.system.nodes[draw.random.integer(0, n - 1)];
    late.trace.from = Placement::flowStart + duration * draw.random.between(0.4, 0.6);
    late.trace.to = std::max(late.trace.to, late.trace.from + 0.3);
    draw.system.drawViews(draw.random);
    return draw.finish();
}

PacketSystem bursts(quint64 seed)
{
    ShapeDraw draw("bursts", seed);
    const int n = draw.random.integer(3, 6);
    const SystemLayout layout = anyLayout(draw, n);
    // Two or three bursts of 0.5 to 2 s, 10 to 60 s apart, in which nothing happens on
    // any node.
    std::vector<TimeSpan> busy;
    double longestIdle = 0.0;
    for (int count = draw.random.integer(2, 3); count > 0; --count) {
        const double from = busy.empty() ? Placement::flowStart : busy.back().to + draw.random.between(10.0, 60.0);
        if (!busy.empty())
            longestIdle = std::max(longestIdle, from - busy.back().to);
        busy.push_back({from, from + draw.random.between(0.5, 2.0)});
    }
    const double end = busy.back().to;
    for (int i = 0; i < n; ++i) {
        const int node = draw.addNode(formTelling(draw.random, longestIdle + 1.0), end);
        draw.system.nodes[node].numberStep = anyStep(draw.random);
    }
    for (const TimeSpan& burst : busy)
        addNeighbourFlows(draw, layout, 500.0, 3000.0, burst);
    // Most traces start within the first burst and open with what the recorder kept of it
    // before their first task switch (0.3 to 1 s of it); the others start before it.
    for (SystemNode& node : draw.system.nodes) {
        if (draw.random.chance(0.7)) {
            node.trace.from = Placement::flowStart + draw.random.between(0.05, 0.4);
            node.leadingPacketEvents = std::numeric_limits<int>::max();
            node.longestOpening = draw.random.between(0.3, 1.0);
        }
        for (size_t k = 1; k < busy.size(); ++k)
            node.idle.push_back({busy[k - 1].to + 0.01, busy[k].from - 0.01});
    }
    draw.system.drawViews(draw.random);
    return draw.finish();
}

PacketSystem slowBesideFastBusy(quint64 seed)
{
    ShapeDraw draw("slow-beside-fast-busy", seed);
    const double duration = draw.random.between(4.5, 7.0);
    const double end = Placement::flowStart + duration;
    const int slow = draw.addNode(draw.random.chance(0.5) ? CounterForm::freeRunning(32768, 0) : slowCounter(draw.random), end);
    const int fast = draw.addNode(
        CounterForm::freeRunning(2000000000u, draw.random.chance(0.5) ? 0u : static_cast<quint32>(draw.random.integer(1, 1000))), end);
    for (int k = draw.random.integer(0, 2); k > 0; --k)
        draw.addNode(Placement::anyForm(draw.random), end);
    const TimeSpan sending{Placement::flowStart, end};
    draw.addFlow({fast, slow}, draw.random.logBetween(4000.0, 12000.0), sending);
    draw.addFlow({slow, fast}, draw.random.logBetween(200.0, 3000.0), sending);
    addLightFlows(draw, 2, sending);
    // One counter of packets per sender, for all its receivers.
    for (SystemNode& node : draw.system.nodes)
        node.numberStep = 1;
    SystemNode& fastNode = draw.system.nodes[fast];
    const double fastPeriod = 4294967296.0 / 2e9;
    fastNode.clockBase = draw.random.integer(1, 10000) * fastPeriod - draw.random.between(0.001, 0.05)
        - fastNode.trace.from * (1.0 + fastNode.drift);
    draw.system.views = {{fast, slow}, {slow, fast}};
    draw.viewAll(2);
    return draw.finish();
}

// The nodes on the way from `from` to `to` in a tree of these parents (the root its own).
std::vector<int> treeRoute(const std::vector<int>& parent, int from, int to)
{
    const auto up = [&parent](int node) {
        std::vector<int> way{node};
        while (parent[way.back()] != way.back())
            way.push_back(parent[way.back()]);
        return way;
    };
    std::vector<int> rising = up(from);
    std::vector<int> falling = up(to);
    while (rising.size() > 1 && falling.size() > 1 && rising[rising.size() - 2] == falling[falling.size() - 2]) {
        rising.pop_back();
        falling.pop_back();
    }
    falling.pop_back();
    rising.insert(rising.end(), falling.rbegin(), falling.rend());
    return rising;
}

PacketSystem manyDeaf(quint64 seed)
{
    ShapeDraw draw("many-deaf", seed);
    const int n = draw.random.integer(16, 32);
    const double duration = draw.random.between(1.5, 3.0);
    const double end = Placement::flowStart + duration;
    std::vector<int> parent{0};
    for (int i = 0; i < n; ++i) {
        draw.addNode(Placement::anyForm(draw.random), end);
        draw.system.nodes[i].numberStep = static_cast<quint16>(draw.random.chance(0.5) ? 1 : 2 * draw.random.integer(1, 499) + 1);
        if (i > 0)
            parent.push_back(draw.random.integer(0, i - 1));
    }
    const TimeSpan sending{Placement::flowStart, end};
    for (int k = draw.random.integer(n, 2 * n); k > 0; --k) {
        const int from = draw.random.integer(0, n - 1);
        const int to = (from + draw.random.integer(1, n - 1)) % n;
        draw.addFlow(treeRoute(parent, from, to), draw.random.logBetween(20.0, 400.0), sending);
    }
    // A busy sender two hops or more from its receiver; its router (or, in four members
    // of ten, the sender itself, hearing a flow of its own) deaf for 0.3 to 0.7 s, while
    // the sender's numbers move on (by 1 or an odd step), never coming round within the
    // run.
    int sender = 0;
    int receiver = 0;
    while (treeRoute(parent, sender, receiver).size() < 3) {
        sender = draw.random.integer(0, n - 1);
        receiver = draw.random.integer(0, n - 1);
    }
    const std::vector<int> busyRoute = treeRoute(parent, sender, receiver);
    draw.addFlow(busyRoute, draw.random.between(300.0, 1500.0), sending);
    int deaf = busyRoute[draw.random.integer(1, static_cast<int>(busyRoute.size()) - 2)];
    if (draw.random.chance(0.4)) {
        deaf = sender;
        draw.addFlow(treeRoute(parent, receiver, sender), draw.random.logBetween(50.0, 500.0), sending);
    }
    const double deafFor = draw.random.between(0.3, 0.7);
    const double deafFrom = draw.random.between(Placement::flowStart + 0.2, end - 0.2 - deafFor);
    draw.system.nodes[deaf].deaf.push_back({deafFrom, deafFrom + deafFor});
    // Some traces start late, half of those opening with packet events; some nodes deaf
    // for a while besides.
    for (SystemNode& node : draw.system.nodes) {
        if (draw.random.chance(0.2)) {
            node.trace.from = Placement::flowStart + draw.random.between(0.0, duration / 2);
            node.leadingPacketEvents = draw.random.chance(0.5) ? draw.random.integer(10, 2000) : 0;
        }
        node.drawShortDeafness(draw.random, Placement::flowStart, end, 0.6);
    }
    draw.system.views = {draw.random.order(n), busyRoute, draw.someNodes(static_cast<size_t>(draw.random.integer(2, 8))),
                         draw.someNodes(static_cast<size_t>(draw.random.integer(2, 8)))};
    return draw.finish();
}

PacketSystem lostPackets(quint64 seed)
{
    ShapeDraw draw("lost", seed);
    const int n = draw.random.integer(5, 12);
    const SystemLayout layout = anyLayout(draw, n);
    const double duration = draw.random.between(0.1, 1.5);
    const double end = Placement::flowStart + duration;
    for (int i = 0; i < n; ++i)
        draw.addNode(Placement::anyForm(draw.random), end);
    const TimeSpan sending{Placement::flowStart, end};
    for (int k = draw.random.integer(n, 2 * n); k > 0; --k)
        draw.addFlow(layout.anyRoute(draw.random), draw.random.logBetween(50.0, 2000.0), sending);
    for (SystemNode& node : draw.system.nodes)
        node.drawShortDeafness(draw.random, Placement::flowStart, end, duration / 2);
    draw.system.drawViews(draw.random);
    PacketSystem system = draw.finish();
    // Packets lost on their way: never received, or received by a router and not passed on.
    system.lossRate = draw.random.between(0.02, 0.1);
    system.description = system.describe();
    return system;
}

PacketSystem packetsOnlyLong(quint64 seed)
{
    ShapeDraw draw("packets-only-long", seed);
    const double duration = draw.random.between(1.5, 3.5);
    const double end = Placement::flowStart + duration;
    const int only = draw.addNode(formTelling(draw.random, 2.0 * duration), end);
    const int peer = draw.addNode(draw.random.chance(0.5) ? slowCounter(draw.random) : Placement::anyForm(draw.random), end);
    for (int k = draw.random.integer(0, 2); k > 0; --k)
        draw.addNode(Placement::anyForm(draw.random), end);
    const TimeSpan sending{Placement::flowStart, end};
    draw.addFlow({peer, only}, draw.random.between(500.0, 3000.0), sending);
    draw.addFlow({only, peer}, draw.random.between(200.0, 1500.0), sending);
    addLightFlows(draw, 2, sending);
    for (SystemNode& node : draw.system.nodes)
        node.numberStep = anyStep(draw.random);
    // A trace of packet events only over most of the flows, and the peer deaf for a while
    // in half the members.
    SystemNode& node = draw.system.nodes[only];
    node.switchesTasks = false;
    node.trace.from = Placement::flowStart + draw.random.between(0.0, duration * 0.3);
    node.trace.to = node.trace.from + duration * draw.random.between(0.5, 0.7);
    if (draw.random.chance(0.5)) {
        const double deafFrom = draw.random.between(Placement::flowStart + 0.2, end - 0.6);
        draw.system.nodes[peer].deaf.push_back({deafFrom, deafFrom + draw.random.between(0.2, 0.5)});
    }
    draw.system.views = {{only, peer}, {peer, only}};
    draw.viewAll(2);
    return draw.finish();
}

PacketSystem driftMinutes(quint64 seed)
{
    ShapeDraw draw("drift", seed);
    const int n = draw.random.integer(3, 6);
    const SystemLayout layout = anyLayout(draw, n);
    const double duration = draw.random.between(60.0, 180.0);
    const double end = Placement::flowStart + duration;
    for (int i = 0; i < n; ++i) {
        SystemNode& node = draw.system.nodes[draw.addNode(Placement::anyForm(draw.random), end)];
        node.drift = (draw.random.chance(0.5) ? 1.0 : -1.0) * draw.random.between(25e-6, 250e-6);
    }
    // Two clocks at least 50 ppm apart.
    draw.system.nodes[0].drift = std::abs(draw.system.nodes[0].drift);
    draw.system.nodes[1].drift = -std::abs(draw.system.nodes[1].drift);
    addNeighbourFlows(draw, layout, 2.0, 40.0, {Placement::flowStart, end});
    // Some traces cover only the first or the last part of the run.
    for (SystemNode& node : draw.system.nodes) {
        const double which = draw.random.unit();
        if (which < 0.15)
            node.trace.to = Placement::flowStart + duration * draw.random.between(0.3, 0.7);
        else if (which < 0.3)
            node.trace.from = Placement::flowStart + duration * draw.random.between(0.3, 0.7);
    }
    draw.system.drawViews(draw.random);
    PacketSystem system = draw.finish();
    system.switchRate = draw.random.between(10.0, 40.0);
    return system;
}

struct Shape {
    const char* name;
    PacketSystem (*draw)(quint64 seed);
};

const Shape shapes[] = {{"slow-beside-fast", slowBesideFast},   {"ring-deaf-router", ringDeafRouter},
                        {"late-node", lateNode},                {"sender-silent", senderSilent},
                        {"sender-silent-router", senderSilentRouter}, {"packets-only", packetsOnly},
                        {"opening-packets", openingPackets},    {"flight-recorder", flightRecorder},
                        {"bursts", bursts},                     {"slow-beside-fast-busy", slowBesideFastBusy},
                        {"many-deaf", manyDeaf},                {"lost", lostPackets},
                        {"packets-only-long", packetsOnlyLong}, {"drift", driftMinutes}};

} // namespace

QStringList PlacementShapes::names()
{
    QStringList list;
    for (const Shape& shape : shapes)
        list << shape.name;
    return list;
}

PacketSystem PlacementShapes::draw(const QString& shape, quint64 seed)
{
    for (const Shape& known : shapes) {
        if (shape == known.name)
            return known.draw(seed);
    }
    return PacketSystem();
}
