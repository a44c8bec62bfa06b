/*
 * Checks the packet arrows drawn between nodes against the packet events those nodes logged. The
 * constructor gathers the events into one list sorted by packet key, kind and time, plus a table
 * leading from row and event index into it; the later binary searches depend on that order.
 * check() first judges each distinct arrow by its packet, direction and duration, then goes the
 * other way and asks of each timed record whether an arrow leads on towards its next hop.
 * viewedOf() and drawnArrows() take the input from a view and number its rows alike, so both must
 * be given the same one.
 */
#include "arrowcheck/ArrowCausality.h"

#include "model/Node.h"
#include "model/TraceTables.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// The most hops a packet's next viewed event may lie on from one of its events.
constexpr int widestHopSpan = 16;

} // namespace

// Puts the lower row and index first, so an arrow found from either end compares equal: {2, 7, 0,
// 3} becomes {0, 3, 2, 7}. Which end is earlier in time is lost by this; judgeArrow() works it out
// from the hops.
ArrowCausality::Arrow ArrowCausality::Arrow::normalized() const
{
    if (std::tie(rowA, indexA) <= std::tie(rowB, indexB))
        return *this;
    return {rowB, indexB, rowA, indexA};
}

// Orders by the same four fields that operator== compares, which lets a sort bring equal arrows
// together for std::unique.
bool ArrowCausality::Arrow::operator<(const Arrow& other) const
{
    return std::tie(rowA, indexA, rowB, indexB) < std::tie(other.rowA, other.indexA, other.rowB, other.indexB);
}

bool ArrowCausality::Arrow::operator==(const Arrow& other) const
{
    return std::tie(rowA, indexA, rowB, indexB) == std::tie(other.rowA, other.indexA, other.rowB, other.indexB);
}

// Sums the results of several checks; as check() sets views to 1, the total tells how many were
// added.
void ArrowCausality::Counts::add(const Counts& other)
{
    views += other.views;
    arrows += other.arrows;
    timed += other.timed;
    backwards += other.backwards;
    tooLong += other.tooLong;
    twoPackets += other.twoPackets;
    skipping += other.skipping;
    hopsJudged += other.hopsJudged;
    missing += other.missing;
    sameNode += other.sameNode;
}

// Leaves out views and sameNode. The count of arrows joining two packets also takes in arrows
// within one node, so it can exceed the first number.
QString ArrowCausality::Counts::summary() const
{
    return QString("%1 arrows between nodes (%2 timed): %3 backwards, %4 too long, %5 joining two packets, %6 "
                   "skipping a viewed hop; %7 of %8 next hops without their arrow")
        .arg(arrows)
        .arg(timed)
        .arg(backwards)
        .arg(tooLong)
        .arg(twoPackets)
        .arg(skipping)
        .arg(missing)
        .arg(hopsJudged);
}

ArrowCausality::ArrowCausality(std::vector<Viewed> viewedNodes, double hopBoundNs, std::function<double(int, int)> slackNs)
    : viewed(std::move(viewedNodes))
    , hopBound(hopBoundNs)
    , slack(std::move(slackNs))
{
    double widestTick = 0.0;
    for (const Viewed& v : viewed)
        widestTick = std::max(widestTick, v.tickNs);
    double widestSlack = 0.0;
    // An empty slack function stands for no slack, here and in tolerance().
    for (int a = 0; slack && a < static_cast<int>(viewed.size()); ++a) {
        for (int b = 0; b < static_cast<int>(viewed.size()); ++b)
            widestSlack = std::max(widestSlack, slack(a, b));
    }
    // No less than tolerance() gives for any pair of rows, so nextHop() can bound its search with
    // it before the second record is known. Ticks of 100 and 300 with a widest slack of 50 give
    // 650.
    widestTolerance = 2 * widestTick + widestSlack;
    recordOf.resize(viewed.size());
    for (int row = 0; row < static_cast<int>(viewed.size()); ++row) {
        const Node& node = *viewed[row].node;
        // Events that are not packet events keep -1, which recordAt() turns into null.
        recordOf[row].assign(static_cast<size_t>(node.eventCount()), -1);
        for (int index = 0; index < node.eventCount(); ++index) {
            const TraceEvent event = node.record(index);
            if (!isPacketEvent(event.type))
                continue;
            Record record;
            // The hop is left out, so one packet has the same key on every node it passes; this
            // needs argument1 and nodeId to be equal in all its events. The packet number has only
            // 16 bits, so a key can come back later in a trace, which is why the searches also
            // look at time.
            record.key = (quint64(quint32(event.argument1)) << 32) | (quint64(quint32(event.nodeId)) << 16)
                | (quint32(event.argument2) & 0xFFFFu);
            // Notifications carry the negated type. They are kept as a kind of their own, so an
            // arrow from a notification to a plain packet event counts as joining two packets.
            record.notification = event.type < 0;
            record.hop = static_cast<quint16>(static_cast<quint32>(event.argument2) >> 16);
            record.row = row;
            record.index = index;
            // The displacement brings the nodes' relative times onto one scale, without which
            // times of different rows could not be compared.
            record.at = viewed[row].displacement + node.relTs(index);
            record.timed = node.onTimeLine(index);
            records.push_back(record);
        }
    }
    // Records of one key and kind end up side by side and in time order, as groupOf() and the
    // lower_bound searches within a group need.
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return std::tie(a.key, a.notification, a.at) < std::tie(b.key, b.notification, b.at);
    });
    // Positions are final only after the sort, so the table is filled here. Taking the untimed
    // records in the same pass leaves them sorted too, which untimedBetween() relies on.
    for (size_t i = 0; i < records.size(); ++i) {
        recordOf[records[i].row][records[i].index] = static_cast<qint32>(i);
        if (!records[i].timed)
            untimed.push_back(records[i]);
    }
}

// Gives null for a row or index out of range and for an event that is not a packet event, so
// callers can pass the ends of any arrow.
const ArrowCausality::Record* ArrowCausality::recordAt(int row, int index) const
{
    if (row < 0 || row >= static_cast<int>(recordOf.size()) || index < 0
        || index >= static_cast<int>(recordOf[row].size()) || recordOf[row][index] < 0)
        return nullptr;
    return &records[recordOf[row][index]];
}

// Compares only the leading part of the sort order, leaving time out, and so finds all records of
// the key and kind.
ArrowCausality::Group ArrowCausality::groupOf(const Record& record) const
{
    return std::equal_range(records.begin(), records.end(), record, [](const Record& a, const Record& b) {
        return std::tie(a.key, a.notification) < std::tie(b.key, b.notification);
    });
}

// The amount by which the times of two records may miss a limit before it is held against an
// arrow.
double ArrowCausality::tolerance(const Record& a, const Record& b) const
{
    return viewed[a.row].tickNs + viewed[b.row].tickNs + (slack ? slack(a.row, b.row) : 0.0);
}

// Whether a viewed node logged the packet at a hop between the two, within their time.
bool ArrowCausality::passesViewedHop(const Record& early, const Record& late) const
{
    // Between neighbouring hops, such as 2 and 3, there is none to skip.
    if (late.hop <= early.hop + 1)
        return false;
    const double tol = tolerance(early, late);
    const Group group = groupOf(early);
    auto it = std::lower_bound(group.first, group.second, static_cast<double>(early.at) - tol,
                               [](const Record& r, double at) { return static_cast<double>(r.at) < at; });
    for (; it != group.second && static_cast<double>(it->at) <= static_cast<double>(late.at) + tol; ++it) {
        if (it->timed && it->hop > early.hop && it->hop < late.hop && it->row != early.row && it->row != late.row)
            return true;
    }
    return false;
}

// Puts one arrow between two nodes into the counts. Backwards and too long exclude each other,
// while skipping is counted beside either.
void ArrowCausality::judgeArrow(const Record& a, const Record& b, Counts& counts) const
{
    // Two records at the same hop cannot be one packet moving on, so they count as two packets
    // even with equal keys.
    if (a.key != b.key || a.notification != b.notification || a.hop == b.hop) {
        ++counts.twoPackets;
        return;
    }
    const Record& early = a.hop < b.hop ? a : b;
    const Record& late = a.hop < b.hop ? b : a;
    // The packet test above holds without times; the checks below do not.
    if (!early.timed || !late.timed)
        return;
    ++counts.timed;
    const double tol = tolerance(early, late);
    // From hop 1 to hop 3 with a hop bound of 5 ms and a tolerance of 1 ms, a transit up to 11 ms
    // passes, and one of -2 ms is backwards.
    const double transit = static_cast<double>(late.at - early.at);
    if (transit < -tol)
        ++counts.backwards;
    else if (transit > (late.hop - early.hop) * hopBound + tol)
        ++counts.tooLong;
    if (passesViewedHop(early, late))
        ++counts.skipping;
}

// Whether a record of the packets' key without a time of its own lies on a third node at
// a hop between the two: it may be the packet's next hop, and where it stands in time
// tells nothing.
bool ArrowCausality::untimedBetween(const Record& early, const Record& late) const
{
    const auto group = std::equal_range(untimed.begin(), untimed.end(), early, [](const Record& a, const Record& b) {
        return std::tie(a.key, a.notification) < std::tie(b.key, b.notification);
    });
    return std::any_of(group.first, group.second, [&](const Record& r) {
        return r.hop > early.hop && r.hop < late.hop && r.row != early.row && r.row != late.row;
    });
}

// The packet's record at the lowest later hop on another viewed node that lies within
// the bound of the record's time, either way (a next hop drawn a little early is still
// the next hop); the nearest in time among those of that hop.
const ArrowCausality::Record* ArrowCausality::nextHop(const Record& record) const
{
    const Group group = groupOf(record);
    // The window is as wide as any pair of rows could need; the exact test for each pair follows
    // in the loop. With a hop bound of 5 ms it runs from 5 ms before the record to 80 ms after it,
    // widened by the tolerance at both ends.
    const double from = static_cast<double>(record.at) - hopBound - widestTolerance;
    const double to = static_cast<double>(record.at) + widestHopSpan * hopBound + widestTolerance;
    auto it = std::lower_bound(group.first, group.second, from,
                               [](const Record& r, double at) { return static_cast<double>(r.at) < at; });
    const Record* best = nullptr;
    for (; it != group.second && static_cast<double>(it->at) <= to; ++it) {
        const Record& other = *it;
        if (!other.timed || other.row == record.row || other.hop <= record.hop
            || other.hop - record.hop > widestHopSpan)
            continue;
        const double tol = tolerance(record, other);
        const double transit = static_cast<double>(other.at - record.at);
        // The upper limit is the one judgeArrow() uses for too long; the lower one allows a whole
        // hop bound more than its test for backwards.
        if (transit < -hopBound - tol || transit > (other.hop - record.hop) * hopBound + tol)
            continue;
        // The strict comparison keeps the first found of two equally near records, which is the
        // earlier one.
        if (!best || other.hop < best->hop
            || (other.hop == best->hop && std::llabs(other.at - record.at) < std::llabs(best->at - record.at)))
            best = &other;
    }
    return best;
}

ArrowCausality::Counts ArrowCausality::check(const std::vector<Arrow>& drawn) const
{
    Counts counts;
    counts.views = 1;
    std::vector<Arrow> arrows;
    arrows.reserve(drawn.size());
    // The caller's arrows may name their ends in either order and repeat, so they are normalized
    // and each counted once.
    for (const Arrow& arrow : drawn)
        arrows.push_back(arrow.normalized());
    std::sort(arrows.begin(), arrows.end());
    arrows.erase(std::unique(arrows.begin(), arrows.end()), arrows.end());
    for (const Arrow& arrow : arrows) {
        const Record* a = recordAt(arrow.rowA, arrow.indexA);
        const Record* b = recordAt(arrow.rowB, arrow.indexB);
        if (arrow.rowA == arrow.rowB) {
            // Arrows within a node stay out of the arrow count and the time checks. Only their
            // keys are compared, so differing kinds or hops pass here.
            ++counts.sameNode;
            counts.twoPackets += !a || !b || a->key != b->key ? 1 : 0;
            continue;
        }
        ++counts.arrows;
        // An end that is no packet event of a viewed node cannot belong to the other end's packet.
        if (!a || !b)
            ++counts.twoPackets;
        else
            judgeArrow(*a, *b, counts);
    }
    // Each end's other ends, to find what a record is joined to.
    std::vector<std::pair<const Record*, const Record*>> joined;
    for (const Arrow& arrow : arrows) {
        const Record* a = recordAt(arrow.rowA, arrow.indexA);
        const Record* b = recordAt(arrow.rowB, arrow.indexB);
        if (a && b && arrow.rowA != arrow.rowB) {
            // Stored both ways round, so a record finds its partners whichever end of the arrow it
            // was.
            joined.emplace_back(a, b);
            joined.emplace_back(b, a);
        }
    }
    // The pointers lead into the one records array, so their order is well defined, and the sort
    // puts each record's partners side by side for equal_range.
    std::sort(joined.begin(), joined.end());
    for (const Record& record : records) {
        if (!record.timed)
            continue;
        const Record* next = nextHop(record);
        // Neither the packet's last viewed hop nor one with an untimed candidate in between can be
        // judged, so hopsJudged leaves both out.
        if (!next || untimedBetween(record, *next))
            continue;
        ++counts.hopsJudged;
        // Joined to a record of the packet's key and kind at a later hop up to the next
        // one's, the hop is drawn; where it stands in time the arrow's own checks judge.
        const auto ends = std::equal_range(joined.begin(), joined.end(), std::make_pair(&record, nullptr),
                                           [](const auto& x, const auto& y) { return x.first < y.first; });
        // From hop 1 with the next viewed hop at 3, an arrow to hop 2 or 3 will do, but one to hop
        // 4 leaves the hop missing.
        const bool drawn = std::any_of(ends.first, ends.second, [&](const auto& end) {
            const Record& other = *end.second;
            return other.key == record.key && other.notification == record.notification && other.hop > record.hop
                && other.hop <= next->hop;
        });
        counts.missing += drawn ? 0 : 1;
    }
    return counts;
}

std::vector<ArrowCausality::Viewed> ArrowCausality::viewedOf(const ViewRoot& root, const std::vector<double>& tickNs)
{
    std::vector<Viewed> nodes;
    for (int row = 0; row < root.childCount(); ++row) {
        const ViewNode& viewNode = *root.viewNode(row);
        // Ticks are matched to nodes by row; a row beyond the end of the list gets a tick of 1 ns.
        nodes.push_back({viewNode.node, viewNode.displacement, row < static_cast<int>(tickNs.size()) ? tickNs[row] : 1.0});
    }
    return nodes;
}

// Asks the view for the arrows of every packet event on every row. An arrow reported from both its
// ends comes out once, through normalizing and removing duplicates.
std::vector<ArrowCausality::Arrow> ArrowCausality::drawnArrows(const ViewRoot& root)
{
    // Arrows name their target by node id, while the checks work with rows.
    QHash<int, int> rowById;
    for (int row = 0; row < root.childCount(); ++row)
        rowById.insert(root.viewNode(row)->node->id, row);
    std::vector<Arrow> arrows;
    for (int row = 0; row < root.childCount(); ++row) {
        const ViewNode& viewNode = *root.viewNode(row);
        for (int index = 0; index < viewNode.node->eventCount(); ++index) {
            const TraceEvent record = viewNode.node->record(index);
            if (!isPacketEvent(record.type))
                continue;
            for (const PacketArrow& arrow : root.arrowsOf(viewNode, index, record)) {
                const int target = rowById.value(arrow.target.nodeId, -1);
                // An arrow to a node that has no row in this view is dropped.
                if (target >= 0)
                    arrows.push_back(Arrow{row, index, target, arrow.target.eventIndex}.normalized());
            }
        }
    }
    std::sort(arrows.begin(), arrows.end());
    arrows.erase(std::unique(arrows.begin(), arrows.end()), arrows.end());
    return arrows;
}
