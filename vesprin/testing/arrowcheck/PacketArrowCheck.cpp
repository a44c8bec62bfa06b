/*
 * Judges the packet arrows a view draws by rebuilding each packet's route from the generator's own
 * log. truePackets first pairs the view's records with the packets they were logged for, and a
 * mismatch ends the work there. visitTrueRoutes then groups the records by packet, builds a
 * PacketRoute over each group and hands the arrows of each packet event to a callback. check
 * compares those with the arrows the view returns for the same event, while trueArrows stores them
 * by row and event index.
 */
#include "arrowcheck/PacketArrowCheck.h"

#include "model/Node.h"
#include "model/PacketRoute.h"
#include "model/TraceTables.h"
#include "tracegen/ClockedChain.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <algorithm>
#include <vector>

namespace {

// One event of a true packet in the view.
struct PacketEvent {
    int row;
    int eventIndex;
};

// Per viewed node, the true packet of each of its events (-1 for the others); false when
// the records are not the events written: the reader adds a switch to task 0 before
// packet events, which the generator did not write.
bool truePackets(const ClockedChain& chain, const ViewRoot& root, const QVector<int>& chainNodes,
                 std::vector<std::vector<qint64>>* packetOf)
{
    // Records and logged events are walked in step, with next as the cursor into the log. A
    // skipped record keeps -1 and leaves the cursor where it is: with logged packets 7 and 8 and a
    // switch to task 0 read between them, the row becomes 7, -1, 8.
    for (int row = 0; row < root.childCount(); ++row) {
        const Node& node = *root.viewNode(row)->node;
        const QVector<ClockedChain::Logged>& logged = chain.logged(chainNodes[row]);
        std::vector<qint64> packets(size_t(node.eventCount()), -1);
        int next = 0;
        for (int i = 0; i < node.eventCount(); ++i) {
            const TraceEvent record = node.record(i);
            if (record.type == 0 && record.argument2 == 0)
                continue;
            if (next >= logged.size())
                return false;
            packets[size_t(i)] = logged[next++].packet;
        }
        // Events left over mean that the view lacks records that were written; the opposite case,
        // more records than logged events, has already returned inside the loop.
        if (next != logged.size())
            return false;
        packetOf->push_back(std::move(packets));
    }
    return true;
}

bool sameArrow(const PacketArrow& x, const PacketArrow& y)
{
    // The event an arrow starts from is not compared, so both arrows must have been taken from the
    // same event for the answer to mean anything.
    return x.target.nodeId == y.target.nodeId && x.target.eventIndex == y.target.eventIndex
        && x.sameNode == y.sameNode && x.forward == y.forward;
}

bool holds(const QVector<PacketArrow>& arrows, const PacketArrow& arrow)
{
    return std::any_of(arrows.begin(), arrows.end(), [&](const PacketArrow& other) { return sameArrow(other, arrow); });
}

// Calls visit (row, event index, record, true arrows) for every packet event of the true
// packets, packet by packet.
template <typename Visit>
void visitTrueRoutes(const ViewRoot& root, const std::vector<std::vector<qint64>>& packetOf, qint64 packets,
                     Visit visit)
{
    // The events of each true packet, node after node in view order, each node's newest
    // first, as the view gathers a packet's events.
    std::vector<std::vector<PacketEvent>> eventsOf(static_cast<size_t>(packets));
    for (int row = 0; row < root.childCount(); ++row) {
        const std::vector<qint64>& ofRow = packetOf[size_t(row)];
        for (int i = int(ofRow.size()) - 1; i >= 0; --i) {
            // Records without a packet (-1) and packet numbers at or above the given count join no
            // group, which keeps the index into eventsOf in range.
            if (ofRow[size_t(i)] >= 0 && ofRow[size_t(i)] < qint64(eventsOf.size()))
                eventsOf[size_t(ofRow[size_t(i)])].push_back({row, i});
        }
    }
    for (const std::vector<PacketEvent>& events : eventsOf) {
        QVector<PacketRouteEntry> entries;
        for (const PacketEvent& event : events) {
            const ViewNode& viewed = *root.viewNode(event.row);
            const TraceEvent record = viewed.node->record(event.eventIndex);
            // The hop is the upper half of argument2: 0x00030012 gives hop 3. Going through
            // quint32 keeps the shift from spreading a sign bit.
            entries.append({event.eventIndex, quint16(quint32(record.argument2) >> 16), record.type, viewed.node->id});
        }
        // The pointers are taken only once entries is complete, because an append may move its
        // elements and leave earlier pointers dangling.
        QList<PacketRouteEntry*> pointers;
        for (PacketRouteEntry& entry : entries)
            pointers << &entry;
        const PacketRoute route(pointers);
        for (const PacketEvent& event : events) {
            const ViewNode& own = *root.viewNode(event.row);
            const TraceEvent record = own.node->record(event.eventIndex);
            // Records of other types still enter the route through entries, but they get no visit.
            if (isPacketEvent(record.type))
                visit(event.row, event.eventIndex, record,
                      route.arrows(record.type, quint32(record.argument2) >> 16, own.node->id));
        }
    }
}

} // namespace

PacketArrowCheck::Counts& PacketArrowCheck::Counts::operator+=(const Counts& other)
{
    events += other.events;
    drawn += other.drawn;
    expected += other.expected;
    otherPacket += other.otherPacket;
    wrongHop += other.wrongHop;
    missing += other.missing;
    // One unmatched view makes the whole sum unmatched, however many matched ones are added after
    // it.
    matched = matched && other.matched;
    return *this;
}

QString PacketArrowCheck::Counts::text() const
{
    // The numbers say nothing in this case, since check returns before it counts.
    if (!matched)
        return "the records do not match the events written";
    return QString("%1 packet events, %2 arrows drawn of %3 true: %4 join two packets, %5 join the wrong hop, %6 missing")
        .arg(events)
        .arg(drawn)
        .arg(expected)
        .arg(otherPacket)
        .arg(wrongHop)
        .arg(missing);
}

PacketArrowCheck::Counts PacketArrowCheck::check(const ClockedChain& chain, const ViewRoot& root)
{
    // Builds the identity mapping, 0, 1, 2 for three nodes; a view with another number of rows
    // then comes back unmatched.
    QVector<int> all;
    for (int node = 0; node < chain.nodeCount(); ++node)
        all << node;
    return check(chain, root, all);
}

PacketArrowCheck::Counts PacketArrowCheck::check(const ClockedChain& chain, const ViewRoot& root,
                                                 const QVector<int>& chainNodes)
{
    Counts counts;
    std::vector<std::vector<qint64>> packetOf;
    const bool nodesKnown = std::all_of(chainNodes.begin(), chainNodes.end(),
                                        [&](int node) { return node >= 0 && node < chain.nodeCount(); });
    // The order of the tests matters: truePackets indexes chainNodes by row and the chain by the
    // values found there, so the size and the range must have been checked first.
    if (root.childCount() != chainNodes.size() || !nodesKnown || !truePackets(chain, root, chainNodes, &packetOf)) {
        counts.matched = false;
        return counts;
    }
    visitTrueRoutes(root, packetOf, chain.packetsWritten(),
                    [&](int row, int eventIndex, const TraceEvent& record, const QVector<PacketArrow>& truth) {
                        const ViewNode& own = *root.viewNode(row);
                        ++counts.events;
                        // A visited event comes from a packet's group, so this is never -1, and a
                        // target record without a packet cannot pass for one of the same packet.
                        const qint64 packet = packetOf[size_t(row)][size_t(eventIndex)];
                        const QVector<PacketArrow> drawn = root.arrowsOf(own, eventIndex, record);
                        counts.expected += truth.size();
                        counts.drawn += drawn.size();
                        // The two lists are compared in both directions. With true arrows A and B
                        // and drawn arrows A and C, C adds to wrongHop or otherPacket, B adds to
                        // missing, and A adds to neither.
                        for (const PacketArrow& arrow : drawn) {
                            if (holds(truth, arrow))
                                continue;
                            // A target that is not found in the view, or whose index lies outside
                            // its row's records, cannot be shown to share the packet and is
                            // counted under otherPacket.
                            const auto* target = static_cast<const ViewNode*>(root.childById(arrow.target.nodeId));
                            const int targetRow = target ? target->rowInParent : -1;
                            const bool samePacket = targetRow >= 0 && arrow.target.eventIndex >= 0
                                && size_t(arrow.target.eventIndex) < packetOf[size_t(targetRow)].size()
                                && packetOf[size_t(targetRow)][size_t(arrow.target.eventIndex)] == packet;
                            ++(samePacket ? counts.wrongHop : counts.otherPacket);
                        }
                        for (const PacketArrow& arrow : truth)
                            counts.missing += holds(drawn, arrow) ? 0 : 1;
                    });
    return counts;
}

PacketArrowCheck::TrueArrows PacketArrowCheck::trueArrows(const ClockedChain& chain, const ViewRoot& root,
                                                          const QVector<int>& chainNodes)
{
    std::vector<std::vector<qint64>> packetOf;
    const bool nodesKnown = std::all_of(chainNodes.begin(), chainNodes.end(),
                                        [&](int node) { return node >= 0 && node < chain.nodeCount(); });
    if (root.childCount() != chainNodes.size() || !nodesKnown || !truePackets(chain, root, chainNodes, &packetOf))
        return {};
    // Each event starts with an empty list, so those the walk does not visit keep one and the
    // callback can assign by index.
    TrueArrows arrows;
    for (const std::vector<qint64>& ofRow : packetOf)
        arrows.emplace_back(ofRow.size());
    visitTrueRoutes(root, packetOf, chain.packetsWritten(),
                    [&](int row, int eventIndex, const TraceEvent&, const QVector<PacketArrow>& truth) {
                        arrows[size_t(row)][size_t(eventIndex)] = truth;
                    });
    return arrows;
}
