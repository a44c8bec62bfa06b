/*
 * Simulates nodes that pass packets to each other, and writes what each would trace through its
 * own drifting clock, with bad counter values where the options ask for them. The factory
 * functions only fill Options; the constructor does all the work: it plans events in true time,
 * numbers the packets, sorts each node's events and turns their times into counters and text. It
 * also logs the true time of every written event. The error functions at the end measure a
 * reader's records, or the displacements given to the nodes, against that log and the clocks. All
 * draws come from seeded generators, so the order of the draws is part of the result.
 */
#include "tracegen/ClockedChain.h"

#include "tracegen/TraceRandom.h"
#include "tracegen/TraceText.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int chainIdWidth = 8;
constexpr int packetPort = 2;
constexpr int taskCount = 4;
constexpr qint64 second = 1000000000;

// An event of a node; a packet event names its packet (else -1), whose number is given
// once all packets are made, in the order their senders send them.
struct Event {
    qint64 trueNs;
    int type;
    int param1;
    int param2; // the hop of a packet event, in the high half
    qint64 packet;
};

int entity(int node, int local)
{
    return TraceText::entity(node, local, chainIdWidth);
}

// The two counters of a reading.
struct Counters {
    quint64 low;
    quint64 high;
};

Counters countersAt(const ClockedChain::Clock& clock, double localNs)
{
    const quint64 local = quint64(std::floor(localNs));
    // The product needs 128 bits: 100 s in ns times 1 GHz is 1e20, beyond 64 bits. The high
    // counter stays 0 in this form, so only the low counter's wraps show that time passes.
    if (clock.freeRunning)
        return {quint64((unsigned __int128)local * clock.counterHz / second % (quint64(1) << 32)), 0};
    // A local time of 37.25 s at 50 MHz gives high 37 and low 12500000. Taking the remainder first
    // keeps the product within 64 bits.
    return {(local % second) * clock.counterHz / second, local / second};
}

// Nanoseconds of a reading, with a free-running low counter within its period.
double readingNs(const ClockedChain::Clock& clock, const Counters& counters)
{
    return double(counters.high) * 1e9 + double(counters.low) * 1e9 / double(clock.counterHz);
}

// A bad reading in place of `truth`, at least half a second off it (around the period of
// a free-running low counter).
Counters badReading(const ClockedChain::Clock& clock, Counters truth, ClockedChain::BadKind kind, quint64 riseBy,
                    TraceRandom& random)
{
    Counters bad = truth;
    switch (kind) {
    case ClockedChain::AllOnesHigh:
        bad.high = 0xFFFFFFFFu;
        break;
    case ClockedChain::RandomHigh:
        bad.high = random.next();
        break;
    case ClockedChain::RandomLow:
        bad.low = random.next();
        break;
    case ClockedChain::RandomBoth:
        bad.high = random.next();
        bad.low = random.next();
        break;
    case ClockedChain::RisingHigh:
        // The rise is the same for all bad events of a node, so a run of this kind keeps the true
        // spacing of its high counters and looks like a plausible later time.
        bad.high = truth.high + riseBy;
        break;
    default:
        bad = {0, 0};
        break;
    }
    // Keeps the low counter below one second's worth of ticks, and within 32 bits: at 50 MHz a
    // random value ends below 50000000.
    bad.low %= std::min<quint64>(clock.counterHz, quint64(1) << 32);
    // Kinds that change only the high counter can leave the low one equal to the truth. Flipping
    // its top bit moves it by 2^31 ticks, half a period.
    if (clock.freeRunning)
        bad.low = bad.low == truth.low ? truth.low ^ 0x80000000u : bad.low;
    double off = std::abs(readingNs(clock, bad) - readingNs(clock, truth));
    // With equal high counters, a distance counts the shorter way round: at 1 GHz the period is
    // about 4.29 s, so values 4.1 s apart are really only about 0.19 s apart.
    if (clock.freeRunning && bad.high == truth.high) {
        const double period = 4294967296e9 / double(clock.counterHz);
        off = std::min(off, period - off);
    }
    // Catches draws that land near the truth, such as zeros for an event in the node's first half
    // second, and moves them away by 1000 s. The mask keeps the high counter within 32 bits.
    if (off < 5e8)
        bad.high = (bad.high + 1000) & 0xFFFFFFFFu;
    return bad;
}

// Per event of the node, the kind of bad value it reads (-1: none): the runs of bad
// values, each moved beside a wrap of the low counter where it asks for it.
std::vector<int> badEvents(const ClockedChain::Options& options, int node, const std::vector<Counters>& readings)
{
    std::vector<size_t> wrapsAt;
    for (size_t i = 1; i < readings.size(); ++i) {
        // Only a free-running counter falls while the high counter stays the same. In the other
        // form the high counter rises at that point, so the list stays empty and besideWrap has no
        // effect.
        if (readings[i].low < readings[i - 1].low && readings[i].high == readings[i - 1].high)
            wrapsAt.push_back(i);
    }
    // Runs stay apart by more instants (events that read alike in a row being one) than
    // the longest one, so that each is a run of its own: a slow counter gives many
    // events one instant.
    int longest = 0;
    for (const ClockedChain::BadRun& run : options.badRuns)
        longest = std::max(longest, run.length);
    // Readings A A B B C get the instants 0 0 1 1 2.
    std::vector<qint64> instantOf(readings.size(), 0);
    for (size_t i = 1; i < readings.size(); ++i) {
        const bool alike = readings[i].low == readings[i - 1].low && readings[i].high == readings[i - 1].high;
        instantOf[i] = instantOf[i - 1] + (alike ? 0 : 1);
    }
    std::vector<int> bad(readings.size(), -1);
    std::vector<char> badInstant(readings.empty() ? 0 : size_t(instantOf.back()) + 1, 0);
    const auto nearBad = [&](qint64 first, qint64 end) {
        const auto instant = [&](qint64 i) { return instantOf[size_t(std::clamp<qint64>(i, 0, qint64(readings.size()) - 1))]; };
        // With a longest run of 3, a run on the instants 10 to 11 is refused if one from 6 to 15
        // is already bad. The clamp in the lambda allows runs that reach past either end of the
        // list.
        for (qint64 i = instant(first) - longest - 1; i <= instant(end - 1) + longest + 1; ++i) {
            if (i >= 0 && i < qint64(badInstant.size()) && badInstant[size_t(i)])
                return true;
        }
        return false;
    };
    for (const ClockedChain::BadRun& run : options.badRuns) {
        if (run.node != node || readings.empty())
            continue;
        qint64 first = qint64(run.at * double(readings.size() - 1));
        if (run.besideWrap && !wrapsAt.empty()) {
            const size_t wrap = wrapsAt[size_t(run.at * double(wrapsAt.size() - 1))];
            // With a wrap at event 40 and a length of 1, a run at 0.2 takes event 39, the last
            // before the wrap, and one at 0.9 takes event 40, the first after it.
            first = qint64(wrap) - (run.at < 0.5 ? run.length : 0);
        }
        // A run too near an earlier one is dropped and not moved, so a trace can hold fewer runs
        // than the options list, and their order there decides which stay.
        if (nearBad(first, first + run.length))
            continue;
        // The first event stays good: a trace cannot tell a bad value before the rest
        // from a pause after its first event.
        for (qint64 i = std::max<qint64>(first, 1); i < first + run.length && i < qint64(readings.size()); ++i) {
            bad[size_t(i)] = run.kind;
            badInstant[size_t(instantOf[size_t(i)])] = 1;
        }
    }
    return bad;
}

// The trace document of a node whose events read these counters (bad values where runs
// ask for them); each event is logged with its true time.
QByteArray document(const ClockedChain::Options& options, int node, const std::vector<Event>& list,
                    const std::vector<Counters>& readings, TraceRandom& random, QVector<ClockedChain::Logged>* logged)
{
    const ClockedChain::Clock& clock = options.clocks[node];
    const std::vector<int> bad = badEvents(options, node, readings);
    // Drawn once per document, whether or not a run uses it. The generator is the one that planned
    // the events, so an extra draw here would change the bad values that follow in this node and
    // in later ones.
    const quint64 riseBy = 2 + random.next() % 100000;
    std::string text;
    TraceText::append(text,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nodeTrace>\n"
                      "  <node id=\"%d\" name=\"chain%d\" entityIdSize=\"%d\"/>\n  <tasks>\n",
                      node + 1, node + 1, chainIdWidth);
    for (int task = 1; task <= taskCount; ++task)
        TraceText::append(text, "    <task id=\"%d\" name=\"Task %d\"/>\n", task, task);
    TraceText::append(text, "  </tasks>\n  <trace lowCounterHz=\"%u\" highCounterHz=\"1\"/>\n  <events>\n",
                      clock.counterHz);
    for (size_t i = 0; i < list.size(); ++i) {
        const Event& event = list[i];
        const bool isBad = bad[i] >= 0;
        const Counters counters =
            isBad ? badReading(clock, readings[i], ClockedChain::BadKind(bad[i]), riseBy, random) : readings[i];
        // Bad events are logged too, with their true time, so that the log has one entry per
        // written event in file order; eventError() walks it in step with the records.
        logged->append({event.trueNs, isBad, event.packet});
        // The low counter is written as a signed 32-bit number: 3000000000 becomes -1294967296.
        TraceText::append(text,
                          "    <event type=\"%d\" lowCounter=\"%lld\" highCounter=\"%llu\" param1=\"%d\" "
                          "param2=\"%d\"/>\n",
                          event.type, static_cast<long long>(qint32(quint32(counters.low))),
                          static_cast<unsigned long long>(counters.high), event.param1, event.param2);
    }
    text += "  </events>\n</nodeTrace>\n";
    return QByteArray(text.data(), int(text.size()));
}

} // namespace

ClockedChain::Options ClockedChain::fourNodes(qint64 packetCount, quint32 seed)
{
    Options options;
    options.packetCount = packetCount;
    options.seed = seed;
    // Boot time, drift, counter rate and trace window of each node.
    options.clocks = {
        {37250000000, 12, 50000000, 0, 2000000000},
        {3500000000, -35, 33333333, 24000000, 1970000000},
        {120000000000, 60, 100000000, 100000000, 2000000000},
        {800000000, -10, 1000000000, 50000000, 1900000000},
    };
    return options;
}

// Spreads the window starts and steps the packet numbers by numberStride, so that a sender comes
// round its 16-bit numbers sooner: a stride of 1024 takes 64 packets a round. No regular switches
// are asked for, which leaves the traces almost entirely to packets.
ClockedChain::Options ClockedChain::fourNodesInRounds(qint64 packetCount, quint32 numberStride, quint32 seed)
{
    Options options = fourNodes(packetCount, seed);
    options.clocks[1].traceStartNs = 400000000;
    options.clocks[2].traceStartNs = 900000000;
    options.clocks[3].traceStartNs = 200000000;
    options.numberStride = numberStride;
    options.untracedPackets = true;
    options.switchesPerMs = 0;
    return options;
}

ClockedChain::Options ClockedChain::wrappedPair(qint64 packetCount, qint64 seconds, quint32 seed)
{
    Options options;
    options.packetCount = packetCount;
    options.seed = seed;
    // The second node starts tracing after three quarters of the time: with 40 seconds it joins at
    // 30 s, while the first has traced from 0.
    options.clocks = {{100000000000, 0, 50000000, 0, seconds * second},
                      {37000000000, 20, 33333333, seconds * second / 4 * 3, seconds * second}};
    options.untracedPackets = true;
    options.switchesPerMs = 0;
    return options;
}

ClockedChain::Options ClockedChain::runsOfBadValues(quint32 seed)
{
    Options options;
    options.seed = seed;
    options.packetCount = 2000;
    options.clocks = {{40000000000, 15, 50000000, 0, 2000000000}, {3000000000, -10, 1000000000, 20000000, 2000000000}};
    options.badRuns = {{0, 0.5, 2, AllOnesHigh, false},
                       {0, 0.8, 3, RisingHigh, false},
                       {1, 0.3, 5, RandomBoth, false},
                       {1, 0.6, 2, Zero, false}};
    return options;
}

ClockedChain::Options ClockedChain::badValuesBesideWraps(quint32 seed)
{
    Options options;
    options.seed = seed;
    options.packetCount = 4000;
    options.switchesPerMs = 1;
    // A 32-bit counter at 1 GHz wraps about every 4.29 s, so windows of 10 s contain wraps.
    // Switches about every millisecond keep the steps between events far below half that period.
    options.clocks = {{7000000000, 5, 1000000000, 0, 10000000000, true},
                      {2000000000, -5, 1000000000, 300000000, 10000000000, true}};
    for (int node = 0; node < 2; ++node)
        options.badRuns << BadRun{node, 0.2, 1, AllOnesHigh, true} << BadRun{node, 0.9, 1, AllOnesHigh, true};
    return options;
}

ClockedChain::Options ClockedChain::wrappedChainOfEight(qint64 packetCount, quint32 numberStride, quint32 seed)
{
    return wrappedChain(8, packetCount, numberStride, seed);
}

ClockedChain::Options ClockedChain::wrappedChain(int nodeCount, qint64 packetCount, quint32 numberStride, quint32 seed)
{
    Options options;
    options.seed = seed;
    options.packetCount = packetCount;
    options.numberStride = numberStride;
    options.switchesPerMs = 0;
    for (int node = 0; node < nodeCount; ++node)
        options.clocks.append({qint64(node * 7 + 3) * second, double(node % 3 * 5 - 5), 50000000, 0, 25 * second});
    return options;
}

ClockedChain::Options ClockedChain::stretchesFarApart(qint64 packetCount, quint32 numberStride, quint32 seed)
{
    Options options;
    options.seed = seed;
    options.packetCount = packetCount;
    options.numberStride = numberStride;
    options.bothDirections = false;
    options.switchesPerMs = 0;
    options.clocks = {{20000000000, 0, 50000000, 0, 33 * second}, {90000000000, 10, 33333333, 0, 33 * second}};
    // Node 1 is left with two stretches in which it records arrivals, from 10 to 12 s and from 30
    // to 32 s. With one direction only, no packets from node 1 tie the clocks in between.
    options.deafness = {{1, 1000, 10 * second}, {1, 12 * second, 30 * second}, {1, 32 * second, 33 * second}};
    return options;
}

ClockedChain::Options ClockedChain::stretchesHeard(qint64 packetCount, qint64 seconds,
                                                   const QVector<QPair<qint64, qint64>>& heard, quint32 numberStride,
                                                   quint32 seed)
{
    Options options = stretchesFarApart(packetCount, numberStride, seed);
    for (Clock& clock : options.clocks)
        clock.traceEndNs = seconds * second;
    options.deafness.clear();
    qint64 deafFrom = 1000;
    // The deaf times are what the heard stretches leave over: one stretch from 5 to 7 s in 20 s
    // gives deafness from 1000 ns to 5 s and from 7 to 20 s. The stretches must be in ascending
    // order and must not overlap.
    for (const auto& stretch : heard) {
        options.deafness.append({1, deafFrom, stretch.first});
        deafFrom = stretch.second;
    }
    options.deafness.append({1, deafFrom, seconds * second});
    return options;
}

ClockedChain::Options ClockedChain::deafRing(qint64 packetCount, qint64 seconds, quint32 numberStride, quint32 seed)
{
    Options options;
    options.seed = seed;
    options.packetCount = packetCount;
    options.numberStride = numberStride;
    options.ring = true;
    options.switchesPerMs = 0;
    const qint64 end = seconds * second;
    for (int node = 0; node < 4; ++node) {
        options.clocks.append({qint64(node * 11 + 5) * second, double(node * 7 - 10), 50000000, 0, end});
        // Each node is deaf for a third of the time, starting a sixth after the one before: in 60
        // s these are about 0 to 20, 10 to 30, 20 to 40 and 30 to 50 s.
        const qint64 from = node * end / 6;
        options.deafness.append({node, from + 1000, from + end / 3});
    }
    return options;
}

ClockedChain::Options ClockedChain::withoutNotificationsAtRandom(Options options, double share, quint32 seed)
{
    // A generator of its own, so that choosing the nodes does not disturb the draws of the trace
    // itself. A share of 0 picks no node and a share of 1 or more picks every node.
    TraceRandom random(seed * 69069u + 1013904223u);
    options.withoutNotifications.clear();
    for (int node = 0; node < options.clocks.size(); ++node) {
        if (share >= 1 || double(random.next()) / 4294967296.0 < share)
            options.withoutNotifications.append(node);
    }
    return options;
}

ClockedChain::Options ClockedChain::family(quint32 seed, int longestBadRun)
{
    TraceRandom random(seed * 40503u + 977u);
    Options options;
    options.seed = seed;
    const int nodes = int(random.between(2, 8));
    options.star = nodes > 2 && random.next() % 2 == 0;
    options.bothDirections = random.next() % 3 != 0;
    // From 10 ms to 25 s, about evenly on a logarithmic scale.
    const qint64 duration = qint64(1e7 * std::pow(2500.0, double(random.between(0, 1000)) / 1000.0));
    const quint32 rates[] = {32768, 1000000, 33333333, 100000000, 1000000000, 2000000000};
    for (int node = 0; node < nodes; ++node) {
        Clock clock;
        clock.bootNs = random.between(0, 200) * second;
        clock.driftPpm = double(random.between(-20, 20));
        clock.freeRunning = random.next() % 3 == 0;
        // Free-running clocks take only the two fastest rates, 1 and 2 GHz, whose 32-bit counters
        // wrap about every 4.29 and 2.15 s.
        clock.counterHz = clock.freeRunning ? rates[4 + random.next() % 2] : rates[random.next() % 6];
        // Starts lie in the first third and ends in the last quarter, so every two windows
        // overlap. Node 0 covers the beginning and node 1 the end of the whole duration.
        clock.traceStartNs = node == 0 ? 0 : random.between(0, duration / 3);
        clock.traceEndNs = duration - (node == 1 ? 0 : random.between(0, duration / 4));
        options.clocks.append(clock);
        options.sendShares.append(double(random.between(1, 25)) / 5.0);
        options.firstNumbers.append(quint32(random.between(1, 65535)));
        if (random.next() % 3 == 0) {
            const qint64 from = random.between(clock.traceStartNs, clock.traceEndNs);
            options.deafness.append({node, from, from + random.between(0, (clock.traceEndNs - from) / 2)});
        }
        for (int run = int(random.between(0, 3)); run > 0; --run) {
            options.badRuns.append({node, double(random.between(0, 1000)) / 1000.0, int(random.between(1, longestBadRun)),
                                    BadKind(random.next() % badKinds), random.next() % 2 == 0});
        }
    }
    options.packetCount = random.between(100, 20000);
    const quint32 strides[] = {1, 16, 64, 256, 1024};
    options.numberStride = strides[random.next() % 5];
    // A packet may reach a node up to about a millisecond after later ones: the numbers
    // a sender uses in a millisecond stay well below a quarter round, which the reader
    // takes for late events.
    double mostShare = 0;
    double allShares = 0;
    for (const double share : options.sendShares) {
        mostShare = std::max(mostShare, share);
        allShares += share;
    }
    // With 20000 packets in 1 s and a sender holding half the shares this is 10 per ms; a stride
    // of 1024 then uses 10240 numbers per ms, over the limit, and is cut to 256.
    const double busiestPerMs = double(options.packetCount) * mostShare / allShares / (double(duration) / 1e6);
    while (options.numberStride > 1 && double(options.numberStride) * busiestPerMs > 8192)
        options.numberStride /= 4;
    options.untracedPackets = random.next() % 2 == 0;
    // A free-running low counter tells the steps of its trace only while they are shorter
    // than half its period: such traces log a switch every millisecond or so.
    bool freeRunning = false;
    for (const Clock& clock : options.clocks)
        freeRunning = freeRunning || clock.freeRunning;
    options.switchesPerMs = random.next() % 2 == 0 && !freeRunning ? 0 : random.between(1, 4);
    return options;
}

ClockedChain::ClockedChain(const Options& chainOptions)
    : options(chainOptions)
{
    const int nodes = options.clocks.size();
    TraceRandom random(options.seed * 2654435761u + 12345u);
    std::vector<std::vector<Event>> planned(size_t(qMax(nodes, 0)));

    // Task switches all through each window, the first at its start (or as long after it as
    // the options say).
    for (int node = 0; node < nodes; ++node) {
        const Clock& clock = options.clocks[node];
        // Steps are uniform from 1 ns up to the gap, so they average half of it: 4 switches per ms
        // give a gap of 500000 ns and a mean step of 250000 ns. With 0 the gap is the window's
        // end, which leaves just a few switches.
        const qint64 gap = options.switchesPerMs > 0 ? 2000000 / options.switchesPerMs : clock.traceEndNs;
        for (qint64 at = clock.traceStartNs + options.firstSwitchAfterNs; at <= clock.traceEndNs;
             at += 1 + random.between(0, gap))
            planned[size_t(node)].push_back({at, 0, 1, entity(node + 1, 1 + int(random.next() % taskCount)), -1});
    }

    // Packets between two nodes, routed by the ones between them, leaving while every
    // node on the way traces (or, with untraced packets, while the sender does).
    struct Send {
        int node;
        qint64 at;
        qint64 packet;
    };
    std::vector<Send> sends;
    // The whole span must lie in the window and touch no deaf time, so an arrival and its
    // completion are both planned or both left out.
    const auto traces = [&](int node, qint64 from, qint64 to) {
        if (from < options.clocks[node].traceStartNs || to > options.clocks[node].traceEndNs)
            return false;
        for (const Deafness& deaf : options.deafness) {
            if (deaf.node == node && from <= deaf.toNs && to >= deaf.fromNs)
                return false;
        }
        return true;
    };
    const auto path = [&](int from, int to) {
        std::vector<int> way{from};
        if (options.star && from != 0 && to != 0) {
            way.push_back(0);
        } else if (!options.star) {
            int step = to > from ? 1 : -1;
            if (options.ring) {
                const int upward = ((to - from) % nodes + nodes) % nodes;
                // The shorter way round wins, and a tie goes upward: of 4 nodes, 0 to 2 runs
                // through 1, and 3 to 0 is a single step. Adding the node count before the
                // remainder keeps the index from going negative.
                step = upward <= nodes - upward ? 1 : -1;
            }
            for (int node = (from + step + nodes) % nodes; node != to; node = (node + step + nodes) % nodes)
                way.push_back(node);
        }
        way.push_back(to);
        return way;
    };
    const auto notifies = [&](int node) { return !options.withoutNotifications.contains(node); };
    double allShares = 0;
    for (int node = 0; node < nodes; ++node)
        allShares += options.sendShares.value(node, 1.0);
    const auto drawSender = [&] {
        if (options.sendShares.isEmpty())
            return int(random.next() % quint32(nodes));
        // Takes each node's share off a draw from the total until it falls below 0. With shares 1
        // and 3, a draw of 2.5 gives node 1. The last node catches what rounding may leave.
        double pick = double(random.next()) / 4294967296.0 * allShares;
        for (int node = 0; node < nodes; ++node) {
            pick -= options.sendShares.value(node, 1.0);
            if (pick < 0)
                return node;
        }
        return nodes - 1;
    };
    // An upper bound for one hop: the random delay is capped at 20 spreads below, and 50000 ns
    // exceeds the longest handling time of 15000 ns.
    const qint64 slowestHop = options.linkLatencyNs + 20 * options.latencySpreadNs + 50000;
    // Draws without a common window are skipped, so the attempts are bounded and fewer packets
    // than asked for may result. The member packets counts only those made, which keeps packet
    // indices without gaps.
    for (qint64 attempt = 0; nodes > 1 && packets < options.packetCount && attempt < 4 * options.packetCount; ++attempt) {
        int from = drawSender();
        int to = int(random.next() % quint32(nodes - 1));
        // Steps over the sender so that no packet goes to its own node: of 4 nodes with sender 1,
        // the draws 0, 1, 2 become 0, 2, 3.
        to += to >= from ? 1 : 0;
        if (!options.bothDirections && from > to)
            std::swap(from, to);
        const std::vector<int> way = path(from, to);
        qint64 start = 0;
        qint64 end = std::numeric_limits<qint64>::max();
        for (size_t hop = 0; hop < (options.untracedPackets ? 1 : way.size()); ++hop) {
            start = std::max(start, options.clocks[way[hop]].traceStartNs + 1000);
            end = std::min(end, options.clocks[way[hop]].traceEndNs);
        }
        // Leaves time for the slowest possible trip, so that a packet sent at the last moment
        // still arrives before the windows considered here end.
        end -= qint64(way.size() - 1) * slowestHop;
        if (end <= start)
            continue;
        const int sender = entity(from + 1, packetPort);
        qint64 at = random.between(start, end);
        sends.push_back({from, at, packets});
        planned[size_t(from)].push_back({at, 4, sender, 0, packets});
        // Drawn even if the node gives no notifications, so that leaving them out does not change
        // the times of all later packets.
        const qint64 sentNotified = at + random.between(8000, 20000);
        if (notifies(from))
            planned[size_t(from)].push_back({sentNotified, -4, sender, 0, packets});
        for (size_t hop = 1; hop < way.size(); ++hop) {
            const int node = way[hop];
            at += options.linkLatencyNs + std::min(random.exponential(options.latencySpreadNs), 20 * options.latencySpreadNs);
            const int type = node == to ? 6 : 5;
            const qint64 handled = node == to ? random.between(3000, 10000) : random.between(5000, 15000);
            if (traces(node, at, at + handled)) {
                planned[size_t(node)].push_back({at, type, sender, int(hop) << 16, packets});
                if (notifies(node))
                    planned[size_t(node)].push_back({at + handled, -type, sender, int(hop) << 16, packets});
            }
            // Time moves on even where the node records nothing, since the packet still passes
            // through it. The nodes after it then see it at a plausible time.
            at += handled;
        }
        ++packets;
    }

    // Each sender numbers its packets in the order it sends them.
    std::stable_sort(sends.begin(), sends.end(), [](const Send& a, const Send& b) { return a.at < b.at; });
    std::vector<int> numbers(size_t(packets), 0);
    std::vector<qint64> sent(size_t(qMax(nodes, 0)), 0);
    wraps = QVector<int>(nodes, 0);
    QVector<int> lastNumbers(nodes, 0);
    for (const Send& send : sends) {
        int number = 0;
        // The number 0 is never given: a sender at 65535 with stride 1 goes on with 1. The skipped
        // step still counts in sent, so the following numbers keep their stride.
        while (number == 0) {
            const qint64 first = options.firstNumbers.value(send.node, 1);
            number = int((first + sent[size_t(send.node)]++ * qint64(options.numberStride)) & 0xFFFF);
        }
        // A number below the sender's last one means it has passed the end of the 16-bit range, so
        // wraps holds the rounds each node completed.
        wraps[send.node] += number < lastNumbers[send.node] ? 1 : 0;
        lastNumbers[send.node] = number;
        numbers[size_t(send.packet)] = number;
    }

    for (int node = 0; node < nodes; ++node) {
        std::vector<Event>& list = planned[size_t(node)];
        for (Event& event : list) {
            if (event.packet >= 0)
                event.param2 |= numbers[size_t(event.packet)];
        }
        // Events were planned packet by packet and must be in time order before the counters are
        // read, because the search for wraps and runs compares neighbours. The stable sort keeps
        // events of one instant in the order they were planned.
        std::stable_sort(list.begin(), list.end(), [](const Event& a, const Event& b) { return a.trueNs < b.trueNs; });
        std::vector<Counters> readings;
        readings.reserve(list.size());
        for (const Event& event : list)
            readings.push_back(countersAt(options.clocks[node], localNs(node, event.trueNs)));
        // The log must be appended before document() runs, which fills it through events.last().
        // Events and documents thus share the node's index.
        events.append(QVector<Logged>());
        documents.append(document(options, node, list, readings, random, &events.last()));
    }
}

QStringList ClockedChain::write(const QString& folder) const
{
    return TraceText::writeNodeFiles(folder, nodeCount(), [this](QIODevice& file, int node) {
        // The callback's node numbers start at 1, the documents at 0. A write that takes fewer
        // bytes than the document has counts as failed.
        const QByteArray& document = documents[node - 1];
        return file.write(document) == document.size();
    });
}

// Boot time plus true time stretched by the drift: with a boot at 37.25 s and 12 ppm, a true time
// of 1 s reads as 38.250012 s.
double ClockedChain::localNs(int node, qint64 trueNs) const
{
    const Clock& clock = options.clocks[node];
    return double(clock.bootNs) + double(trueNs) * (1.0 + clock.driftPpm * 1e-6);
}

// Times are relative to the first good event, since a bad one has no usable reading to start from.
// If no event is good, the start of the window stands in.
qint64 ClockedChain::originNs(int node) const
{
    for (const Logged& event : events[node]) {
        if (!event.bad)
            return event.trueNs;
    }
    return options.clocks[node].traceStartNs;
}

// The boot time cancels out in the difference, which leaves the true distance from the node's
// origin scaled by its drift.
qint64 ClockedChain::relativeTime(int node, qint64 trueNs) const
{
    return std::llround(localNs(node, trueNs) - localNs(node, originNs(node)));
}

qint64 ClockedChain::driftFloor(int node) const
{
    double floor = 0;
    for (int other = 0; other < nodeCount(); ++other) {
        const qint64 start = std::max(clock(node).traceStartNs, clock(other).traceStartNs);
        const qint64 end = std::min(clock(node).traceEndNs, clock(other).traceEndNs);
        // Clocks of 12 and -35 ppm that share 1.9 s drift apart by 47e-6 times 1.9e9, or 89300 ns.
        // The result is the largest such value over the other nodes, and 0 if no window overlaps.
        if (other != node && end > start)
            floor = std::max(floor, std::abs(clock(node).driftPpm - clock(other).driftPpm) * 1e-6 * double(end - start));
    }
    return std::llround(floor);
}

qint64 ClockedChain::eventError(const QVector<qint64>& displacements, int node, const QVector<Record>& records) const
{
    const QVector<Logged>& logged = events[node];
    double worst = -1;
    int next = 0;
    for (const Record& record : records) {
        if (record.type == 0 && record.task == 0)
            continue; // a switch that the reader adds before a packet event
        // More records than logged events means the two can no longer be paired, so the result is
        // -1, as it is when records are missing at the end or no event was good.
        if (next >= logged.size())
            return -1;
        const Logged& event = logged[next++];
        // The entry has been passed already, so a bad event keeps the pairing in step while its
        // time is left out of the error.
        if (event.bad)
            continue;
        const double drawn = double(record.relTs) + double(displacements[node]);
        // Its own clock first: the reader's error alone.
        worst = std::max(worst, std::abs(double(record.relTs) - double(relativeTime(node, event.trueNs))));
        for (int other = 0; other < nodeCount(); ++other) {
            if (other != node && event.trueNs >= clock(other).traceStartNs && event.trueNs <= clock(other).traceEndNs) {
                // Where the other node would draw the same true instant if it were read perfectly,
                // so its own reading errors do not count against this node.
                const double otherDrawn = double(relativeTime(other, event.trueNs)) + double(displacements[other]);
                worst = std::max(worst, std::abs(drawn - otherDrawn));
            }
        }
    }
    return next == logged.size() ? std::llround(worst) : -1;
}

// Uses the clocks and displacements only and no records, so it shows how well the nodes are placed
// apart from reading errors. A node that shares no time with another gives 0.
qint64 ClockedChain::placementError(const QVector<qint64>& displacements, int node) const
{
    double worst = 0;
    for (int other = 0; other < nodeCount(); ++other) {
        const qint64 start = std::max(clock(node).traceStartNs, clock(other).traceStartNs);
        const qint64 end = std::min(clock(node).traceEndNs, clock(other).traceEndNs);
        if (other == node || end < start)
            continue;
        // The clocks run linearly, so the error is largest at an end of the common time.
        for (const qint64 at : {start, end}) {
            const double drawn = double(relativeTime(node, at)) + double(displacements[node]);
            const double otherDrawn = double(relativeTime(other, at)) + double(displacements[other]);
            worst = std::max(worst, std::abs(drawn - otherDrawn));
        }
    }
    return std::llround(worst);
}
