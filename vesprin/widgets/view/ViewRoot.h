#pragma once

#include "model/PacketRoute.h"
#include "model/TraceEvent.h"
#include "widgets/view/ClockAlignment.h"
#include "widgets/view/PacketPairing.h"
#include "widgets/view/PacketTimes.h"
#include "widgets/view/ViewItem.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QVector>

#include <memory>
#include <vector>

class Node;
class ViewNode;
class ViewerPrompt;

// The row tree of a node view: one row per viewed node with its task and hub rows below,
// numbered for the chart. It aligns the clocks of its nodes whenever the set of nodes
// changes and tells the user the result once per alignment, through the prompt.
class ViewRoot : public QObject, public ViewItem
{
    Q_OBJECT
public:
    static const char* const syncInfoTitle;

    // While one exists, the alignments keep their report; the last one is told when the
    // hold ends, so that nodes added together bring one box.
    class ReportHold
    {
    public:
        explicit ReportHold(ViewRoot& root);
        ~ReportHold();
        ReportHold(const ReportHold&) = delete;
        ReportHold& operator=(const ReportHold&) = delete;

    private:
        ViewRoot& root;
    };

    explicit ViewRoot(ViewerPrompt& prompt, QObject* parent = nullptr);
    ~ViewRoot() override;

    ViewItem* child(int row) const override;
    ViewItem* childById(int id) const override;
    int childCount() const override { return viewedNodes.size(); }
    QString text() const override { return QString(); }
    void addChild(const ViewItem&) override {}
    void removeChild(int) override {}

    void addNode(Node* node);
    void removeNode(Node* node);
    // Lets every node go at once, as the view goes: nothing is aligned or numbered again.
    void releaseNodes();
    ViewNode* viewNode(int row) const { return viewedNodes.value(row).data(); }
    // A reference to a viewed node that reads null once the node has left the view.
    QWeakPointer<ViewNode> guarded(const ViewNode* node) const;
    // True when `second` stands at or after `first` among the viewed nodes.
    bool isInOrder(const ViewNode* first, const ViewNode* second) const;
    // The events of one packet on every viewed node, node after node in view order, each
    // node's newest first: the packet of the key in the round given on the node `own`,
    // and on each other node the packet that is one with it (PacketPairing), none where
    // none is; of each node, the packet's events as the alignment takes them
    // (PacketTimes::events).
    QVector<PacketRouteEntry> packetEvents(const ViewNode& own, quint32 packetKey, qint32 round) const;
    // The arrows that the chart draws for an event of the node `own` (its index and
    // record): those of its packet's route over the viewed nodes (packetEvents); none
    // for events that are not packet events or are not among their packet's events.
    QVector<PacketArrow> arrowsOf(const ViewNode& own, int eventIndex, const TraceEvent& event) const;

    void restoreSynchronizedDisplacements();
    // Shifts the displacements so that the smallest is 0, and recomputes the ends.
    void normalizeDisplacements();
    // Aligns the clocks of all viewed nodes from the packets they share, shifts the
    // displacements so that the smallest is 0 (the synchronised values keep what the
    // alignment found), recomputes the ends and reports every pair's result in one
    // information box.
    void synchronizeClocks();
    // The displacement of b's time line against a's in nanoseconds; 0 when either is not
    // viewed or they share no packet.
    qint64 pairDisplacement(Node* a, Node* b) const;

    qint64 endTime() const { return linearEnd; }
    qint64 logEnd() const { return logarithmicEnd; }
    bool isNumbered() const { return numbered; }
    Node* currentNode() const { return current; }
    void setCurrentNode(Node* node) { current = node; }

signals:
    void currentNodeWasChanged(Node* node);

private:
    ViewNode* viewNodeOf(const Node* node) const;
    QVector<PacketEventRef> samePacket(const ViewNode& own, const ViewNode& other, quint32 packetKey, qint32 round) const;
    ClockAlignment::PairAlignment pairAlignment(const ViewNode& a, const ViewNode& b);
    void forgetPairsOf(const ViewNode* viewed);
    void pairPackets(const QVector<QVector<ClockAlignment::PairAlignment>>& alignments,
                     const QVector<qint64>& displacements, const std::vector<int>& components,
                     const std::vector<char>& placedByRanges);
    void updateEnds();
    void renumber();
    QString pairReport(const ViewNode& a, const ViewNode& b, const ClockAlignment::PairAlignment& aligned) const;
    void report(const QString& text);

    int reportHolds = 0;
    QString heldReport;

    ViewerPrompt& prompt;
    QList<QSharedPointer<ViewNode>> viewedNodes;
    QList<ViewNode*> nodeOrder;
    QHash<int, ViewNode*> nodesById;
    // Per pair of viewed nodes (in view order), what their shared packets tell, kept while
    // both are viewed.
    QHash<QPair<const ViewNode*, const ViewNode*>, ClockAlignment::PairAlignment> alignedPairs;
    // From the last alignment, per pair of viewed nodes (in view order): which of their
    // packets are one packet, as the alignment paired and placed them.
    QHash<QPair<const ViewNode*, const ViewNode*>, std::shared_ptr<const PacketPairing>> pairings;
    qint64 linearEnd = 0;
    qint64 logarithmicEnd = 0;
    bool numbered = true;
    Node* current = nullptr;
};
