/*
 * Turns items of the view tree into painted rectangles and finds the node and view state behind a
 * row. Horizontal positions are computed in 64-bit pixels relative to the scroll offset, and only
 * finished edges are narrowed to a QRect's int range.
 */
#include "widgets/chart/ChartScene.h"

#include "model/Node.h"
#include "widgets/view/ViewNode.h"

#include <cmath>

namespace {

// A painted x range as a QRect's left and width, held where a painter copes.
QRect spanRect(const ChartFrame& frame, qint64 left, qint64 right, int top, int bottom)
{
    const int x0 = frame.clampX(left);
    const int x1 = frame.clampX(right);
    return QRect(QPoint(x0, top), QPoint(x1, bottom));
}

} // namespace

QRect ChartScene::itemRect(const ViewItem* item) const
{
    if (!item)
        return QRect(0, 0, canvas.width() - 1, canvas.height() - 1);
    const int top = frame.top(*item);
    const qint64 left = -frame.horizontalOffset;
    switch (item->kind) {
    case ViewItem::RootKind:
    case ViewItem::NodeKind:
    case ViewItem::TaskGroupKind:
    case ViewItem::HubGroupKind: {
        // The right edge is inclusive: an axis end of 1000 at scale 0.5, scrolled by 100, gives
        // 500 - 100 - 1 = 399.
        const qint64 right = frame.contentX(static_cast<double>(axisEnd)) - frame.horizontalOffset - 1;
        return spanRect(frame, left, right, top, top + (1 + item->visibleDescendantCount()) * frame.rowHeight - 1);
    }
    case ViewItem::TaskKind:
    case ViewItem::HubKind: {
        const ViewNode* viewNode = viewNodeOf(item);
        const Node* node = viewNode->node;
        if (node->eventCount() == 0)
            return QRect();
        // On the logarithmic axis the span starts at the content's left edge; only the linear axis
        // moves it to the node's first event.
        qint64 start = left;
        double length = static_cast<double>(node->totalLogLength);
        if (!frame.logMode) {
            start = frame.paintedX(static_cast<double>(viewNode->displacement + node->relTs(0)));
            length = static_cast<double>(static_cast<quint64>(node->totalTime));
        }
        const qint64 width = static_cast<qint64>(std::floor(length * frame.scale));
        // Rounding down leaves nothing of a span under one pixel: 3 ns at scale 0.25 give 0.75,
        // hence 0.
        if (width <= 0)
            return QRect();
        return spanRect(frame, start, start + width - 1, top, top + frame.rowHeight - 1);
    }
    }
    return QRect();
}

ViewNode* ChartScene::viewNodeOf(const ViewItem* item)
{
    while (item && item->kind != ViewItem::NodeKind)
        item = item->parent;
    return static_cast<ViewNode*>(const_cast<ViewItem*>(item));
}

NodeViewState& ChartScene::stateOf(const Node& node) const
{
    // States are keyed by file name, so nodes with the same name share one.
    return (*nodeStates)[node.fileName];
}
