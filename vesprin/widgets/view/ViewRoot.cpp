/*
 * Keeps the viewed nodes and puts their clocks on one time axis. Adding or removing a node sets
 * off one pass: each pair of nodes is aligned, the pair estimates are solved into one displacement
 * per node, the packets are paired under that placement, and the displacements are moved so that
 * the smallest is 0. The packet queries read the pairings that the last pass left. Pairings and
 * cached alignments are keyed by raw node pointers, so no entry may be looked up once its node is
 * gone.
 */
#include "widgets/view/ViewRoot.h"

#include "model/Node.h"
#include "model/TraceTables.h"
#include "widgets/ViewerPrompt.h"
#include "widgets/view/ClockAlignment.h"
#include "widgets/view/PacketPairing.h"
#include "widgets/view/PacketTimes.h"
#include "widgets/view/ViewNode.h"

#include <QStringList>

#include <algorithm>

const char* const ViewRoot::syncInfoTitle = "Vesprin MP Sync Info";

ViewRoot::ViewRoot(ViewerPrompt& prompt, QObject* parent)
    : QObject(parent)
    , ViewItem(RootKind, 0, nullptr)
    , prompt(prompt)
{
}

ViewRoot::~ViewRoot() = default;

ViewItem* ViewRoot::child(int row) const
{
    // value() gives an empty pointer for a row out of range, so the caller gets null.
    return viewedNodes.value(row).data();
}

ViewItem* ViewRoot::childById(int id) const
{
    return nodesById.value(id);
}

void ViewRoot::addNode(Node* node)
{
    if (!node)
        return;
    // The row numbers are out of date from here until renumber, and synchronizeClocks may call the
    // prompt in between.
    numbered = false;
    QSharedPointer<ViewNode> viewed(new ViewNode(node->id, node, this));
    viewed->rowInParent = viewedNodes.size();
    viewedNodes.append(viewed);
    // If a node with this id is already viewed, the entry moves to the new one, while both stay in
    // the list of rows.
    nodesById.insert(node->id, viewed.data());
    nodeOrder.append(viewed.data());
    synchronizeClocks();
    renumber();
}

void ViewRoot::removeNode(Node* node)
{
    if (!node)
        return;
    numbered = false;
    for (int row = 0; row < viewedNodes.size(); ++row) {
        // The node is matched by its id, and only the first such row goes.
        if (viewedNodes[row]->id == node->id && viewedNodes[row]->node) {
            // The id may by now belong to another row with the same id, whose entry has to stay.
            if (nodesById.value(node->id) == viewedNodes[row].data())
                nodesById.remove(node->id);
            // This must come before the node is freed: a node viewed later could get the same
            // address and would then be taken for the old one, with its alignment.
            forgetPairsOf(viewedNodes[row].data());
            viewedNodes.removeAt(row);
            // addNode appends to both lists together, so one index serves for both.
            nodeOrder.removeAt(row);
            break;
        }
    }
    for (int row = 0; row < viewedNodes.size(); ++row)
        viewedNodes[row]->rowInParent = row;
    synchronizeClocks();
    renumber();
}

void ViewRoot::releaseNodes()
{
    // What points at the viewed nodes is dropped first, and the list that owns them after it. No
    // alignment runs and nothing is reported.
    current = nullptr;
    pairings.clear();
    alignedPairs.clear();
    nodesById.clear();
    nodeOrder.clear();
    viewedNodes.clear();
    linearEnd = 0;
    logarithmicEnd = 0;
}

QWeakPointer<ViewNode> ViewRoot::guarded(const ViewNode* node) const
{
    // Only addresses are compared, so the node is not read through the pointer. The weak pointer
    // lets its holder notice that the node was removed; it is empty for a node that is not viewed.
    for (const QSharedPointer<ViewNode>& viewed : viewedNodes) {
        if (viewed.data() == node)
            return viewed;
    }
    return {};
}

void ViewRoot::forgetPairsOf(const ViewNode* viewed)
{
    for (auto pair = alignedPairs.begin(); pair != alignedPairs.end();) {
        if (pair.key().first == viewed || pair.key().second == viewed)
            pair = alignedPairs.erase(pair);
        else
            ++pair;
    }
}

void ViewRoot::renumber()
{
    numberRows(0);
    numbered = true;
}

bool ViewRoot::isInOrder(const ViewNode* first, const ViewNode* second) const
{
    // A node is in order with itself. The const_casts are there only because indexOf takes the
    // list's element type.
    return nodeOrder.indexOf(const_cast<ViewNode*>(second)) >= nodeOrder.indexOf(const_cast<ViewNode*>(first));
}

QVector<PacketRouteEntry> ViewRoot::packetEvents(const ViewNode& own, quint32 packetKey, qint32 round) const
{
    QVector<PacketRouteEntry> entries;
    if (!own.node)
        return entries;
    PacketTimes::Packet packet;
    // A packet that the node's own packet times do not hold has no route, even if other nodes saw
    // its key.
    if (!own.packetTimes().find(packetKey, round, &packet))
        return entries;
    // The entries come node by node in the order of the view. The node's own events are read
    // directly, those of the others through the pairing, since the same packet may be counted in a
    // different round there.
    for (const ViewNode* viewed : nodeOrder) {
        if (!viewed->node)
            continue;
        const QVector<PacketEventRef> events = viewed == &own ? own.packetTimes().events(packetKey, round)
                                                              : samePacket(own, *viewed, packetKey, round);
        for (const PacketEventRef& ref : events)
            entries.append({ref.eventIndex, ref.hop, ref.type, viewed->node->id});
    }
    return entries;
}

QVector<PacketArrow> ViewRoot::arrowsOf(const ViewNode& own, int eventIndex, const TraceEvent& event) const
{
    if (!own.node || !isPacketEvent(event.type))
        return {};
    const quint32 key = PacketIndex::packetKey(event.nodeId, event.argument2);
    // The key's packet of this event's round: a long trace holds one per wrap of the
    // sender's numbers.
    qint32 round = 0;
    for (const PacketEventRef& ref : own.node->packetIndex.values(key)) {
        if (ref.eventIndex == eventIndex) {
            round = ref.round;
            break;
        }
    }
    QVector<PacketRouteEntry> entries = packetEvents(own, key, round);
    // An event of another packet that the reader counted in the same round joins none.
    if (std::none_of(entries.begin(), entries.end(), [&](const PacketRouteEntry& entry) {
            return entry.nodeId == own.node->id && entry.eventIndex == eventIndex;
        }))
        return {};
    QList<PacketRouteEntry*> pointers;
    // The pointers lead into entries, so entries must neither grow nor go away while the route is
    // in use.
    for (PacketRouteEntry& entry : entries)
        pointers << &entry;
    return PacketRoute(pointers).arrows(event.type, static_cast<quint32>(event.argument2) >> 16, own.node->id);
}

QVector<PacketEventRef> ViewRoot::samePacket(const ViewNode& own, const ViewNode& other, quint32 packetKey,
                                             qint32 round) const
{
    // Pairings are stored once per pair, with the earlier node first. Asked from the later node,
    // the key is turned round, and ownFirst tells partnerRound from which side the round is given.
    const bool ownFirst = isInOrder(&own, &other);
    const auto pairing = pairings.constFind(ownFirst ? qMakePair(&own, &other) : qMakePair(&other, &own));
    qint32 otherRound = 0;
    if (pairing == pairings.constEnd() || !(*pairing)->partnerRound(ownFirst, packetKey, round, &otherRound))
        return {};
    return other.packetTimes().events(packetKey, otherRound);
}

void ViewRoot::restoreSynchronizedDisplacements()
{
    // The saved values are those from before normalizeDisplacements moved them, so they can be
    // negative. The ends of the axes are not recomputed here either; normalizeDisplacements does
    // both.
    for (const auto& viewed : qAsConst(viewedNodes))
        viewed->displacement = viewed->synchronizedDisplacement;
}

void ViewRoot::normalizeDisplacements()
{
    if (viewedNodes.isEmpty())
        return;
    // The same amount is taken from all nodes, so their distances stay: -300, 0 and 200 become 0,
    // 300 and 500. A single node lands on 0.
    qint64 smallest = viewedNodes.first()->displacement;
    for (const auto& viewed : qAsConst(viewedNodes))
        smallest = std::min(smallest, viewed->displacement);
    for (const auto& viewed : qAsConst(viewedNodes))
        viewed->displacement = ClockAlignment::saturatedDifference(viewed->displacement, smallest);
    updateEnds();
}

void ViewRoot::synchronizeClocks()
{
    const int n = viewedNodes.size();
    if (n == 0) {
        pairings.clear();
        updateEnds();
        // An empty text shows nothing, but under a hold it replaces the text of an earlier pass,
        // which spoke of nodes no longer viewed.
        report(QString());
        return;
    }
    QVector<QVector<qint64>> matrix(n, QVector<qint64>(n, 0));
    QVector<QVector<double>> trust(n, QVector<double>(n, 0));
    QStringList pairs;
    QVector<QVector<ClockAlignment::PairAlignment>> alignments(n, QVector<ClockAlignment::PairAlignment>(n));
    ClockAlignment::OffsetWindows windows(n, QVector<OffsetWindow>(n));
    for (int i = 0; i < n; ++i) {
        for (int k = i + 1; k < n; ++k) {
            const ViewNode& a = *viewedNodes[i];
            const ViewNode& b = *viewedNodes[k];
            const ClockAlignment::PairAlignment aligned = pairAlignment(a, b);
            alignments[i][k] = aligned;
            matrix[i][k] = aligned.displacement;
            // Seen from the other node the displacement changes its sign, while the trust is the
            // same both ways.
            matrix[k][i] = ClockAlignment::saturatedDifference(0, matrix[i][k]);
            trust[i][k] = trust[k][i] = aligned.trust;
            windows[i][k] = aligned.window;
            // Negating a window also swaps its ends: 100 to 250 becomes -250 to -100.
            windows[k][i] = {-aligned.window.high, -aligned.window.low};
            pairs << pairReport(a, b, aligned);
        }
    }
    std::vector<int> components;
    std::vector<char> placedByRanges;
    const QVector<qint64> displacements
        = ClockAlignment::displacements(matrix, trust, &components, windows, &placedByRanges);
    // The pairing needs the solved displacements, not the estimates of the single pairs: a pair's
    // own estimate can differ from the place that all pairs together give its nodes.
    pairPackets(alignments, displacements, components, placedByRanges);
    for (int i = 0; i < n; ++i)
        viewedNodes[i]->displacement = viewedNodes[i]->synchronizedDisplacement = displacements[i];
    // A node placed before the reference would start left of the axis, out of reach.
    normalizeDisplacements();
    report(n > 1 ? pairs.join('\n') : QString());
}

// A pair's packets change no more than its nodes: each pair is aligned once while both
// are viewed.
ClockAlignment::PairAlignment ViewRoot::pairAlignment(const ViewNode& a, const ViewNode& b)
{
    // The key is ordered, and synchronizeClocks passes the node of the lower row first. Removing
    // other nodes keeps that order, so the entry is found again.
    const auto pair = qMakePair(&a, &b);
    auto aligned = alignedPairs.find(pair);
    if (aligned == alignedPairs.end())
        aligned = alignedPairs.insert(pair, ClockAlignment::alignPair(a.packetTimes(), b.packetTimes()));
    return *aligned;
}

// Each pair's packets as the placement of the nodes leaves them paired, on the time line
// the placement gives the two (nodes of two groups that no chain of pairs relates, each
// where its group puts it).
void ViewRoot::pairPackets(const QVector<QVector<ClockAlignment::PairAlignment>>& alignments,
                           const QVector<qint64>& displacements, const std::vector<int>& components,
                           const std::vector<char>& placedByRanges)
{
    // The placement of any node may have changed with the last pass, so all pairings are built
    // anew, unlike the alignments.
    pairings.clear();
    for (int i = 0; i < viewedNodes.size(); ++i) {
        for (int k = i + 1; k < viewedNodes.size(); ++k) {
            // This is what to add to the times of node k to put them on the time line of node i:
            // displacements of 100 for i and 350 for k give 250.
            const qint64 offset = ClockAlignment::saturatedDifference(displacements[k], displacements[i]);
            std::shared_ptr<const PacketPairing> pairing;
            // Only alignments with i below k were filled in, which this loop keeps to. Nodes of
            // one component are matched under the offset they were placed with; for the others the
            // match looks for its own offset in the packets.
            if (components[size_t(i)] == components[size_t(k)]) {
                const PacketTimes& a = viewedNodes[i]->packetTimes();
                const PacketTimes& b = viewedNodes[k]->packetTimes();
                pairing = std::make_shared<const PacketPairing>(
                    a, b, ClockAlignment::placedMatch(a, b, alignments[i][k], offset, placedByRanges[size_t(i)]),
                    offset);
            } else {
                // No packet whose times both traces know relates the two: their packets pair
                // as the times their counters read line them up, those before a trace's
                // first timed record (a trace of packet events only) included, where the
                // key leaves no doubt.
                const PacketTimes& a = viewedNodes[i]->packetCounterTimes();
                const PacketTimes& b = viewedNodes[k]->packetCounterTimes();
                pairing = std::make_shared<const PacketPairing>(a, b, std::make_shared<const RoundMatch>(a, b), offset,
                                                                true);
            }
            pairings.insert(qMakePair(viewedNodes[i].data(), viewedNodes[k].data()), pairing);
        }
    }
}

void ViewRoot::report(const QString& text)
{
    // Under a hold only the latest text is kept, so several nodes added in a row lead to one
    // message about the final state.
    if (reportHolds > 0)
        heldReport = text;
    else if (!text.isEmpty())
        prompt.information(syncInfoTitle, text);
}

ViewRoot::ReportHold::ReportHold(ViewRoot& root)
    : root(root)
{
    ++root.reportHolds;
}

ViewRoot::ReportHold::~ReportHold()
{
    // Holds may nest; only the end of the last one reports.
    if (--root.reportHolds == 0) {
        const QString text = root.heldReport;
        // Cleared so that a later hold during which no alignment runs does not show this text
        // again. The count is 0 by now, so report shows the text instead of holding it.
        root.heldReport.clear();
        root.report(text);
    }
}

qint64 ViewRoot::pairDisplacement(Node* a, Node* b) const
{
    const ViewNode* viewedA = viewNodeOf(a);
    const ViewNode* viewedB = viewNodeOf(b);
    // A result of 0 can thus also mean that a node is not viewed or that there is no second one.
    if (!viewedA || !viewedB || viewedNodes.size() < 2)
        return 0;
    // Computed from the packets of these two alone, whatever place the other nodes gave them.
    return ClockAlignment::pairDisplacement(viewedA->packetTimes(), viewedB->packetTimes());
}

ViewNode* ViewRoot::viewNodeOf(const Node* node) const
{
    for (const auto& viewed : viewedNodes) {
        // Null matches no row.
        if (node && viewed->node == node)
            return viewed.data();
    }
    return nullptr;
}

// The pair's estimate beside the difference of the two traces' first timestamps, and
// where the pair's packets admit no constant displacement, by how much their bounds cross.
QString ViewRoot::pairReport(const ViewNode& a, const ViewNode& b, const ClockAlignment::PairAlignment& aligned) const
{
    const bool bothHaveEvents = a.node->eventCount() > 0 && b.node->eventCount() > 0;
    const QString real = bothHaveEvents
        ? QString::number(static_cast<qint64>(a.node->events.at(0).ts - b.node->events.at(0).ts)) + " nsec"
        : QString("none, a trace without events");
    // The bounds cross where the lower one lies above the upper one: 500 and 200 are reported as
    // crossing by 300 nsec.
    const QString crossing = aligned.window.crossed()
        ? QString("no displacement keeps every packet after its sending: their bounds cross by %1 nsec\n")
              .arg(QString::number(aligned.window.low - aligned.window.high, 'f', 0))
        : QString();
    return QString("%1 / %2\nreal displacement: %3\ncalc displacement: %4 nsec\n%5")
        .arg(a.text(), b.text(), real, QString::number(aligned.displacement), crossing);
}

// The end of the linear axis is the latest displaced last event; the logarithmic axis
// ends with the same node's last event. Nodes without events add nothing.
void ViewRoot::updateEnds()
{
    linearEnd = 0;
    logarithmicEnd = 0;
    const ViewNode* chosen = nullptr;
    for (const auto& viewed : qAsConst(viewedNodes)) {
        const int count = viewed->node->eventCount();
        if (count == 0)
            continue;
        const qint64 end = ClockAlignment::saturatedSum(viewed->displacement, viewed->node->relTs(count - 1));
        // The first node with events is taken whatever its end is, as an end below 0 would not
        // beat the initial 0. Nodes with displacements 300 and 0 whose last events lie at 1000 and
        // 1200 end at 1300 and 1200, so the first sets both axes; on a tie the earlier row stays.
        if (!chosen || end > linearEnd) {
            chosen = viewed.data();
            linearEnd = end;
        }
    }
    if (chosen) {
        const float last = chosen->node->events.at(chosen->node->eventCount() - 1).logPos;
        logarithmicEnd = static_cast<qint64>(static_cast<double>(chosen->displacement) + static_cast<double>(last));
    }
}
