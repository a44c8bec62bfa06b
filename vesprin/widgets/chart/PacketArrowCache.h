#pragma once

#include "model/PacketRoute.h"

#include <QHash>
#include <QVector>

#include <functional>
#include <vector>

class Node;
class ViewNode;
class ViewRoot;

// The packet arrows of the viewed nodes' events, kept between repaints: the view's
// lookup (ViewRoot::arrowsOf) costs microseconds per event, far too much to make for
// every packet event in view at each repaint. The arrows are looked up a stretch of a
// node's events at a time, as repaints first need them, within a time budget per
// repaint; what the budget leaves is looked up between repaints (lookUpPending). They
// hold event indices only, so zoom, scroll and dragging nodes keep them; a change of the
// viewed nodes or of their alignment forgets them all.
class PacketArrowCache
{
public:
    // Events per stretch looked up at once.
    static constexpr int stretchLength = 1024;
    // At most this many arrows are kept; beyond it the stretches that the latest repaint
    // did not use are forgotten.
    static constexpr qint64 arrowLimit = 4000000;

    // The arrows of the node's events first to last (in event order, an event's arrows as
    // the view gives them) go to visit, with the time of the event each joins (its relTs,
    // kept so that placing an arrow reads no other node), until it returns false.
    // Stretches not yet looked up are looked up while the repaint's budget lasts; the
    // rest are left for lookUpPending and skipped.
    using Visit = std::function<bool(int eventIndex, const PacketArrow& arrow, qint64 targetTime)>;
    void visitArrows(const ViewRoot& root, const ViewNode& node, int first, int last, const Visit& visit);
    // The arrows of the node's events before first and after last that may reach into
    // the time range [left, right] (on the linear axis, the node's displacement
    // removed), as far as the arrows looked up so far reach.
    void visitArrowsReaching(const ViewRoot& root, const ViewNode& node, int first, int last, double left,
                             double right, const Visit& visit);

    // Starts a repaint: forgets everything when the viewed nodes or their alignment
    // changed, and gives the repaint its lookup budget.
    void beginRepaint(const ViewRoot& root);
    // Looks up the stretches that repaints skipped, for about the time given; true when
    // some were looked up (a repaint then shows more).
    bool lookUpPending(const ViewRoot& root, qint64 milliseconds);
    bool hasPending() const { return !pending.isEmpty(); }

private:
    struct Arrow {
        qint32 eventIndex;
        qint32 targetEvent;
        qint32 targetNode;
        bool sameNode;
        bool forward;
        qint64 targetTime; // 0 where the target is not in view
    };
    // How far in time the arrows to one node reach from their events: target minus own.
    struct Reach {
        qint32 targetNode;
        qint64 least;
        qint64 most;
    };
    struct Stretch {
        bool known = false;
        bool queued = false;
        quint64 usedInRepaint = 0;
        std::vector<Arrow> arrows;
        std::vector<Reach> reaches;
    };
    struct StretchRef {
        const Node* node;
        int stretch;
    };
    // What the arrows depend on: the viewed nodes in their order with their aligned places.
    struct ViewKey {
        const Node* node;
        qint64 synchronizedDisplacement;
        bool operator==(const ViewKey& other) const
        {
            return node == other.node && synchronizedDisplacement == other.synchronizedDisplacement;
        }
    };

    // Lookups a repaint makes before it leaves the rest for later, in nanoseconds.
    static constexpr qint64 repaintBudget = 4000000;

    static QVector<ViewKey> keyOf(const ViewRoot& root);
    // Forgets everything when the view no longer is what the arrows were looked up in.
    void follow(const ViewRoot& root);
    void lookUp(const ViewRoot& root, const ViewNode& node, int stretch, Stretch& into);
    // How far before and after its events the stretch's arrows reach on the axis now.
    static QPair<double, double> reachOf(const ViewRoot& root, const ViewNode& node, const Stretch& stretch);
    // The node's stretches, one per stretchLength events.
    std::vector<Stretch>& stretchesOf(const ViewNode& node);
    void forgetUnused();

    QVector<ViewKey> viewKey;
    QHash<const Node*, std::vector<Stretch>> stretches;
    QVector<StretchRef> pending;
    qint64 lookupNanoseconds = 0; // spent by the present repaint
    quint64 repaint = 0;
    qint64 arrowsKept = 0;
};
