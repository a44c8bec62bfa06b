/*
 * Judges how far a view's nodes are drawn from where a simulated system's true times put them.
 * Steps of packets that reached two or more viewed nodes are gathered into relations: smallest
 * transits, time spans and groups of connected nodes. For each group, the nodes' lines are
 * compared at the middle of its span, a consensus centre is found, and a node further from it than
 * its allowance is marked off. Reading a node's own record times is checked apart from that,
 * against its counter. Counts and texts then report the result.
 */
#include "packettruth/PlacementTruth.h"

#include "model/Node.h"
#include "packettruth/PacketTruth.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Stands both for a direction that no packet took and, with its sign turned for the latest time,
// for a position without shared events, so plain min and max need no first-value case.
const double noTransit = std::numeric_limits<double>::infinity();
// The least allowance of a node; a counter tick longer than this takes its place.
const double halfMillisecond = 0.5e6; // ns

} // namespace

int ViewPlacement::relatedCount() const
{
    return static_cast<int>(std::count_if(nodes.begin(), nodes.end(), [](const NodePlacement& node) { return node.related; }));
}

int ViewPlacement::offCount() const
{
    return static_cast<int>(std::count_if(nodes.begin(), nodes.end(), [](const NodePlacement& node) { return node.off; }));
}

// Counts nodes, not records: a node with 40 wrong records adds one.
int ViewPlacement::ownTimesWrongCount() const
{
    return static_cast<int>(
        std::count_if(nodes.begin(), nodes.end(), [](const NodePlacement& node) { return node.ownTimesWrong > 0; }));
}

// Size without sign, taken over the nodes marked off; 0 when there are none, so a large but
// allowed distance does not show here.
double ViewPlacement::worstOffNs() const
{
    double worst = 0.0;
    for (const NodePlacement& node : nodes)
        worst = node.off ? std::max(worst, std::abs(node.offNs)) : worst;
    return worst;
}

QString ViewPlacement::summary() const
{
    QString text = QString("%1 of %2 related nodes off").arg(offCount()).arg(relatedCount());
    if (offCount() > 0)
        text += QString(" (worst by %1 ms)").arg(worstOffNs() / 1e6, 0, 'f', 3);
    const int unrelated = static_cast<int>(nodes.size()) - relatedCount();
    if (unrelated > 0)
        text += QString(", %1 unrelated").arg(unrelated);
    if (ownTimesWrongCount() > 0)
        text += QString(", %1 with own times read wrong").arg(ownTimesWrongCount());
    return text;
}

// Looks nodes up by their number in the system, so it must be given the system that the placement
// was made from.
QString ViewPlacement::details(const PacketSystem& system) const
{
    QStringList lines;
    for (const NodePlacement& placed : nodes) {
        const SystemNode& node = system.nodes[placed.node];
        QString line = QString("node %1 (%2): ").arg(node.id).arg(node.counters.name());
        if (placed.related)
            line += QString("%1 ms from its place, %2 ms allowed%3")
                        .arg(placed.offNs / 1e6, 0, 'f', 3)
                        .arg(placed.allowedNs / 1e6, 0, 'f', 3)
                        .arg(placed.off ? ", OFF" : "");
        else
            line += "shares no timed packet with another viewed node";
        if (placed.ownTimesWrong > 0)
            line += QString("; %1 own times wrong, the first record %2 by %3 ns")
                        .arg(placed.ownTimesWrong)
                        .arg(placed.firstWrongRecord)
                        .arg(placed.firstWrongBy);
        lines << line;
    }
    return lines.join('\n');
}

// What the shared packets of a view's nodes tell, by position in the view.
struct PlacementTruth::Relations {
    explicit Relations(int n)
        : transit(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), noTransit))
        , earliest(static_cast<size_t>(n), noTransit)
        , latest(static_cast<size_t>(n), -noTransit)
        , parent(static_cast<size_t>(n))
    {
        std::iota(parent.begin(), parent.end(), 0);
    }
    // One direction is enough: a pair where packets flowed one way counts as related.
    bool related(int a, int b) const { return transit[a][b] < noTransit || transit[b][a] < noTransit; }
    // The one-way bound of two related positions, s.
    double bound(int a, int b) const
    {
        // A direction without packets counts as 0, so that infinity does not reach the allowance.
        // With 2 ms there and 5 ms back the bound is 5 ms; with 2 ms there and nothing back it is
        // 2 ms.
        const double there = transit[a][b] < noTransit ? transit[a][b] : 0.0;
        const double back = transit[b][a] < noTransit ? transit[b][a] : 0.0;
        return std::max(there, back);
    }

    std::vector<std::vector<double>> transit; // [from][to]: the smallest true transit of a shared packet, s
    std::vector<double> earliest;             // the earliest and latest true time of a shared packet's event
    std::vector<double> latest;

    // The group of related positions that a position is in, by one of its members.
    int groupOf(int position)
    {
        // Halves the path while climbing, which changes parent; this is why the method is not
        // const and placementOf holds its relations as a mutable copy.
        while (parent[position] != position)
            position = parent[position] = parent[parent[position]];
        return position;
    }
    void join(int a, int b) { parent[groupOf(a)] = groupOf(b); }

private:
    std::vector<int> parent;
};

PlacementTruth::PlacementTruth(const PacketSystem& system, const PacketTruth& packets, std::vector<NodeRecords> records)
    : system(system)
    , packets(packets)
    , records(std::move(records))
{
}

// Fills the own-time fields of a placement; placementOf leaves these alone, and this in turn says
// nothing of where the node is drawn.
NodePlacement PlacementTruth::ownTimesOf(int node, const Node& read) const
{
    NodePlacement placed;
    placed.node = node;
    const SystemNode& at = system.nodes[node];
    const std::vector<quint64>& made = records[node].recordNs;
    // One tick, rounded up, but at least 2 ns: a tick of 0.5 ns gives 2, one of 30517.578125 ns
    // gives 30518.
    const qint64 tolerance = std::max<qint64>(2, static_cast<qint64>(std::ceil(at.tickNs())));
    const int count = std::min<int>(read.eventCount(), static_cast<int>(made.size()));
    const quint64 origin = made.empty() ? 0 : at.ticksAt(made.front());
    // A negative firstPlain means that no record is checked. Otherwise checking begins after that
    // record and ends with the shorter of the read and the made records.
    for (int record = records[node].firstPlain + 1; records[node].firstPlain >= 0 && record < count; ++record) {
        const double ticks = static_cast<double>(at.ticksAt(made[record]) - origin);
        // Scales the whole tick count at once, so rounding does not add up over a long trace: 3
        // ticks of 30517.578125 ns give 91553 ns.
        const qint64 expected = std::llround(ticks * at.tickNs());
        const qint64 by = read.relTs(record) - expected;
        if (std::llabs(by) <= tolerance)
            continue;
        if (placed.ownTimesWrong++ == 0) {
            placed.firstWrongRecord = record;
            placed.firstWrongBy = by;
        }
    }
    return placed;
}

// The node's line at true time t, ns: its clock then less the counters' time of its
// first record.
double PlacementTruth::lineAt(int node, double t) const
{
    const SystemNode& at = system.nodes[node];
    const std::vector<quint64>& made = records[node].recordNs;
    const double origin = made.empty() ? 0.0 : static_cast<double>(at.ticksAt(made.front())) * at.tickNs();
    return at.clockAt(t) * 1e9 - origin;
}

// Walks the steps in runs of equal packet, so the steps of one packet must lie side by side; a
// packet split into two runs would count as two. The vector handed to the callback is reused for
// the next packet and must not be kept.
void PlacementTruth::forEachSharedPacket(const std::vector<int>& view,
                                         const std::function<void(const std::vector<Reached>&)>& shared) const
{
    // Maps a node's number to its position in the view, -1 for nodes outside it. Steps carry node
    // numbers, while relations and displacements go by position.
    std::vector<int> position(system.nodes.size(), -1);
    for (size_t i = 0; i < view.size(); ++i)
        position[view[i]] = static_cast<int>(i);
    std::vector<Reached> reached;
    const std::vector<PacketStep>& steps = packets.steps();
    for (size_t first = 0; first < steps.size();) {
        size_t end = first;
        reached.clear();
        for (; end < steps.size() && steps[end].packet == steps[first].packet; ++end) {
            const PacketStep& step = steps[end];
            const int at = position[step.node];
            if (at < 0 || !timed(step.node, step.record))
                continue;
            // A node may appear in several steps of one packet; the earliest stands for it,
            // whatever the order of the steps.
            const auto known = std::find_if(reached.begin(), reached.end(), [at](const Reached& r) { return r.position == at; });
            if (known == reached.end())
                reached.push_back({at, step.hop, step.at, step.record});
            else if (step.at < known->at)
                *known = {at, step.hop, step.at, step.record};
        }
        if (reached.size() > 1)
            shared(reached);
        first = end;
    }
}

// Every two viewed nodes that a packet reached are related, the one of the lower hop
// sending to the other.
PlacementTruth::Relations PlacementTruth::relate(const std::vector<int>& view) const
{
    Relations relations(static_cast<int>(view.size()));
    forEachSharedPacket(view, [&relations](const std::vector<Reached>& reached) {
        for (const Reached& a : reached) {
            for (const Reached& b : reached) {
                // Equal hops give no direction, so such a pair is neither joined nor given a
                // transit. This also skips a node paired with itself.
                if (a.hop >= b.hop)
                    continue;
                double& transit = relations.transit[a.position][b.position];
                transit = std::min(transit, b.at - a.at);
                relations.join(a.position, b.position);
            }
            relations.earliest[a.position] = std::min(relations.earliest[a.position], a.at);
            relations.latest[a.position] = std::max(relations.latest[a.position], a.at);
        }
    });
    return relations;
}

// Sets the transits as drawn beside the true ones for each ordered pair, as text. Drawn values can
// be negative, when a packet is drawn arriving before it left.
QStringList PlacementTruth::transitsOf(const std::vector<int>& view, const std::vector<qint64>& displacements,
                                       const std::vector<Node*>& read) const
{
    struct Spread {
        qint64 packets = 0;
        double drawnLow = noTransit, drawnHigh = -noTransit, trueLow = noTransit, trueHigh = -noTransit;
    };
    const size_t n = view.size();
    std::vector<Spread> spreads(n * n);
    forEachSharedPacket(view, [&](const std::vector<Reached>& reached) {
        for (const Reached& a : reached) {
            for (const Reached& b : reached) {
                if (a.hop >= b.hop)
                    continue;
                const auto place = [&](const Reached& r) {
                    // Two different indexes: displacements go by position in the view, read nodes
                    // by their number in the system.
                    return static_cast<double>(displacements[r.position] + read[view[r.position]]->relTs(r.record));
                };
                // Drawn places are in ns and true times in s; both become ms here.
                const double drawn = (place(b) - place(a)) / 1e6;
                const double took = (b.at - a.at) * 1e3;
                Spread& spread = spreads[a.position * n + b.position];
                ++spread.packets;
                spread.drawnLow = std::min(spread.drawnLow, drawn);
                spread.drawnHigh = std::max(spread.drawnHigh, drawn);
                spread.trueLow = std::min(spread.trueLow, took);
                spread.trueHigh = std::max(spread.trueHigh, took);
            }
        }
    });
    QStringList lines;
    for (size_t from = 0; from < n; ++from) {
        for (size_t to = 0; to < n; ++to) {
            const Spread& spread = spreads[from * n + to];
            if (spread.packets > 0)
                lines << QString("%1>%2: %3 packets drawn taking %4 to %5 ms, taking %6 to %7 ms")
                             .arg(system.nodes[view[from]].id)
                             .arg(system.nodes[view[to]].id)
                             .arg(spread.packets)
                             .arg(spread.drawnLow, 0, 'f', 3)
                             .arg(spread.drawnHigh, 0, 'f', 3)
                             .arg(spread.trueLow, 0, 'f', 3)
                             .arg(spread.trueHigh, 0, 'f', 3);
        }
    }
    return lines;
}

namespace {

// The point that the most allowances [line - allowed, line + allowed] hold, the least
// excess of the others breaking ties; the middle of what the holding ones share.
double consensus(const std::vector<double>& lines, const std::vector<double>& allowed)
{
    int bestHeld = -1;
    double bestExcess = 0.0;
    double best = 0.0;
    for (size_t c = 0; c < 2 * lines.size(); ++c) {
        // Trying the two ends of each interval is enough, since the largest overlap of closed
        // intervals is reached at an end of one of them.
        const double point = lines[c / 2] + (c % 2 == 0 ? -allowed[c / 2] : allowed[c / 2]);
        int held = 0;
        double excess = 0.0;
        for (size_t k = 0; k < lines.size(); ++k) {
            const double distance = std::abs(lines[k] - point);
            // The small slack keeps an interval holding its own end despite rounding; placementOf
            // uses the same slack when it marks a node off.
            if (distance <= allowed[k] + 1e-3)
                ++held;
            else
                excess += distance - allowed[k];
        }
        if (held > bestHeld || (held == bestHeld && excess < bestExcess)) {
            bestHeld = held;
            bestExcess = excess;
            best = point;
        }
    }
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < lines.size(); ++k) {
        if (std::abs(lines[k] - best) <= allowed[k] + 1e-3) {
            low = std::max(low, lines[k] - allowed[k]);
            high = std::min(high, lines[k] + allowed[k]);
        }
    }
    // The slack can admit intervals that miss each other by a hair, which leaves low above high;
    // the chosen point then stands.
    return low <= high ? (low + high) / 2 : best;
}

} // namespace

ViewPlacement PlacementTruth::placementOf(const std::vector<int>& view, const std::vector<qint64>& displacements,
                                          const std::vector<Node*>& read) const
{
    Relations relations = relate(view);
    const int n = static_cast<int>(view.size());
    ViewPlacement placement;
    placement.nodes.resize(view.size());
    for (int k = 0; k < n; ++k)
        placement.nodes[k].node = view[k];
    // A group is met once, at the position that represents it; for other positions members stays
    // empty.
    for (int root = 0; root < n; ++root) {
        std::vector<int> members;
        for (int k = 0; k < n; ++k) {
            if (relations.groupOf(k) == root && relations.earliest[k] <= relations.latest[k])
                members.push_back(k);
        }
        // A node alone has nothing to be compared with, so it is not marked related.
        if (members.size() < 2)
            continue;
        double from = noTransit;
        double to = -noTransit;
        for (int k : members) {
            from = std::min(from, relations.earliest[k]);
            to = std::max(to, relations.latest[k]);
        }
        // Drifting clocks agree at one moment at best, so the lines are compared at the middle of
        // the group's span, which keeps the furthest reach short.
        const double middle = (from + to) / 2;
        std::vector<double> lines;
        std::vector<double> allowed;
        for (int k : members) {
            const SystemNode& node = system.nodes[view[k]];
            double bound = 0.0;
            double driftApart = 0.0;
            for (int j : members) {
                if (j == k || !relations.related(k, j))
                    continue;
                bound = std::max(bound, relations.bound(k, j));
                driftApart = std::max(driftApart, std::abs(node.drift - system.nodes[view[j]].drift));
            }
            const double reach = std::max(middle - relations.earliest[k], relations.latest[k] - middle);
            // Drawn time less true time at the middle. Correctly placed nodes share this value up
            // to their allowances, whatever it is, so shifting a whole group alike puts no node
            // off.
            lines.push_back(static_cast<double>(displacements[k]) + lineAt(view[k], middle) - middle * 1e9);
            // Half of the bound and half of the drift apart, as each node of a pair bears its
            // share. With a short tick, a 4 ms bound and 50 ppm over a 10 s reach: 0.5 + 2 + 0.25
            // = 2.75 ms.
            allowed.push_back(std::max(halfMillisecond, node.tickNs()) + bound * 1e9 / 2 + driftApart * reach * 1e9 / 2);
        }
        const double centre = consensus(lines, allowed);
        for (size_t m = 0; m < members.size(); ++m) {
            NodePlacement& placed = placement.nodes[members[m]];
            placed.related = true;
            placed.offNs = lines[m] - centre;
            placed.allowedNs = allowed[m];
            placed.off = std::abs(placed.offNs) > allowed[m] + 1e-3;
        }
    }
    placement.transits = transitsOf(view, displacements, read);
    return placement;
}
