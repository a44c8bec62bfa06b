#include "widgets/chart/PacketArrows.h"

#include "model/Node.h"
#include "model/PacketRoute.h"
#include "widgets/chart/ChartScene.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <cmath>

namespace {

constexpr double headLength = 12.0;
constexpr double headAngle = 20.0;
constexpr double shortestWithHead = 15.0;

} // namespace

PacketArrows::PacketArrows(const ChartScene& scene)
    : scene(scene)
{
}

void PacketArrows::addArrows(const ViewNode& own, int eventIndex, const TraceEvent& event)
{
    for (const PacketArrow& arrow : scene.root->arrowsOf(own, eventIndex, event))
        addArrow(own, eventIndex, arrow);
}

void PacketArrows::addArrow(const ViewNode& own, int eventIndex, const PacketArrow& arrow)
{
    const PacketRouteEntry& target = arrow.target;
    const auto* targetNode = static_cast<const ViewNode*>(scene.root->childById(target.nodeId));
    if (!targetNode || target.eventIndex < 0 || target.eventIndex >= targetNode->node->eventCount())
        return;
    const ChartFrame& frame = scene.frame;
    const QRect ownRows = scene.itemRect(own.tasks.data());
    const QRect targetRows = scene.itemRect(targetNode->tasks.data());
    const double xo = static_cast<double>(frame.paintedX(frame.axisPosition(own, eventIndex)));
    const double xt = static_cast<double>(frame.paintedX(frame.axisPosition(*targetNode, target.eventIndex)));
    const int R = frame.rowHeight;
    const double yo = arrow.sameNode ? ownRows.bottom() + 3 : ownRows.top() + R - 3;
    const double yt = scene.root->isInOrder(&own, targetNode) ? targetRows.top() + R - 3 : targetRows.bottom() + 3;
    const QLineF line = arrow.forward ? QLineF(xo, yo, xt, yt) : QLineF(xt, yt, xo, yo);
    addSegment(line, line.length() > shortestWithHead);
}

// The shaft, cut to the painted range, and the head's two strokes when its end is shown.
void PacketArrows::addSegment(QLineF line, bool withHead)
{
    const double low = -ChartFrame::margin;
    const double high = scene.frame.viewport.width() + ChartFrame::margin;
    // An end beyond the range moves along the line to the range's edge.
    const auto cut = [low, high](QPointF end, QPointF other, bool* dropped) {
        const double bound = qBound(low, end.x(), high);
        if (bound == end.x())
            return end;
        if (qBound(low, other.x(), high) == bound && other.x() != bound)
            *dropped = true;
        const double t = (bound - other.x()) / (end.x() - other.x());
        return QPointF(bound, other.y() + t * (end.y() - other.y()));
    };
    bool dropped = false;
    const QLineF shaft(cut(line.p1(), line.p2(), &dropped), cut(line.p2(), line.p1(), &dropped));
    if (dropped)
        return;
    segments.append(shaft);
    ++shafts;
    if (!withHead || shaft.p2() != line.p2())
        return;
    const double back = 180.0 - line.angle();
    for (const double side : {headAngle, -headAngle}) {
        const double radians = (back + side) * M_PI / 180.0;
        segments.append(QLineF(line.p2(), line.p2() + headLength * QPointF(std::cos(radians), std::sin(radians))));
    }
}
