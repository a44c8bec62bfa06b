#include "widgets/view/ClockAlignment.h"

#include "model/PacketIndex.h"
#include "widgets/view/RoundMatch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double steepestDrift = RoundMatch::steepestDrift;
// Each step of the search for the drift keeps two thirds of the slopes left; 100 of them
// leave less than a nanosecond over the longest trace the times can hold.
constexpr int driftSearchSteps = 100;
// Ways to place a node (see displacements) that lie this close (ns) agree. A pair is
// trusted less as its packets fit its displacement worse, but fits much tighter than this
// tell no more about which round its packets were paired in.
constexpr double waysAgree = 1000000;
// A way to place a node trusted less than this share of the best way to it has no say.
constexpr double voicelessShare = 1.0 / 16;
// Packets paired within their rounds fit their pair's line far closer than this (ns) on
// average; a pairing that fits worse paired some stretches rounds of a sender apart.
constexpr double roundsApartMisfit = 1e9;

// One bound on the offset of a pair's clocks: at the time `at` of the second node, the
// offset is at least `offset` (the bounds of the other side are kept negated, so that
// they are lower bounds of the negated offset).
struct Bound {
    double at;
    double offset;
};

// Orders bounds as the hull takes them: by ascending time, the higher first at one time.
void sortForHull(std::vector<Bound>* bounds)
{
    std::sort(bounds->begin(), bounds->end(), [](const Bound& p, const Bound& q) {
        return p.at < q.at || (p.at == q.at && p.offset > q.offset);
    });
}

// The upper convex hull of bounds ordered for it (sortForHull): a line at or above every
// bound is at or above the hull. O(n).
std::vector<Bound> upperHull(const std::vector<Bound>& bounds)
{
    std::vector<Bound> hull;
    for (const Bound& next : bounds) {
        if (!hull.empty() && hull.back().at == next.at)
            continue; // the higher bound at that time is kept already
        while (hull.size() >= 2) {
            const Bound& p = hull[hull.size() - 2];
            const Bound& q = hull.back();
            // q lies on or below the line from p to the next bound
            if ((q.offset - p.offset) * (next.at - p.at) > (next.offset - p.offset) * (q.at - p.at))
                break;
            hull.pop_back();
        }
        hull.push_back(next);
    }
    return hull;
}

// The hull's value at a time within its span.
double hullAt(const std::vector<Bound>& hull, double at)
{
    const auto next =
        std::lower_bound(hull.begin(), hull.end(), at, [](const Bound& bound, double time) { return bound.at < time; });
    if (next == hull.begin())
        return hull.front().offset;
    if (next == hull.end())
        return hull.back().offset;
    const Bound& p = *(next - 1);
    return p.offset + (next->offset - p.offset) * (at - p.at) / (next->at - p.at);
}

// Where a line of this slope must pass time 0 to stay at or above every bound of the hull.
double lowestCrossing(const std::vector<Bound>& hull, double slope)
{
    double lowest = -std::numeric_limits<double>::infinity();
    for (const Bound& bound : hull)
        lowest = std::max(lowest, bound.offset - slope * bound.at);
    return lowest;
}

std::vector<Bound> shifted(const std::vector<Bound>& bounds, double by)
{
    std::vector<Bound> moved;
    moved.reserve(bounds.size());
    for (const Bound& bound : bounds)
        moved.push_back({bound.at - by, bound.offset});
    return moved;
}

qint64 nearestNanoseconds(double value)
{
    constexpr double beyond = 9223372036854775808.0; // 2^63
    if (std::isnan(value))
        return 0;
    if (value >= beyond)
        return std::numeric_limits<qint64>::max();
    if (value <= -beyond)
        return std::numeric_limits<qint64>::min();
    return std::llround(value);
}

// The slope that leaves the most room between the hulls of the bounds of both sides
// (the lower bounds and the negated upper bounds, taken relative to one time), and that
// room, negative where the sides contradict each other. The room shrinks away from its
// widest slope (it is concave in the slope), so a ternary search finds that slope.
struct WidestRoom {
    double slope;
    double room;
};

WidestRoom widestRoom(const std::vector<Bound>& below, const std::vector<Bound>& negatedAbove)
{
    const auto roomAt = [&](double slope) {
        return -lowestCrossing(negatedAbove, -slope) - lowestCrossing(below, slope);
    };
    double low = -steepestDrift;
    double high = steepestDrift;
    for (int step = 0; step < driftSearchSteps; ++step) {
        const double left = low + (high - low) / 3;
        const double right = high - (high - low) / 3;
        const double leftRoom = roomAt(left);
        const double rightRoom = roomAt(right);
        if (leftRoom <= rightRoom)
            low = left;
        if (leftRoom >= rightRoom)
            high = right;
    }
    const double slope = low / 2 + high / 2;
    return {slope, roomAt(slope)};
}

// What the packets that passed both nodes of a pair tell about the offset of b's clock
// against a's, the amount to add to b's times to put them on a's time line. A packet
// cannot reach a node before it left the one before, so a packet that passed a first
// puts the offset at or above a's time minus b's (a lower bound at b's time), and one
// that passed b first puts it at or below (an upper bound). Every packet adds a bound
// and no bound is ever loosened, so more packets can only narrow the estimate; bounds
// that contradict the others (no clock's line passes between the two sides) are left
// out, those that stray furthest from the line the round match agreed with first, as
// few as it takes.
class PairBounds
{
public:
    explicit PairBounds(const RoundMatch& match)
        : match(match)
    {
    }

    // Two packets that the match pairs (RoundMatch::pairs).
    void add(const PacketTimes::Packet& a, const PacketTimes::Packet& b)
    {
        const bool aFirst = PacketTimes::firstOfTwo(a, b);
        const PacketTimes::Packet& first = aFirst ? a : b;
        const PacketTimes::Packet& second = aFirst ? b : a;
        const double offset = double(a.positiveTime) - double(b.positiveTime);
        // Half of how much longer the first node took to its notification than the
        // second: a guess at the transfer time, used only when nothing bounds the offset
        // from the other side; none where a node logged no notification.
        const double spans = (double(first.negativeTime) - double(first.positiveTime))
            - (double(second.negativeTime) - double(second.positiveTime));
        const double transfer = a.notified && b.notified ? std::max(0.0, std::trunc(spans / 2)) : 0.0;
        if (aFirst) {
            lower.push_back({double(b.positiveTime), offset});
            lowerTransfer = std::min(lowerTransfer, transfer);
        } else {
            upper.push_back({double(b.positiveTime), -offset});
            upperTransfer = std::min(upperTransfer, transfer);
        }
    }

    // The offset at the middle of the time the packets span, in nanoseconds; 0 without
    // packets. The view moves each node by one constant, and the constant that strays
    // least from a drifting offset over that time is its value at the middle, held within
    // the window of packets of both directions (window): no packet arrives before it was
    // sent where a constant offset can keep them all after their sending. Packets of one
    // direction bound the offset from one side only, and with nothing from the other
    // side the drift line and the guess of the transfer time stand; where the bounds
    // cross, no constant keeps every packet after its sending and the drift line stands.
    qint64 displacement()
    {
        if (lower.empty() && upper.empty())
            return 0;
        sortForHull(&lower);
        sortForHull(&upper);
        if (!lower.empty() && !upper.empty())
            leaveOutContradictions();
        for (const Bound& bound : lower)
            bounds.low = std::max(bounds.low, bound.offset);
        for (const Bound& bound : upper)
            bounds.high = std::min(bounds.high, -bound.offset);
        holdOneSideAtTheMiddle();
        const double drifting = driftLineAtMiddle();
        if (!bounds.bothWays() || bounds.crossed())
            return nearestNanoseconds(drifting);
        return nearestNanoseconds(std::clamp(drifting, bounds.low, bounds.high));
    }

    // What the packets paired admit of a constant offset (after displacement).
    const OffsetWindow& window() const { return bounds; }

private:
    // Packets of one direction alone tell nothing of the drift from the other side: the
    // bound they set on a constant offset is where their hull passes the middle of their
    // time, so that a drift of the clocks moves their packets at the ends by no more than
    // it moves them apart.
    void holdOneSideAtTheMiddle()
    {
        if (upper.empty())
            bounds.low = hullAt(upperHull(lower), middleTime());
        else if (lower.empty())
            bounds.high = -hullAt(upperHull(upper), middleTime());
    }

    double driftLineAtMiddle() const
    {
        const double middle = middleTime();
        if (upper.empty())
            return hullAt(upperHull(lower), middle) + lowerTransfer;
        if (lower.empty())
            return -(hullAt(upperHull(upper), middle) + upperTransfer);
        return enclosedOffset(upperHull(shifted(lower, middle)), upperHull(shifted(upper, middle)));
    }

    double middleTime() const
    {
        double earliest = std::numeric_limits<double>::infinity();
        double latest = -earliest;
        for (const auto* bounds : {&lower, &upper}) {
            for (const Bound& bound : *bounds) {
                earliest = std::min(earliest, bound.at);
                latest = std::max(latest, bound.at);
            }
        }
        return earliest / 2 + latest / 2;
    }

    bool consistent(const std::vector<Bound>& below, const std::vector<Bound>& negatedAbove) const
    {
        if (below.empty() || negatedAbove.empty())
            return true;
        const double middle = below.front().at / 2 + negatedAbove.back().at / 2;
        return widestRoom(upperHull(shifted(below, middle)), upperHull(shifted(negatedAbove, middle))).room >= 0;
    }

    // Leaves out the fewest bounds, furthest beyond the match's line first, after which
    // a clock's line passes between the sides.
    void leaveOutContradictions()
    {
        if (!match.hasLine() || consistent(lower, upper))
            return;
        // How far each bound lies beyond the line, on the side where it contradicts it:
        // lower bounds above it, upper bounds below it.
        struct Stray {
            double beyond;
            bool lowerSide;
            size_t index;
        };
        std::vector<Stray> strays;
        for (size_t i = 0; i < lower.size(); ++i) {
            const double beyond = lower[i].offset - match.lineAt(lower[i].at);
            if (beyond > 0)
                strays.push_back({beyond, true, i});
        }
        for (size_t i = 0; i < upper.size(); ++i) {
            const double beyond = match.lineAt(upper[i].at) + upper[i].offset;
            if (beyond > 0)
                strays.push_back({beyond, false, i});
        }
        std::sort(strays.begin(), strays.end(), [](const Stray& x, const Stray& y) { return x.beyond > y.beyond; });
        const auto without = [&](size_t count, std::vector<Bound>* below, std::vector<Bound>* negatedAbove) {
            std::vector<char> dropLower(lower.size(), 0);
            std::vector<char> dropUpper(upper.size(), 0);
            for (size_t k = 0; k < count; ++k)
                (strays[k].lowerSide ? dropLower : dropUpper)[strays[k].index] = 1;
            below->clear();
            negatedAbove->clear();
            for (size_t i = 0; i < lower.size(); ++i)
                if (!dropLower[i])
                    below->push_back(lower[i]);
            for (size_t i = 0; i < upper.size(); ++i)
                if (!dropUpper[i])
                    negatedAbove->push_back(upper[i]);
        };
        std::vector<Bound> below;
        std::vector<Bound> negatedAbove;
        const auto enough = [&](size_t count) {
            without(count, &below, &negatedAbove);
            return consistent(below, negatedAbove);
        };
        // Doubling finds a count that is enough, halving the fewest.
        size_t tooFew = 0;
        size_t count = 1;
        while (count < strays.size() && !enough(count)) {
            tooFew = count;
            count = std::min(strays.size(), count * 2);
        }
        while (count - tooFew > 1) {
            const size_t middle = tooFew + (count - tooFew) / 2;
            if (enough(middle))
                count = middle;
            else
                tooFew = middle;
        }
        without(std::min(count, strays.size()), &below, &negatedAbove);
        lower.swap(below);
        upper.swap(negatedAbove);
    }

    // The offset at time 0 on the line that keeps the most room to the bounds of both
    // sides (the hulls of the lower bounds and of the negated upper bounds). Should the
    // minimum transfer times of the two directions be equal, the clocks' own line is such
    // a line; with bounds that are tight on both sides it is found to within their
    // difference. The drift can be told only where the bounds of the two sides take
    // turns in time; elsewhere the offset is taken as constant, half-way between the
    // tightest bounds.
    static double enclosedOffset(const std::vector<Bound>& below, const std::vector<Bound>& negatedAbove)
    {
        const bool interleaved = negatedAbove.back().at > below.front().at && negatedAbove.front().at < below.back().at;
        const double slope = interleaved ? widestRoom(below, negatedAbove).slope : 0.0;
        return (lowestCrossing(below, slope) - lowestCrossing(negatedAbove, -slope)) / 2;
    }

    const RoundMatch& match;
    std::vector<Bound> lower;
    std::vector<Bound> upper; // negated
    double lowerTransfer = std::numeric_limits<double>::infinity();
    double upperTransfer = std::numeric_limits<double>::infinity();
    OffsetWindow bounds;
};

} // namespace

namespace {

using Packets = std::vector<PacketTimes::Packet>;

// The packets of one sender in a list ordered by sender and number, from `first`.
Packets::const_iterator senderEnd(const Packets& list, Packets::const_iterator first)
{
    return std::find_if(first, list.end(), [&](const PacketTimes::Packet& p) { return p.sender != first->sender; });
}

// Pairs the packets of one sender whose stretches take this shift: a packet of b with a's
// packet of its number moved on by the shift. One merging pass.
void pairUnderShift(const RoundMatch& match, qint32 shift, Packets::const_iterator pa, Packets::const_iterator endA,
                    Packets::const_iterator pb, Packets::const_iterator endB, PairBounds* bounds)
{
    const qint64 moved = qint64(shift) * PacketIndex::numbersPerRound;
    while (pa != endA && pb != endB) {
        const qint64 wanted = pb->number + moved;
        if (pa->number < wanted) {
            ++pa;
        } else if (wanted < pa->number) {
            ++pb;
        } else {
            if (match.pairs(*pa, *pb))
                bounds->add(*pa, *pb);
            ++pa;
            ++pb;
        }
    }
}

} // namespace

ClockAlignment::PairAlignment ClockAlignment::alignPair(const PacketTimes& a, const PacketTimes& b)
{
    auto shared = std::make_shared<const RoundMatch>(a, b);
    const RoundMatch& match = *shared;
    PairBounds bounds(match);
    const Packets& inA = a.packets();
    const Packets& inB = b.packets();
    auto pa = inA.begin();
    auto pb = inB.begin();
    while (pa != inA.end() && pb != inB.end()) {
        if (pa->sender != pb->sender) {
            (pa->sender < pb->sender ? pa : pb)++;
            continue;
        }
        const auto endA = senderEnd(inA, pa);
        const auto endB = senderEnd(inB, pb);
        const std::vector<qint32> shifts = match.shiftsOf(pa->sender);
        for (const qint32 shift : shifts)
            pairUnderShift(match, shift, pa, endA, pb, endB, &bounds);
        pa = endA;
        pb = endB;
    }
    const double trust = match.hasLine() ? match.packets() / (match.misfitPerPacket() + waysAgree) : 0.0;
    const qint64 displacement = bounds.displacement();
    return {displacement, std::move(shared), trust, bounds.window()};
}

qint64 ClockAlignment::pairDisplacement(const PacketTimes& a, const PacketTimes& b)
{
    return alignPair(a, b).displacement;
}

namespace {

// A range of displacements, [low, high].
struct OffsetRange {
    double low;
    double high;
    // How far apart two ranges lie (0 where they meet).
    double gapTo(const OffsetRange& other) const { return std::max({0.0, low - other.high, other.low - high}); }
};

// What a pair of drifting clocks admits of the displacement of its second node against
// its first: where the bounds of both directions cross by more than `waysAgree`, each
// value between them is one that the clocks' offset takes at some moment while the
// packets pass (it is at least the lower bound when one packet passes and at most the
// upper bound when another does); else its one displacement.
OffsetRange admittedWhilePassing(const OffsetWindow& window, qint64 displacement)
{
    if (window.bothWays() && window.low - window.high > waysAgree)
        return {window.high, window.low};
    return {double(displacement), double(displacement)};
}

// What the pairs of a view say: their displacements (entry [i][k] puts node k on node i's
// time line, 0 for no relation), their trust and their windows (ClockAlignment.h). With
// `drifting`, a pair whose bounds cross beyond `waysAgree` admits the values between
// them (admittedWhilePassing); without, each pair admits its one displacement.
struct Pairs {
    const QVector<QVector<qint64>>& matrix;
    const QVector<QVector<double>>& trust;
    const ClockAlignment::OffsetWindows& windows;
    bool drifting;
    OffsetRange admitted(int from, int to) const
    {
        if (!drifting)
            return {double(matrix[from][to]), double(matrix[from][to])};
        return admittedWhilePassing(windows[from][to], matrix[from][to]);
    }
    // By how much the bounds of the pairs of a node whose packets pass both ways cross at
    // most (how far the node's clock is shown to drift from another's while their packets
    // pass); negative where no pair of the node has packets of both directions, which
    // shows nothing of its drift.
    double shownDrift(int node) const
    {
        double widest = -1;
        for (int other = 0; other < matrix.size(); ++other)
            if (matrix[node][other] != 0 && windows[node][other].bothWays())
                widest = std::max(widest, std::max(0.0, windows[node][other].low - windows[node][other].high));
        return widest;
    }
    // Whether a pair of placed nodes is told to agree with their displacements given: a
    // pair whose packets pass both ways where it lies within `waysAgree` of what it
    // admits; one whose packets pass one way says where the offset lay while they passed,
    // and one constant strays from that by up to half the drift its nodes are shown to
    // have (`shownDrifts`, shownDrift of each node), so within that more, and it tells
    // nothing where a node of it shows nothing of its drift.
    bool toldToAgree(int from, int to, double apart, const std::vector<double>& shownDrifts) const
    {
        double slack = waysAgree;
        if (!windows[from][to].bothWays()) {
            const double drift = std::max(shownDrifts[size_t(from)], shownDrifts[size_t(to)]);
            if (std::min(shownDrifts[size_t(from)], shownDrifts[size_t(to)]) < 0)
                return false;
            slack += drift / 2;
        }
        return OffsetRange{apart, apart}.gapTo(admitted(from, to)) <= slack;
    }
    // Whether some pair of the nodes given admits more than one value.
    bool anyDrifting(const std::vector<char>& among) const
    {
        for (int i = 0; i < matrix.size(); ++i)
            for (int k = i + 1; k < matrix.size(); ++k)
                if (among[size_t(i)] && among[size_t(k)] && matrix[i][k] != 0
                    && admitted(i, k).low < admitted(i, k).high)
                    return true;
        return false;
    }
};

// One way to place a node: from a node placed already, through their pair: where it puts
// the node, and the range it admits of that (the placed node's range moved by what the
// pair admits).
struct Way {
    qint64 displacement;
    double trust;
    OffsetRange admits;
};

// Where the ways to one node put it: the ways whose ranges lie within `waysAgree` ns of a
// way's range, the most of them (a wrong pair lies a round of a sender off, and wrong
// ones scatter) and, of as many, the best trusted together; and their median by trust,
// held within the range they all admit where they admit one together. A way trusted less
// than `voicelessShare` of the best way to the node has no say: pairs of a node that
// counted a sender's rounds wrong agree with each other, and a few packets paired loosely
// cannot outvote many paired tightly.
struct Placement {
    qint64 displacement = 0;
    size_t ways = 0;
    double trust = -1;
    OffsetRange admits{0, 0};
    bool before(const Placement& other) const
    {
        return ways > other.ways || (ways == other.ways && trust > other.trust);
    }
};

// The ways whose ranges come within `waysAgree` of a range: all but those wholly above it
// and those wholly below it (no way is both), counted with their trust from the ways'
// lower and upper ends in order.
class AgreeingWays {
public:
    // `ways` in the order of their displacements (where each admits its displacement
    // alone, the ends are in order already).
    explicit AgreeingWays(const std::vector<Way>& ways)
    {
        lows.reserve(ways.size());
        highs.reserve(ways.size());
        for (const Way& way : ways) {
            lows.push_back({way.admits.low, way.trust});
            highs.push_back({way.admits.high, way.trust});
        }
        inOrder(&lows);
        inOrder(&highs);
        trustOfLows = trustsBefore(lows);
        trustOfHighs = trustsBefore(highs);
    }
    // How many ways agree with `range`, and their trust.
    Placement around(const OffsetRange& range) const
    {
        const auto above = std::upper_bound(lows.begin(), lows.end(), range.high + waysAgree,
                                            [](double at, const End& end) { return at < end.at; });
        const auto below = std::lower_bound(highs.begin(), highs.end(), range.low - waysAgree,
                                            [](const End& end, double at) { return end.at < at; });
        const size_t firstAbove = size_t(above - lows.begin());
        const size_t belowCount = size_t(below - highs.begin());
        Placement group;
        group.ways = firstAbove - belowCount;
        group.trust = trustOfLows[firstAbove] - trustOfHighs[belowCount];
        return group;
    }

private:
    struct End { // an end of a way's range, and the way's trust
        double at;
        double trust;
    };
    static void inOrder(std::vector<End>* ends)
    {
        const auto earlier = [](const End& x, const End& y) { return x.at < y.at; };
        if (!std::is_sorted(ends->begin(), ends->end(), earlier))
            std::sort(ends->begin(), ends->end(), earlier);
    }
    static std::vector<double> trustsBefore(const std::vector<End>& ends)
    {
        std::vector<double> before;
        before.reserve(ends.size() + 1);
        before.push_back(0);
        for (const End& end : ends)
            before.push_back(before.back() + end.trust);
        return before;
    }
    std::vector<End> lows;
    std::vector<End> highs;
    std::vector<double> trustOfLows;
    std::vector<double> trustOfHighs;
};

Placement placementOf(std::vector<Way> ways)
{
    double best = 0;
    for (const Way& way : ways)
        best = std::max(best, way.trust);
    ways.erase(std::remove_if(ways.begin(), ways.end(), [&](const Way& way) { return way.trust < best * voicelessShare; }),
               ways.end());
    std::sort(ways.begin(), ways.end(), [](const Way& x, const Way& y) { return x.displacement < y.displacement; });
    const AgreeingWays agreeing(ways);
    OffsetRange chosen{0, 0};
    Placement placement;
    for (const Way& way : ways) {
        const Placement group = agreeing.around(way.admits);
        if (group.before(placement)) {
            placement = group;
            chosen = way.admits;
        }
    }
    double trustBefore = 0;
    OffsetRange together{-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    for (const Way& way : ways) {
        if (way.admits.gapTo(chosen) <= waysAgree)
            together = {std::max(together.low, way.admits.low), std::min(together.high, way.admits.high)};
    }
    for (const Way& way : ways) {
        if (way.admits.gapTo(chosen) > waysAgree)
            continue;
        placement.displacement = way.displacement;
        trustBefore += way.trust;
        if (trustBefore > placement.trust / 2)
            break;
    }
    if (together.low <= together.high) {
        placement.displacement = nearestNanoseconds(std::clamp(double(placement.displacement), together.low, together.high));
        placement.admits = together;
    } else {
        placement.admits = {double(placement.displacement), double(placement.displacement)};
    }
    return placement;
}

// The row of the first occurrence of the largest entry among the rows and columns of the
// nodes given, or the first of them when no such entry is positive.
int referenceRow(const QVector<QVector<qint64>>& matrix, const std::vector<char>& among)
{
    int reference = -1;
    qint64 best = 0;
    for (int row = 0; row < matrix.size(); ++row) {
        if (!among[size_t(row)])
            continue;
        if (reference < 0)
            reference = row;
        for (int column = 0; column < matrix.size(); ++column) {
            if (among[size_t(column)] && matrix[row][column] > best) {
                best = matrix[row][column];
                reference = row;
            }
        }
    }
    return reference;
}

// The nodes that a chain of pairs relates to a node, the node among them.
std::vector<char> relatedTo(const QVector<QVector<qint64>>& matrix, int node)
{
    std::vector<char> related(size_t(matrix.size()), 0);
    std::vector<int> reached{node};
    related[size_t(node)] = 1;
    while (!reached.empty()) {
        const int from = reached.back();
        reached.pop_back();
        for (int to = 0; to < matrix.size(); ++to) {
            if (!related[size_t(to)] && matrix[from][to] != 0) {
                related[size_t(to)] = 1;
                reached.push_back(to);
            }
        }
    }
    return related;
}

// Where the placing begins: at a node of the best trusted pair among the nodes related to
// the reference (a wrong pair of the reference's must not place the others), or at the
// reference when it has none.
int firstPlaced(const QVector<QVector<qint64>>& matrix, const QVector<QVector<double>>& trust, int reference,
                const std::vector<char>& related)
{
    int first = reference;
    double most = -1;
    for (int a = 0; a < matrix.size(); ++a) {
        if (!related[size_t(a)])
            continue;
        for (int b = a + 1; b < matrix.size(); ++b) {
            if (matrix[a][b] != 0 && trust[a][b] > most) {
                most = trust[a][b];
                first = a;
            }
        }
    }
    return first;
}

// The nodes placed from a first one at 0 and where, and the range each may take for the
// ways that placed it: one at a time, the node whose ways put it in one place first (see
// Placement) next, until no node left shares a pair with one placed.
struct Placed {
    std::vector<char> nodes;
    QVector<qint64> displacements;
    std::vector<OffsetRange> admits;
    bool byRanges = false; // placed by the ranges of drifting pairs (Pairs)
};

Placed placedFrom(int first, const Pairs& pairs)
{
    const int n = pairs.matrix.size();
    Placed placed{std::vector<char>(size_t(n), 0), QVector<qint64>(n, 0),
                  std::vector<OffsetRange>(size_t(n), OffsetRange{0, 0})};
    std::vector<std::vector<Way>> ways(static_cast<size_t>(n));
    std::vector<Placement> placements(static_cast<size_t>(n)); // of the nodes with ways
    int next = first;
    Placement at;
    while (next >= 0) {
        placed.nodes[size_t(next)] = 1;
        placed.displacements[next] = at.displacement;
        placed.admits[size_t(next)] = at.admits;
        for (int node = 0; node < n; ++node) {
            if (placed.nodes[size_t(node)] || pairs.matrix[next][node] == 0)
                continue;
            const OffsetRange pair = pairs.admitted(next, node);
            ways[size_t(node)].push_back({ClockAlignment::saturatedSum(at.displacement, pairs.matrix[next][node]),
                                          pairs.trust[next][node],
                                          {at.admits.low + pair.low, at.admits.high + pair.high}});
            placements[size_t(node)] = placementOf(ways[size_t(node)]);
        }
        next = -1;
        for (int node = 0; node < n; ++node) {
            if (!placed.nodes[size_t(node)] && !ways[size_t(node)].empty()
                && (next < 0 || placements[size_t(node)].before(placements[size_t(next)])))
                next = node;
        }
        if (next >= 0)
            at = placements[size_t(next)];
    }
    return placed;
}

// Whether a pair of placed nodes agrees with displacements of them: they put the two
// within `waysAgree` of what the pair admits.
bool agrees(const Pairs& pairs, int i, int k, double from, double to)
{
    return OffsetRange{to - from, to - from}.gapTo(pairs.admitted(i, k)) <= waysAgree;
}

// Whether a pair of placed nodes agrees with the placement: the ranges the placement
// leaves the two (the ways that placed them admit) come within `waysAgree` of what the
// pair admits.
bool agreesWithPlacement(const Placed& placed, const Pairs& pairs, int i, int k)
{
    const OffsetRange& from = placed.admits[size_t(i)];
    const OffsetRange& to = placed.admits[size_t(k)];
    return OffsetRange{to.low - from.high, to.high - from.low}.gapTo(pairs.admitted(i, k)) <= waysAgree;
}

// What the packets of one pair admit of the displacements d of its nodes:
// low <= d[to] - d[from] <= high.
struct Admitted {
    int from;
    int to;
    double low;
    double high;
};

// What the pairs among the placed nodes that agree with the placement admit (a pair that
// the others outvoted paired its packets a round off, and tells nothing): its window
// where the bounds do not cross; where they cross, with `drifting` (Pairs), the values
// between them, each one the clocks' offset takes at some moment while the packets pass.
// With `nearWhatTheyAdmit`, each also within `waysAgree` of what it admits (Pairs).
std::vector<Admitted> admittedByPairs(const Placed& placed, const Pairs& pairs, bool nearWhatTheyAdmit)
{
    std::vector<Admitted> admitted;
    const int n = pairs.matrix.size();
    for (int i = 0; i < n; ++i) {
        for (int k = i + 1; k < n; ++k) {
            if (!placed.nodes[size_t(i)] || !placed.nodes[size_t(k)] || pairs.matrix[i][k] == 0
                || !agreesWithPlacement(placed, pairs, i, k))
                continue;
            const OffsetWindow& window = pairs.windows[i][k];
            if (window.crossed() && !pairs.drifting)
                continue;
            Admitted pair{i, k, std::min(window.low, window.high), std::max(window.low, window.high)};
            if (nearWhatTheyAdmit) {
                const OffsetRange admits = pairs.admitted(i, k);
                pair.low = std::max(pair.low, admits.low - waysAgree);
                pair.high = std::min(pair.high, admits.high + waysAgree);
            }
            admitted.push_back(pair);
        }
    }
    return admitted;
}

// The displacements nearest to `start` that every window admits, moving nodes only down
// (or only up): a node goes no further than a window of one of its pairs takes it, and
// the nodes it then takes along follow. False where the windows contradict one another
// around a cycle of pairs: then no displacements keep every packet of them after its
// sending. At most one pass per node.
bool settled(std::vector<double>* displacement, const std::vector<Admitted>& admitted, bool down)
{
    std::vector<double>& d = *displacement;
    for (size_t pass = 0; pass <= d.size(); ++pass) {
        bool moved = false;
        for (const Admitted& pair : admitted) {
            double& from = d[size_t(pair.from)];
            double& to = d[size_t(pair.to)];
            if (down ? to > from + pair.high : to < from + pair.low) {
                to = from + (down ? pair.high : pair.low);
                moved = true;
            }
            if (down ? from > to - pair.low : from < to - pair.high) {
                from = to - (down ? pair.low : pair.high);
                moved = true;
            }
        }
        if (!moved)
            return true;
    }
    return false;
}

// Whether every pair of placed nodes that agreed with the placement still agrees with the
// displacements given.
bool agreementKept(const Placed& placed, const std::vector<double>& moved, const Pairs& pairs)
{
    const int n = pairs.matrix.size();
    for (int i = 0; i < n; ++i) {
        for (int k = i + 1; k < n; ++k) {
            if (!placed.nodes[size_t(i)] || !placed.nodes[size_t(k)] || pairs.matrix[i][k] == 0)
                continue;
            if (agreesWithPlacement(placed, pairs, i, k) && !agrees(pairs, i, k, moved[size_t(i)], moved[size_t(k)]))
                return false;
        }
    }
    return true;
}

// The displacements half-way between the nearest below and above the placement that
// every pair admits (any point between two such is admitted too); false where the pairs
// contradict one another.
bool heldWithin(const Placed& placed, const std::vector<Admitted>& admitted, std::vector<double>* held)
{
    std::vector<double> below(placed.displacements.begin(), placed.displacements.end());
    std::vector<double> above = below;
    if (admitted.empty() || !settled(&below, admitted, true) || !settled(&above, admitted, false))
        return false;
    held->resize(below.size());
    for (size_t node = 0; node < held->size(); ++node)
        (*held)[node] = below[node] / 2 + above[node] / 2;
    return true;
}

// Holds the placed nodes within what the packets of their pairs admit, moving them as
// little as it takes: with `drifting` (Pairs), within what each pair admits too, where
// the pairs admit a placement so; else within their windows (and the ranges of drifting
// clocks). Where the pairs contradict one another, or holding them would part a pair
// from the placement that agreed with it (its packets would then be paired anew), the
// placement stands.
void holdWithinWindows(Placed* placed, const Pairs& pairs)
{
    if (pairs.windows.isEmpty())
        return;
    std::vector<double> held;
    const bool admitted = (pairs.drifting && heldWithin(*placed, admittedByPairs(*placed, pairs, true), &held))
        || heldWithin(*placed, admittedByPairs(*placed, pairs, false), &held);
    if (!admitted || !agreementKept(*placed, held, pairs))
        return;
    for (int node = 0; node < pairs.matrix.size(); ++node)
        placed->displacements[node] = nearestNanoseconds(held[size_t(node)]);
}

// The pairs of placed nodes told to agree with the placement (Pairs::toldToAgree).
int agreeingPairs(const Placed& placed, const Pairs& pairs)
{
    int agreeing = 0;
    const int n = pairs.matrix.size();
    std::vector<double> shownDrifts;
    for (int node = 0; node < n; ++node)
        shownDrifts.push_back(pairs.shownDrift(node));
    for (int i = 0; i < n; ++i)
        for (int k = i + 1; k < n; ++k)
            agreeing += placed.nodes[size_t(i)] && placed.nodes[size_t(k)] && pairs.matrix[i][k] != 0
                && pairs.toldToAgree(i, k, double(placed.displacements[k]) - double(placed.displacements[i]), shownDrifts);
    return agreeing;
}

// The nodes that chains of pairs relate to a first one, placed and held within what their
// pairs admit. Where pairs of drifting clocks admit ranges, the nodes are placed both by
// those ranges and by the pairs' displacements alone, and the placement that more pairs
// agree with (with their ranges) stands; of as many, that by the displacements: a range
// only widens what a way agrees with, and it is taken where it lets more pairs agree.
Placed placedAndHeld(int first, const std::vector<char>& related, const Pairs& drifting)
{
    const Pairs steady{drifting.matrix, drifting.trust, drifting.windows, false};
    Placed placed = placedFrom(first, steady);
    holdWithinWindows(&placed, steady);
    if (drifting.windows.isEmpty() || !drifting.anyDrifting(related))
        return placed;
    Placed byRanges = placedFrom(first, drifting);
    holdWithinWindows(&byRanges, drifting);
    byRanges.byRanges = true;
    return agreeingPairs(byRanges, drifting) > agreeingPairs(placed, drifting) ? byRanges : placed;
}

} // namespace

QVector<qint64> ClockAlignment::displacements(const QVector<QVector<qint64>>& matrix,
                                              const QVector<QVector<double>>& trust, std::vector<int>* components,
                                              const OffsetWindows& windows, std::vector<char>* placedByRanges)
{
    const int n = matrix.size();
    const Pairs pairs{matrix, trust, windows, true};
    QVector<qint64> result(n, 0);
    std::vector<int> componentOf(size_t(n), 0);
    std::vector<char> byRanges(size_t(n), 0);
    std::vector<char> everyNode(size_t(n), 1);
    // The nodes that chains of pairs relate to the reference first, then each other such
    // group in turn, from its own reference: its packets tell nothing about the others.
    int count = 0;
    for (int reference = n > 0 ? referenceRow(matrix, everyNode) : -1; reference >= 0;
         reference = referenceRow(matrix, everyNode)) {
        const std::vector<char> related = relatedTo(matrix, reference);
        const Placed placed = placedAndHeld(firstPlaced(matrix, trust, reference, related), related, pairs);
        ++count;
        for (int node = 0; node < n; ++node) {
            if (related[size_t(node)]) {
                everyNode[size_t(node)] = 0;
                componentOf[size_t(node)] = count;
                byRanges[size_t(node)] = placed.byRanges;
                if (placed.nodes[size_t(node)])
                    result[node] = saturatedDifference(placed.displacements[node], placed.displacements[reference]);
            }
        }
    }
    if (components)
        *components = componentOf;
    if (placedByRanges)
        *placedByRanges = byRanges;
    return result;
}

std::shared_ptr<const RoundMatch> ClockAlignment::placedMatch(const PacketTimes& a, const PacketTimes& b,
                                                              const PairAlignment& aligned, qint64 placedOffset,
                                                              bool placedByRanges)
{
    const OffsetRange placed{double(placedOffset), double(placedOffset)};
    if ((!placedByRanges || aligned.match->misfitPerPacket() <= roundsApartMisfit)
        && placed.gapTo(admittedWhilePassing(aligned.window, aligned.displacement)) <= waysAgree)
        return aligned.match;
    return std::make_shared<const RoundMatch>(a, b, double(placedOffset));
}

qint64 ClockAlignment::saturatedSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

qint64 ClockAlignment::saturatedDifference(qint64 a, qint64 b)
{
    qint64 difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    return b > 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}
