// The clock alignment of a view's nodes: how close it puts them to their true places,
// and what it costs as packets grow, with the real reader and view:
//
//   vesprin-align-bench [--packets N ...]
//
// Accuracy: four nodes on a chain over 2 s (each with its own boot time, a drift of 10 to
// 60 ppm, its own counter rate and trace window; packets routed along the chain in both
// directions), with 8, 100, 1,000 and about 2,500 packets, 10 seeds each. For every node
// the largest distance of its events from events that another node logged at the same
// instant, once the view has placed them (goal: under 1 ms), as the worst and the median
// over the seeds. A seed that gives a node no packet at all (possible with 8) leaves that
// node unaligned and is not counted. With every node linked, what is left is the drift:
// one constant per node cannot follow two clocks that run apart by 95 ppm over 1.9 s
// closer than about 90 us at the ends.
// Cost (default 25,000, 50,000 and 100,000 packets): the same chain; the time to read the
// packets of the four nodes (once per node) and to estimate the six pairs, the best of 5
// (goal at 100,000: well under 1 s, growing no faster than n log n).
//
//   vesprin-align-bench --wrapped [--packets N ...]
//
// Packet numbers that wrap, 10 seeds each: the four nodes with windows that start in
// different rounds of the senders' numbers (numbers moving on by 64 or by 16 per packet),
// and two nodes that use every number, the second tracing the last second of 4 s.
// Cost on long wrapped traces (default 350,000, 700,000 and 1,400,000 packets over 20 s
// between two nodes, the second tracing the last 5 s: each sender's numbers wrap about
// 2.7, 5.3 and 10.7 times): the time to read both nodes' packets, and to align the
// pair, the best of 3, on the wall clock and in processor time (on a virtual machine the
// first touch of fresh memory can cost more than the work).
//
//   vesprin-align-bench --hostile [--packets N ...]
//
// Cost on hostile input (default 150,000 and 600,000 packets): 8 nodes on a chain over 25 s
// whose numbers move on by 256 (a round of a sender's numbers takes a few tenths of a
// second), each node deaf 20 times for 0.2 to 0.5 s (the senders' packets split into many
// stretches), 20 runs of 1 to 8 bad counter values on
// every node and traces that open with 20 ms of packet events before their first task
// switch: the time to read the packets of the eight nodes and to align the 28 pairs, and
// to add the nodes to a view, the best of 3.
//
//   vesprin-align-bench --big-arrows [--repaints]
//
// The arrows of 12 nodes on a chain over 25 s, 600,000 packets both ways with numbers
// moving on by 4 (wrapping about 7 times), first with notifications, then without: the
// check of every arrow and the time of one lookup, then the repaints as below.
//
//   vesprin-align-bench --family [--seeds N] [--first S] [--without SHARE]
//
// The family sweep (default 300 seeds from 1): random sets of 2 to 8 nodes on a chain or
// a star, packets one way or both, 10 ms to 25 s, low counters that run free through
// 2^32, numbers that wrap, windows in different rounds, senders of different rates,
// nodes deaf for stretches and runs of 1 to 8 bad counter values anywhere
// (ClockedChain::family), after the four sets that once went wrong; each node leaves the
// notifications of its packet events out with the chance SHARE (default 0). For every node that
// holds packets, the worst distance of its events that are not bad from where their own
// clock and the nodes that traced at the same instants put them, against 1 ms plus the
// drift that one constant per node must leave; the rows that miss it are printed.
//
//   vesprin-align-bench --arrows [--seeds N] [--first S] [--without SHARE] [--no-paint | --repaints]
//
// The packet arrows against the packets the generator made (PacketArrowCheck): for every
// packet event of every node, the arrows the chart draws beside those of the packet's
// true route. Sets: node 1 sending 4,000 packets/s to node 2 over 60 s, which hears it
// only 10-12 s and 30-32 s, or 5-8 s, 25-26 s and 45-50 s; the 8-node chain of 25 s
// with packets both ways and wrapping numbers; the same 8 nodes as a star; then sets whose
// traces lack the notification events: a ring of 4 nodes over 28 s at 2,659 packets/s,
// each deaf for a third of it, in turns (numbers moving on by 16), viewed whole and as
// its first two nodes; two nodes exchanging 600,000 packets over 20 s, the second without
// notifications; the receiver hearing 10-12 s and 30-32 s, without notifications; the two
// nodes exchanging 600,000 packets with traces of packet events only. Then the
// family sweep (default 300 seeds from 1), in which each node leaves its notifications
// out with the chance SHARE (default 0; 1: every node). Per set: the arrows drawn, those that join two
// packets or the wrong hop of one, the true ones missing, the time the view takes to add
// the nodes (aligning them and pairing their packets), and the time one arrow lookup
// takes (a repaint makes one per packet event drawn, at most one per pixel column and
// node). Then, unless --no-paint, the 8-node chain in a 1600 x 900 chart, from fitted to zoomed in as far as
// the chart goes, the middle of the trace in view: the median of 5 repaints at each
// zoom step in processor time, with the arrows they drew (goal: under 16 ms each).
// --repaints leaves out everything but the repaints, here and with --big-arrows.
//
//   vesprin-align-bench --placement [--nodes N ...]
//
// The placement of many nodes from their pairs alone (default 50, 100, 200 and 400 nodes):
// each pair shares packets with the chance of one half, a third of those pass one way
// only, a third of the two-way pairs drift 2 ms apart while their packets pass, and one
// pair in ten lies a round (40 ms) off; the time to place the nodes, the best of 3.
#include "ThreadClock.h"
#include "arrowcheck/PacketArrowCheck.h"
#include "chartstage/ChartStage.h"
#include "model/Tracer.h"
#include "resources/VesprinResources.h"
#include "model/Node.h"
#include "model/TimeCourse.h"
#include "model/TraceTables.h"
#include "tracegen/ClockedChain.h"
#include "widgets/ViewerPrompt.h"
#include "widgets/view/ClockAlignment.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr int seeds = 10;
constexpr int costRuns = 5;

// Tells nobody anything: the benchmark aligns clocks many times.
class SilentPrompt : public ConsolePrompt
{
public:
    void information(const QString&, const QString&) override {}
};

std::vector<std::unique_ptr<Node>> loadChain(const ClockedChain& chain, const TraceTables& tables)
{
    QTemporaryDir folder;
    std::vector<std::unique_ptr<Node>> nodes;
    try {
        for (const QString& path : chain.write(folder.path()))
            nodes.push_back(std::make_unique<Node>(path, nullptr, FROM_TRACER, tables));
    } catch (const QString& message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        nodes.clear();
    }
    return nodes;
}

void viewAll(const std::vector<std::unique_ptr<Node>>& nodes, ViewRoot* root)
{
    for (const auto& node : nodes)
        root->addNode(node.get());
}

// The chain's nodes read and added to the view; false when a trace does not read.
bool loadAndView(const ClockedChain& chain, const TraceTables& tables, std::vector<std::unique_ptr<Node>>* nodes,
                 ViewRoot* root)
{
    *nodes = loadChain(chain, tables);
    if (nodes->size() != size_t(chain.nodeCount()))
        return false;
    viewAll(*nodes, root);
    return true;
}

// The displacements a view gives the chain's nodes; empty when a node shares no packet
// with the others, which leaves it where it is.
QVector<qint64> viewDisplacements(const std::vector<std::unique_ptr<Node>>& nodes)
{
    SilentPrompt prompt;
    ViewRoot root(prompt);
    viewAll(nodes, &root);
    QVector<qint64> displacements;
    for (int row = 0; row < root.childCount(); ++row) {
        if (root.viewNode(row)->packetTimes().packets().empty())
            return {};
        displacements << root.viewNode(row)->displacement;
    }
    return displacements;
}

bool benchAccuracy(const TraceTables& tables)
{
    std::printf("placement error of the four nodes of a 2 s chain, worst / median of %d seeds, in us\n", seeds);
    std::printf("%8s %8s  %-19s %-19s %-19s %-19s\n", "packets", "written", "node 1", "node 2", "node 3", "node 4");
    for (const qint64 packets : {qint64(8), qint64(100), qint64(1000), qint64(2500)}) {
        std::vector<std::vector<double>> errors(4);
        qint64 written = 0;
        int unlinked = 0;
        for (int seed = 1; seed <= seeds; ++seed) {
            const ClockedChain chain(ClockedChain::fourNodes(packets, quint32(seed)));
            const auto nodes = loadChain(chain, tables);
            if (nodes.size() != 4)
                return false;
            written = chain.packetsWritten();
            const QVector<qint64> displacements = viewDisplacements(nodes);
            unlinked += displacements.isEmpty() ? 1 : 0;
            for (int node = 0; node < 4 && !displacements.isEmpty(); ++node)
                errors[size_t(node)].push_back(chain.placementError(displacements, node) / 1000.0);
        }
        std::printf("%8lld %8lld ", static_cast<long long>(packets), static_cast<long long>(written));
        for (auto& node : errors) {
            std::sort(node.begin(), node.end());
            std::printf(" %8.1f / %-8.1f", node.back(), node[node.size() / 2]);
        }
        if (unlinked > 0)
            std::printf(" (%d of %d seeds left a node without a packet: not counted)", unlinked, seeds);
        std::printf("\n");
    }
    return true;
}

bool benchWrappedAccuracy(const TraceTables& tables)
{
    struct Set {
        const char* name;
        std::function<ClockedChain::Options(quint32 seed)> options;
    };
    const Set sets[] = {
        {"4 nodes, 20,000 packets, numbers by 64",
         [](quint32 seed) { return ClockedChain::fourNodesInRounds(20000, 64, seed); }},
        {"4 nodes, 40,000 packets, numbers by 16",
         [](quint32 seed) { return ClockedChain::fourNodesInRounds(40000, 16, seed); }},
        {"2 nodes, 200,000 packets, every number", [](quint32 seed) { return ClockedChain::wrappedPair(200000, 4, seed); }},
    };
    std::printf("\nwrapped numbers: placement error, worst / median of %d seeds, in us (wraps of node 1)\n", seeds);
    for (const Set& set : sets) {
        std::vector<std::vector<double>> errors;
        int fewestWraps = INT_MAX;
        int mostWraps = 0;
        for (int seed = 1; seed <= seeds; ++seed) {
            const ClockedChain chain(set.options(quint32(seed)));
            const auto nodes = loadChain(chain, tables);
            if (nodes.size() != size_t(chain.nodeCount()))
                return false;
            fewestWraps = std::min(fewestWraps, chain.numberWraps(0));
            mostWraps = std::max(mostWraps, chain.numberWraps(0));
            const QVector<qint64> displacements = viewDisplacements(nodes);
            errors.resize(nodes.size());
            for (int node = 0; node < chain.nodeCount() && !displacements.isEmpty(); ++node)
                errors[size_t(node)].push_back(chain.placementError(displacements, node) / 1000.0);
        }
        std::printf("%-40s (%d-%d) ", set.name, fewestWraps, mostWraps);
        for (auto& node : errors) {
            std::sort(node.begin(), node.end());
            if (!node.empty())
                std::printf(" %8.1f / %-8.1f", node.back(), node[node.size() / 2]);
        }
        std::printf("\n");
    }
    return true;
}

bool benchWrappedCost(qint64 packets, const TraceTables& tables)
{
    const ClockedChain chain(ClockedChain::wrappedPair(packets, 20));
    const auto nodes = loadChain(chain, tables);
    if (nodes.size() != 2)
        return false;
    // Wall-clock and processor time of reading both nodes' packets and of aligning them.
    double best[2][2] = {};
    qint64 displacement = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const double started = threadMilliseconds();
        const PacketTimes first(nodes[0].get());
        const PacketTimes second(nodes[1].get());
        const double reading[2] = {timer.nsecsElapsed() / 1e6, threadMilliseconds() - started};
        displacement = ClockAlignment::pairDisplacement(first, second);
        const double aligning[2] = {timer.nsecsElapsed() / 1e6 - reading[0],
                                    threadMilliseconds() - started - reading[1]};
        for (int clock = 0; clock < 2; ++clock) {
            best[0][clock] = run == 0 ? reading[clock] : std::min(best[0][clock], reading[clock]);
            best[1][clock] = run == 0 ? aligning[clock] : std::min(best[1][clock], aligning[clock]);
        }
    }
    const qint64 error = chain.placementError({0, displacement}, 1);
    std::printf("2 nodes, %8lld packets, numbers wrapping %2d / %2d times: reading the packets %7.1f ms (CPU %7.1f), "
                "aligning %7.1f ms (CPU %7.1f); node 2 %.1f us off\n",
                static_cast<long long>(chain.packetsWritten()), chain.numberWraps(0), chain.numberWraps(1), best[0][0],
                best[0][1], best[1][0], best[1][1], error / 1000.0);
    return true;
}

// Each node's packets read, and every pair aligned; the displacements added to *sum.
std::vector<PacketTimes> readAndAlign(const std::vector<std::unique_ptr<Node>>& nodes, qint64* sum)
{
    std::vector<PacketTimes> times;
    for (const auto& node : nodes)
        times.emplace_back(node.get());
    for (size_t a = 0; a < times.size(); ++a)
        for (size_t b = a + 1; b < times.size(); ++b)
            *sum += ClockAlignment::pairDisplacement(times[a], times[b]);
    return times;
}

bool benchCost(qint64 packets, const TraceTables& tables)
{
    const ClockedChain chain(ClockedChain::fourNodes(packets));
    const auto nodes = loadChain(chain, tables);
    if (nodes.size() != 4)
        return false;
    double best = 0;
    qint64 sum = 0;
    for (int run = 0; run < costRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const std::vector<PacketTimes> times = readAndAlign(nodes, &sum);
        const double ms = timer.nsecsElapsed() / 1e6;
        best = run == 0 ? ms : std::min(best, ms);
    }
    std::printf("4 nodes, %7lld packets: aligning %8.1f ms (goal < 1000 ms: %s)   [checksum %lld]\n",
                static_cast<long long>(chain.packetsWritten()), best, best < 1000 ? "met" : "MISSED",
                static_cast<long long>(sum));
    return true;
}

ClockedChain::Options hostileChain(qint64 packets)
{
    constexpr qint64 ms = 1000000;
    ClockedChain::Options options = ClockedChain::wrappedChain(8, packets, 256);
    options.firstSwitchAfterNs = 20 * ms;
    options.switchesPerMs = 1;
    quint32 draw = 12345;
    const auto next = [&draw](quint32 below) {
        draw = draw * 1103515245u + 12345u;
        return (draw >> 8) % below;
    };
    for (int node = 0; node < 8; ++node) {
        for (int deaf = 0; deaf < 20; ++deaf) {
            const qint64 from = qint64(next(24000)) * ms;
            options.deafness.append({node, from, from + qint64(200 + next(301)) * ms});
        }
        for (int run = 0; run < 20; ++run) {
            ClockedChain::BadRun bad;
            bad.node = node;
            bad.at = (run + 0.5) / 20;
            bad.length = int(1 + next(8));
            bad.kind = ClockedChain::BadKind(next(ClockedChain::badKinds));
            bad.besideWrap = false;
            options.badRuns << bad;
        }
    }
    return options;
}

bool benchHostileCost(qint64 packets, const TraceTables& tables)
{
    const ClockedChain chain(hostileChain(packets));
    const auto nodes = loadChain(chain, tables);
    if (nodes.size() != 8)
        return false;
    double bestAlign = 0;
    double bestView = 0;
    qint64 sum = 0;
    size_t stretches = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const std::vector<PacketTimes> times = readAndAlign(nodes, &sum);
        const double aligning = timer.nsecsElapsed() / 1e6;
        stretches = 0;
        for (const PacketTimes& node : times)
            for (const PacketTimes::Packet& packet : node.packets())
                stretches = std::max(stretches, size_t(packet.stretch + 1));
        timer.restart();
        viewDisplacements(nodes);
        const double viewing = timer.nsecsElapsed() / 1e6;
        bestAlign = run == 0 ? aligning : std::min(bestAlign, aligning);
        bestView = run == 0 ? viewing : std::min(bestView, viewing);
    }
    std::printf("hostile: 8 nodes, %7lld packets (up to %zu stretches of a sender on a node): reading and aligning the "
                "pairs %8.1f ms, adding the nodes to a view %8.1f ms   [checksum %lld]\n",
                static_cast<long long>(chain.packetsWritten()), stretches, bestAlign, bestView,
                static_cast<long long>(sum));
    return true;
}

// The records of a node as the checks of the generator take them.
QVector<ClockedChain::Record> recordsOf(const Node& node)
{
    QVector<ClockedChain::Record> records;
    records.reserve(node.eventCount());
    for (int i = 0; i < node.eventCount(); ++i) {
        const TraceEvent event = node.record(i);
        records.append({event.relTs, event.type, event.argument2});
    }
    return records;
}

struct FamilyResult {
    qint64 worstError = 0;   // ns
    qint64 worstExcess = 0;  // beyond 1 ms and the drift floor, ns
    int nodes = 0;
    int skipped = 0; // nodes without packets
    qint64 events = 0;
    double milliseconds = 0; // reading and aligning
};

bool familyRow(const char* name, const ClockedChain::Options& options, const TraceTables& tables, FamilyResult* total)
{
    const ClockedChain chain(options);
    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<Node>> nodes;
    SilentPrompt prompt;
    ViewRoot root(prompt);
    if (!loadAndView(chain, tables, &nodes, &root))
        return false;
    total->milliseconds += timer.nsecsElapsed() / 1e6;
    QVector<qint64> displacements;
    for (int row = 0; row < root.childCount(); ++row)
        displacements << root.viewNode(row)->displacement;
    qint64 worst = 0;
    qint64 excess = 0;
    for (int node = 0; node < chain.nodeCount(); ++node) {
        if (root.viewNode(node)->packetTimes().packets().empty()) {
            ++total->skipped;
            continue;
        }
        const qint64 error = chain.eventError(displacements, node, recordsOf(*nodes[size_t(node)]));
        if (error < 0) {
            std::printf("%s: node %d: the records do not match the events written\n", name, node + 1);
            return false;
        }
        worst = std::max(worst, error);
        excess = std::max(excess, error - 1000000 - chain.driftFloor(node));
        ++total->nodes;
        total->events += nodes[size_t(node)]->eventCount();
    }
    total->worstError = std::max(total->worstError, worst);
    total->worstExcess = std::max(total->worstExcess, excess);
    if (excess > 0 || name[0] != '#')
        std::printf("%-44s %d nodes, %7lld packets: worst %10.1f us%s\n", name, chain.nodeCount(),
                    static_cast<long long>(chain.packetsWritten()), worst / 1000.0, excess > 0 ? "  MISSED" : "");
    return true;
}

bool benchFamily(const TraceTables& tables, int firstSeed, int seedCount, double withoutShare)
{
    struct Case {
        const char* name;
        ClockedChain::Options options;
    };
    const Case cases[] = {
        {"runs of bad counter values", ClockedChain::runsOfBadValues()},
        {"bad values beside wraps of the low counter", ClockedChain::badValuesBesideWraps()},
        {"8-node chain, 25 s, numbers wrapping", ClockedChain::wrappedChainOfEight(150000, 4)},
        {"a receiver hearing stretches far apart", ClockedChain::stretchesFarApart(132000, 1)},
    };
    FamilyResult total;
    for (const Case& set : cases) {
        if (!familyRow(set.name, set.options, tables, &total))
            return false;
    }
    for (int seed = firstSeed; seed < firstSeed + seedCount; ++seed) {
        const QByteArray name = QString("#%1").arg(seed).toLatin1();
        ClockedChain::Options member = ClockedChain::family(quint32(seed), TimeCourse::longestRun);
        if (withoutShare > 0)
            member = ClockedChain::withoutNotificationsAtRandom(member, withoutShare, quint32(seed));
        if (!familyRow(name.constData(), member, tables, &total))
            return false;
    }
    std::printf("family: 4 cases and %d seeds from %d, %d nodes checked (%d without packets), %lld events: worst "
                "error %.1f us, worst beyond 1 ms and the drift floor %.1f us (%s); reading and aligning %.1f s\n",
                seedCount, firstSeed, total.nodes, total.skipped, static_cast<long long>(total.events),
                total.worstError / 1000.0, total.worstExcess / 1000.0, total.worstExcess > 0 ? "MISSED" : "met",
                total.milliseconds / 1000.0);
    return true;
}

// The arrows of one set, in a view of the nodes given (0-based; empty: all); the lookups
// timed once over every packet event.
bool arrowRow(const char* name, const ClockedChain::Options& options, const TraceTables& tables,
              PacketArrowCheck::Counts* total, double* lookupMs, qint64* lookups, QVector<int> viewed = {})
{
    const ClockedChain chain(options);
    SilentPrompt prompt;
    ViewRoot root(prompt);
    const std::vector<std::unique_ptr<Node>> nodes = loadChain(chain, tables);
    if (nodes.size() != size_t(chain.nodeCount()))
        return false;
    if (viewed.isEmpty()) {
        for (int node = 0; node < chain.nodeCount(); ++node)
            viewed << node;
    }
    QElapsedTimer timer;
    timer.start();
    for (const int node : viewed)
        root.addNode(nodes[size_t(node)].get());
    const double viewingMs = timer.nsecsElapsed() / 1e6;
    const PacketArrowCheck::Counts counts = PacketArrowCheck::check(chain, root, viewed);
    timer.start();
    qint64 events = 0;
    qint64 arrows = 0;
    for (int row = 0; row < root.childCount(); ++row) {
        const ViewNode& own = *root.viewNode(row);
        for (int i = 0; i < own.node->eventCount(); ++i) {
            const TraceEvent record = own.node->record(i);
            if (isPacketEvent(record.type)) {
                arrows += root.arrowsOf(own, i, record).size();
                ++events;
            }
        }
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    *lookupMs += ms;
    *lookups += events;
    *total += counts;
    if (!counts.right() || name[0] != '#')
        std::printf("%-44s %d nodes, %7lld packets: %s; viewing %.0f ms, lookup %.2f us%s\n", name,
                    chain.nodeCount(), static_cast<long long>(chain.packetsWritten()), qPrintable(counts.text()),
                    viewingMs, events > 0 ? ms * 1000 / double(events) : 0.0, counts.right() ? "" : "  WRONG");
    return arrows >= 0;
}

// Repaints of a set's chart at every zoom step, arrows and all: the first paint at each
// step apart (it builds what the chart keeps of each node, and looks up the arrows that
// come into view within its budget; the rest are looked up as the chart does it, between
// repaints), then the median of 5 at each step, in processor time.
bool benchArrowPainting(const char* name, const ClockedChain::Options& options, const TraceTables& tables)
{
    const ClockedChain chain(options);
    const auto nodes = loadChain(chain, tables);
    if (nodes.size() != size_t(chain.nodeCount()))
        return false;
    qint64 events = 0;
    for (const auto& node : nodes)
        events += node->eventCount();
    SilentPrompt prompt;
    Tracer tracer(prompt);
    tracer.buildTables();
    ChartStage stage(prompt);
    QList<Node*> shown;
    for (const auto& node : nodes)
        shown << node.get();
    QElapsedTimer adding;
    adding.start();
    EventChart& chart = stage.chartOver(tracer, shown, "/bench/project");
    std::printf("%s: %d nodes, %lld events; adding them to a view %.0f ms\n", name, chain.nodeCount(),
                static_cast<long long>(events), adding.nsecsElapsed() / 1e6);
    chart.setAttribute(Qt::WA_DontShowOnScreen);
    chart.resize(1600, 900);
    chart.show();
    QApplication::processEvents();
    QImage image(chart.viewport()->size(), QImage::Format_RGB32);
    while (chart.zoomOut()) {
    }
    double worst = 0;
    double worstFirst = 0;
    double lookingUp = 0;
    const auto paintOnce = [&]() {
        const double started = threadMilliseconds();
        QPainter painter(&image);
        chart.paintChart(painter, image.rect());
        return threadMilliseconds() - started;
    };
    for (int step = 0;; ++step) {
        chart.setHorizontalValue(chart.contentWidth() / 2 - image.width() / 2);
        // The first repaint at a step looks up the arrows that come into view while its
        // budget lasts; the chart looks up the rest while the event loop is idle.
        const double first = paintOnce();
        if (step == 0)
            std::printf("first paint %.2f ms\n", first);
        else
            worstFirst = std::max(worstFirst, first);
        const double started = threadMilliseconds();
        while (chart.arrowsPending())
            QApplication::processEvents();
        lookingUp += threadMilliseconds() - started;
        std::vector<double> ms;
        for (int paint = 0; paint < 5; ++paint)
            ms.push_back(paintOnce());
        std::sort(ms.begin(), ms.end());
        worst = std::max(worst, ms[ms.size() / 2]);
        if (step % 4 == 0)
            std::printf("zoom step %2d, %10.4g px/ns: repaint %6.2f ms (the step's first %6.2f ms), %lld arrows\n",
                        step, chart.scale(), ms[ms.size() / 2], first,
                        static_cast<long long>(chart.lastPaintStatistics().arrowsDrawn));
        if (!chart.zoomIn())
            break;
    }
    std::printf("%s: the first repaints at the steps after the first %.2f ms at most; arrows looked up between "
                "repaints %.0f ms in all\n",
                name, worstFirst, lookingUp);
    std::printf("%s, 1600 x 900: slowest repaint %.2f ms (goal < 16 ms: %s)\n", name, worst,
                worst < 16 ? "met" : "MISSED");
    return true;
}

bool benchArrows(const TraceTables& tables, int firstSeed, int seedCount, double withoutShare, bool paint,
                 bool repaintsOnly)
{
    if (repaintsOnly)
        return benchArrowPainting("8-node chain", ClockedChain::wrappedChainOfEight(150000, 4), tables);
    constexpr qint64 second = 1000000000;
    ClockedChain::Options star = ClockedChain::wrappedChainOfEight(150000, 4);
    star.star = true;
    const QVector<QPair<qint64, qint64>> twoStretches{{10 * second, 12 * second}, {30 * second, 32 * second}};
    ClockedChain::Options pair = ClockedChain::wrappedPair(600000, 20);
    pair.withoutNotifications = {1};
    ClockedChain::Options deafReceiver = ClockedChain::stretchesHeard(240000, 60, twoStretches);
    deafReceiver.withoutNotifications = {1};
    // No task switch in either trace: no packet relates the two in time.
    ClockedChain::Options packetsOnlyPair = ClockedChain::wrappedPair(600000, 20);
    packetsOnlyPair.firstSwitchAfterNs = 21 * second;
    ClockedChain::Options ring = ClockedChain::deafRing(74452, 28, 16);
    ring.withoutNotifications = {0, 1, 2, 3};
    struct Case {
        const char* name;
        ClockedChain::Options options;
        QVector<int> viewed;
    };
    const Case cases[] = {
        {"receiver hearing 10-12 s and 30-32 s of 60", ClockedChain::stretchesHeard(240000, 60, twoStretches), {}},
        {"receiver hearing 5-8, 25-26 and 45-50 s of 60",
         ClockedChain::stretchesHeard(240000, 60, {{5 * second, 8 * second}, {25 * second, 26 * second},
                                                   {45 * second, 50 * second}}),
         {}},
        {"8-node chain, 25 s, numbers wrapping", ClockedChain::wrappedChainOfEight(150000, 4), {}},
        {"8-node star, 25 s, numbers wrapping", star, {}},
        // Without notifications, as the trace format's own examples.
        {"ring of 4 deaf by turns, no notes, 2 viewed", ring, {0, 1}},
        {"ring of 4 deaf by turns, no notes", ring, {}},
        {"pair both ways, node 2 without notes", pair, {}},
        {"receiver without notes hearing 10-12, 30-32 s", deafReceiver, {}},
        {"pair both ways, packet events only", packetsOnlyPair, {}},
    };
    PacketArrowCheck::Counts total;
    double lookupMs = 0;
    qint64 lookups = 0;
    for (const Case& set : cases) {
        if (!arrowRow(set.name, set.options, tables, &total, &lookupMs, &lookups, set.viewed))
            return false;
    }
    int wrongSeeds = 0;
    for (int seed = firstSeed; seed < firstSeed + seedCount; ++seed) {
        const QByteArray name = QString("#%1").arg(seed).toLatin1();
        PacketArrowCheck::Counts counts;
        ClockedChain::Options member = ClockedChain::family(quint32(seed), TimeCourse::longestRun);
        if (withoutShare > 0)
            member = ClockedChain::withoutNotificationsAtRandom(member, withoutShare, quint32(seed));
        if (!arrowRow(name.constData(), member, tables, &counts, &lookupMs, &lookups))
            return false;
        wrongSeeds += counts.right() ? 0 : 1;
        total += counts;
    }
    std::printf("arrows: %d sets and %d seeds from %d, notifications left out by %.2f of the nodes (%d seeds wrong): "
                "%s; lookup %.2f us per packet event\n",
                int(std::size(cases)), seedCount, firstSeed, withoutShare, wrongSeeds, qPrintable(total.text()),
                lookups > 0 ? lookupMs * 1000 / double(lookups) : 0.0);
    return !paint || benchArrowPainting("8-node chain", ClockedChain::wrappedChainOfEight(150000, 4), tables);
}

// The arrows of a big set, with and without notifications: 12 nodes on a chain over 25 s,
// 600,000 packets both ways (numbers moving on by 4); the arrow lookup over every packet
// event, then the repaints.
bool benchBigArrows(const TraceTables& tables, bool repaintsOnly)
{
    ClockedChain::Options options = ClockedChain::wrappedChain(12, 600000, 4);
    PacketArrowCheck::Counts counts;
    double lookupMs = 0;
    qint64 lookups = 0;
    if (!repaintsOnly && !arrowRow("12-node chain, 25 s", options, tables, &counts, &lookupMs, &lookups))
        return false;
    if (!benchArrowPainting("12-node chain", options, tables))
        return false;
    options.withoutNotifications = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    if (!repaintsOnly && !arrowRow("12-node chain, 25 s, no notes", options, tables, &counts, &lookupMs, &lookups))
        return false;
    return benchArrowPainting("12-node chain without notifications", options, tables);
}

// What the pairs of `count` nodes at random places say of them (see --placement).
struct PlacementPairs {
    QVector<QVector<qint64>> matrix;
    QVector<QVector<double>> trust;
    ClockAlignment::OffsetWindows windows;
};

PlacementPairs randomPairs(int count)
{
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> share(0, 1);
    std::vector<double> places;
    for (int node = 0; node < count; ++node)
        places.push_back(std::uniform_real_distribution<double>(-1e12, 1e12)(random));
    PlacementPairs pairs{QVector<QVector<qint64>>(count, QVector<qint64>(count, 0)),
                         QVector<QVector<double>>(count, QVector<double>(count, 0)),
                         ClockAlignment::OffsetWindows(count, QVector<OffsetWindow>(count))};
    constexpr double infinity = std::numeric_limits<double>::infinity();
    for (int i = 0; i < count; ++i) {
        for (int k = i + 1; k < count; ++k) {
            if (share(random) < 0.5)
                continue;
            const double apart = places[size_t(k)] - places[size_t(i)] + (share(random) < 0.1 ? 40e6 : 0);
            const double kind = share(random);
            OffsetWindow window{apart - 50e3, apart + 50e3};
            if (kind < 1.0 / 3)
                window = share(random) < 0.5 ? OffsetWindow{apart - 50e3, infinity} : OffsetWindow{-infinity, apart + 50e3};
            else if (kind < 5.0 / 9)
                window = {apart + 1e6, apart - 1e6};
            pairs.matrix[i][k] = qint64(apart);
            pairs.matrix[k][i] = -qint64(apart);
            pairs.trust[i][k] = pairs.trust[k][i] = share(random) * 1e-3;
            pairs.windows[i][k] = window;
            pairs.windows[k][i] = {-window.high, -window.low};
        }
    }
    return pairs;
}

void benchPlacement(int count)
{
    const PlacementPairs pairs = randomPairs(count);
    double best = 0;
    qint64 sum = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QVector<qint64> placed = ClockAlignment::displacements(pairs.matrix, pairs.trust, nullptr, pairs.windows);
        const double placing = timer.nsecsElapsed() / 1e6;
        sum = std::accumulate(placed.begin(), placed.end(), qint64(0), [](qint64 a, qint64 b) {
            return qint64(quint64(a) + quint64(b));
        });
        best = run == 0 ? placing : std::min(best, placing);
    }
    std::printf("placement: %4d nodes: placing them %9.1f ms   [checksum %lld]\n", count, best,
                static_cast<long long>(sum));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    initVesprinResources();
    QList<qint64> packetCounts;
    bool wrapped = false;
    bool family = false;
    bool arrows = false;
    int firstSeed = 1;
    int seedCount = 300;
    double withoutShare = 0;
    bool paint = true;
    bool big = false;
    bool hostile = false;
    bool repaintsOnly = false;
    bool placement = false;
    QList<int> nodeCounts;
    const QStringList arguments = application.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--packets" && i + 1 < arguments.size())
            packetCounts << arguments[++i].toLongLong();
        else if (arguments[i] == "--wrapped")
            wrapped = true;
        else if (arguments[i] == "--family")
            family = true;
        else if (arguments[i] == "--arrows")
            arrows = true;
        else if (arguments[i] == "--seeds" && i + 1 < arguments.size())
            seedCount = arguments[++i].toInt();
        else if (arguments[i] == "--first" && i + 1 < arguments.size())
            firstSeed = arguments[++i].toInt();
        else if (arguments[i] == "--without" && i + 1 < arguments.size())
            withoutShare = arguments[++i].toDouble();
        else if (arguments[i] == "--no-paint")
            paint = false;
        else if (arguments[i] == "--big-arrows")
            big = true;
        else if (arguments[i] == "--hostile")
            hostile = true;
        else if (arguments[i] == "--repaints")
            repaintsOnly = true;
        else if (arguments[i] == "--placement")
            placement = true;
        else if (arguments[i] == "--nodes" && i + 1 < arguments.size())
            nodeCounts << arguments[++i].toInt();
    }
    if (placement) {
        for (const int count : nodeCounts.isEmpty() ? QList<int>{50, 100, 200, 400} : nodeCounts)
            benchPlacement(count);
        return 0;
    }
    const TraceTables tables = TraceTables::builtIn();
    if (big)
        return benchBigArrows(tables, repaintsOnly) ? 0 : 1;
    if (arrows)
        return benchArrows(tables, firstSeed, seedCount, withoutShare, paint, repaintsOnly) ? 0 : 1;
    if (family)
        return benchFamily(tables, firstSeed, seedCount, withoutShare) ? 0 : 1;
    if (hostile) {
        for (const qint64 packets : packetCounts.isEmpty() ? QList<qint64>{150000, 600000} : packetCounts) {
            if (!benchHostileCost(packets, tables))
                return 1;
        }
        return 0;
    }
    if (wrapped) {
        if (!benchWrappedAccuracy(tables))
            return 1;
        for (const qint64 packets : packetCounts.isEmpty() ? QList<qint64>{350000, 700000, 1400000} : packetCounts) {
            if (!benchWrappedCost(packets, tables))
                return 1;
        }
        return 0;
    }
    if (packetCounts.isEmpty())
        packetCounts = {25000, 50000, 100000};
    if (!benchAccuracy(tables))
        return 1;
    for (const qint64 packets : packetCounts) {
        if (!benchCost(packets, tables))
            return 1;
    }
    return 0;
}
