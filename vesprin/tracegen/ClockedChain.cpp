/*
 * Builds the XML traces of a chain of nodes whose clock errors are known. The constructor does all
 * the work, mostly in true time: it draws task switches and packets, numbers each sender's packets
 * by sending time, sorts each node's events, and only then turns their times into counter values
 * through localNs. The public methods just read what it left. relativeTime and placementError go
 * through the same localNs, so the expected times follow the clocks that wrote the traces.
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

ClockedChain::Options ClockedChain::fourNodesInRounds(qint64 packetCount, quint32 numberStride, quint32 seed)
{
    Options options = fourNodes(packetCount, seed);
    options.clocks[1].traceStartNs = 400000000;
    options.clocks[2].traceStartNs = 900000000;
    options.clocks[3].traceStartNs = 200000000;
    options.numberStride = numberStride;
    options.untracedPackets = true;
    // Even at 0 the constructor logs a task event at the start of each window, which relativeTime
    // takes as its zero.
    options.switchesPerMs = 0;
    return options;
}

ClockedChain::Options ClockedChain::wrappedPair(qint64 packetCount, qint64 seconds, quint32 seed)
{
    Options options;
    options.packetCount = packetCount;
    options.seed = seed;
    // The second window opens after three quarters of the time: with 100 seconds it runs from 75 s
    // to 100 s, while the first node sends from the beginning.
    options.clocks = {{100000000000, 0, 50000000, 0, seconds * second},
                      {37000000000, 20, 33333333, seconds * second / 4 * 3, seconds * second}};
    options.untracedPackets = true;
    options.switchesPerMs = 0;
    return options;
}

ClockedChain::ClockedChain(const Options& chainOptions)
    : options(chainOptions)
{
    const int nodes = options.clocks.size();
    // Every draw comes from this one generator in a fixed order, so adding, removing or moving a
    // draw changes all that follow it.
    TraceRandom random(options.seed * 2654435761u + 12345u);
    std::vector<std::vector<Event>> events(size_t(qMax(nodes, 0)));

    // Task switches all through each window, the first at its start.
    for (int node = 0; node < nodes; ++node) {
        const Clock& clock = options.clocks[node];
        // Steps average about half the gap: 4 switches per ms give a gap of 500,000 ns and a
        // switch about every 250,000 ns. The 1 added to each step keeps the loop moving when 0 is
        // drawn.
        const qint64 gap = options.switchesPerMs > 0 ? 2000000 / options.switchesPerMs : clock.traceEndNs;
        for (qint64 at = clock.traceStartNs; at <= clock.traceEndNs; at += 1 + random.between(0, gap))
            events[size_t(node)].push_back({at, 0, 1, entity(node + 1, 1 + int(random.next() % taskCount)), -1});
    }

    // Packets between two nodes, routed by the ones between them, leaving while every
    // node on the way traces (or, with untraced packets, while the sender does).
    struct Send {
        int node;
        qint64 at;
        qint64 packet;
    };
    std::vector<Send> sends;
    const auto traces = [&](int node, qint64 from, qint64 to) {
        return from >= options.clocks[node].traceStartNs && to <= options.clocks[node].traceEndNs;
    };
    // An upper bound for one hop: the latency, the capped extra time drawn below, and more than
    // the longest handling time of 20,000 ns. The default options give 690,000 ns.
    const qint64 slowestHop = options.linkLatencyNs + 20 * options.latencySpreadNs + 50000;
    // Windows may leave no room for a packet, so the attempts are limited and fewer packets than
    // asked for may result. With a single node the loop must not run, as the draw of the receiver
    // would divide by zero.
    for (qint64 attempt = 0; nodes > 1 && packets < options.packetCount && attempt < 4 * options.packetCount; ++attempt) {
        int from = int(random.next() % quint32(nodes));
        // The receiver is drawn from the other nodes by stepping over the sender: of four nodes
        // with from = 1, the draws 0, 1, 2 become 0, 2, 3.
        int to = int(random.next() % quint32(nodes - 1));
        to += to >= from ? 1 : 0;
        if (!options.bothDirections && from > to)
            std::swap(from, to);
        const int step = to > from ? 1 : -1;
        qint64 start = 0;
        qint64 end = std::numeric_limits<qint64>::max();
        // Narrows the sending time to what all nodes from sender to receiver trace, or to the
        // sender's window alone with untraced packets. The 1000 ns keep a send behind the task
        // event that opens the window.
        for (int node = from; node != (options.untracedPackets ? from : to) + step; node += step) {
            start = std::max(start, options.clocks[node].traceStartNs + 1000);
            end = std::min(end, options.clocks[node].traceEndNs);
        }
        // Leaves time for every hop before the earliest window end: two hops at 690,000 ns move it
        // forward by 1.38 ms.
        end -= std::abs(to - from) * slowestHop;
        if (end <= start)
            continue;
        const int sender = entity(from + 1, packetPort);
        qint64 at = random.between(start, end);
        int hop = 0;
        sends.push_back({from, at, packets});
        events[size_t(from)].push_back({at, 4, sender, 0, packets});
        events[size_t(from)].push_back({at + random.between(8000, 20000), -4, sender, 0, packets});
        for (int node = from + step; node != to + step; node += step) {
            ++hop;
            // The cap of 20 times the mean must match slowestHop, or a late packet could run past
            // the window end reserved for it.
            at += options.linkLatencyNs + std::min(random.exponential(options.latencySpreadNs), 20 * options.latencySpreadNs);
            const int type = node == to ? 6 : 5;
            const qint64 handled = node == to ? random.between(3000, 10000) : random.between(5000, 15000);
            // A node logs both the start and the end of its handling or neither, so no half pair
            // appears at a window's edge. The packet travels on either way.
            if (traces(node, at, at + handled)) {
                events[size_t(node)].push_back({at, type, sender, hop << 16, packets});
                events[size_t(node)].push_back({at + handled, -type, sender, hop << 16, packets});
            }
            at += handled;
        }
        ++packets;
    }

    // Each sender numbers its packets in the order it sends them.
    std::stable_sort(sends.begin(), sends.end(), [](const Send& a, const Send& b) { return a.at < b.at; });
    // Indexed by packet, in the order of creation, while the loop below runs in the order of
    // sending.
    std::vector<int> numbers(size_t(packets), 0);
    std::vector<qint64> sent(size_t(qMax(nodes, 0)), 0);
    wraps = QVector<int>(nodes, 0);
    QVector<int> lastNumbers(nodes, 0);
    for (const Send& send : sends) {
        // With a stride of 1, the 65,536th value is 65,536, which masks to 0 and is passed over,
        // so the number after 65,535 is 1.
        int number = 0;
        while (number == 0)
            number = int((1 + sent[size_t(send.node)]++ * qint64(options.numberStride)) & 0xFFFF);
        // A number below the previous one counts as a wrap: a stride of 1000 goes from 65,001 to
        // 66,001, which masks to 465. The initial 0 keeps the first packet from counting.
        wraps[send.node] += number < lastNumbers[send.node] ? 1 : 0;
        lastNumbers[send.node] = number;
        numbers[size_t(send.packet)] = number;
    }

    for (int node = 0; node < nodes; ++node) {
        std::vector<Event>& list = events[size_t(node)];
        // The low half of param2 is still empty here, so the number can be merged in: hop 2 with
        // number 5 gives 131,077.
        for (Event& event : list) {
            if (event.packet >= 0)
                event.param2 |= numbers[size_t(event.packet)];
        }
        // Being stable, the sort leaves the opening task event, which was added first, ahead of
        // others at the same instant.
        std::stable_sort(list.begin(), list.end(), [](const Event& a, const Event& b) { return a.trueNs < b.trueNs; });
        const Clock& clock = options.clocks[node];
        std::string text;
        TraceText::append(text,
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nodeTrace>\n"
                          "  <node id=\"%d\" name=\"chain%d\" entityIdSize=\"%d\"/>\n  <tasks>\n",
                          node + 1, node + 1, chainIdWidth);
        for (int task = 1; task <= taskCount; ++task)
            TraceText::append(text, "    <task id=\"%d\" name=\"Task %d\"/>\n", task, task);
        TraceText::append(text, "  </tasks>\n  <trace lowCounterHz=\"%u\" highCounterHz=\"1\"/>\n  <events>\n",
                          clock.counterHz);
        for (const Event& event : list) {
            // Splits the local time into whole seconds and the ticks of the current second,
            // rounded down. A 33,333,333 Hz clock at 3,523,999,160 ns reads high 3 and low
            // 17,466,638. The product stays below 2^32 times 10^9 and so fits 64 bits.
            const quint64 local = quint64(std::floor(localNs(node, event.trueNs)));
            const quint64 high = local / second;
            const quint64 low = (local % second) * clock.counterHz / second;
            TraceText::append(text,
                              "    <event type=\"%d\" lowCounter=\"%llu\" highCounter=\"%llu\" param1=\"%d\" "
                              "param2=\"%d\"/>\n",
                              event.type, static_cast<unsigned long long>(low), static_cast<unsigned long long>(high),
                              event.param1, event.param2);
        }
        text += "  </events>\n</nodeTrace>\n";
        documents.append(QByteArray(text.data(), int(text.size())));
    }
}

QStringList ClockedChain::write(const QString& folder) const
{
    // The callback gets the 1-based node ID, and a short write counts as a failure.
    return TraceText::writeNodeFiles(folder, nodeCount(), [this](QIODevice& file, int node) {
        const QByteArray& document = documents[node - 1];
        return file.write(document) == document.size();
    });
}

// The clock is linear in true time: at 60 ppm it gains 120,000 ns over 2 s.
double ClockedChain::localNs(int node, qint64 trueNs) const
{
    const Clock& clock = options.clocks[node];
    return double(clock.bootNs) + double(trueNs) * (1.0 + clock.driftPpm * 1e-6);
}

// The boot time cancels out, leaving only the drift: at -35 ppm, one second after the window's
// start gives 999,965,000.
qint64 ClockedChain::relativeTime(int node, qint64 trueNs) const
{
    return std::llround(localNs(node, trueNs) - localNs(node, options.clocks[node].traceStartNs));
}

// Needs one displacement per node. Only differences between displacements matter, so moving all
// nodes by the same amount changes nothing. Clocks of 12 and -35 ppm that agree at 24 ms are
// 91,462 ns apart at 1.97 s. A node that shares no time with another gets 0.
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
