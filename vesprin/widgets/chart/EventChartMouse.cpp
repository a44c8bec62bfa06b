// The event chart's mouse: selection by press and drag, moving a node along the axis by
// its row, restoring the aligned places, and the tooltips of hovered events.
#include "widgets/chart/EventChart.h"

#include "model/Node.h"
#include "model/Tracer.h"
#include "widgets/chart/ChartFrame.h"
#include "widgets/chart/ChartScene.h"
#include "widgets/chart/EventChartCanvas.h"
#include "widgets/chart/EventToolTip.h"
#include "widgets/view/NodeViewState.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QMouseEvent>
#include <QToolTip>

#include <cmath>

namespace {

void hideToolTip()
{
    // QToolTip takes an empty text as the request to hide the tip now shown.
    QToolTip::showText(QPoint(0, 0), QString(), nullptr);
}

} // namespace

ViewItem* EventChart::itemAt(const QPointF& position) const
{
    if (!root)
        return nullptr;
    // The scroll offset turns the viewport's y into a content y before the division: with rows 20
    // pixels high, y 50 scrolled down by 30 is 80, so row 4.
    return root->findByRow((qRound(position.y()) + verticalValue()) / ChartFrame::rowHeight);
}

ViewNode* EventChart::nodeOf(ViewItem* item)
{
    // Climbs from the row through its parents, so a task or hub row ends at its node; a null item
    // skips the loop and also gives null.
    for (ViewItem* row = item; row; row = row->parent)
        if (row->kind == ViewItem::NodeKind)
            return static_cast<ViewNode*>(row);
    return nullptr;
}

double EventChart::positionAt(const QPointF& position, const ViewNode& node) const
{
    const ChartFrame frame = scene().frame;
    // The axis starts right of the header column, hence the subtraction. Without the displacement
    // the result compares directly with the node's own events; callers take a negative one as
    // lying before the axis start.
    return frame.axisPositionAt(qRound(position.x()) - headerOffset()) - static_cast<double>(node.displacement);
}

void EventChart::setCursorShape(Qt::CursorShape shape)
{
    if (mouseCanvas->cursor().shape() != shape)
        mouseCanvas->setCursor(shape);
}

void EventChart::on_canvasMousePressEvent(QMouseEvent* event)
{
    if (!event || !(event->buttons() & Qt::LeftButton))
        return;
    ViewItem* item = itemAt(event->localPos());
    ViewNode* node = nodeOf(item);
    if (!item || !node)
        return;
    grabbedNode = root->guarded(node);
    if (item->kind == ViewItem::NodeKind) {
        dragMode = NodeRowHeld;
        pressX = qRound(event->localPos().x());
        pressY = qRound(event->localPos().y());
        pressDisplacement = node->displacement;
        setCursorShape(Qt::ClosedHandCursor);
    } else {
        dragMode = RowHeld;
    }
    // The node becomes current before selectOnPress emits, because the selection signal carries
    // only event indices and no node.
    if (node->node != root->currentNode()) {
        root->setCurrentNode(node->node);
        emit root->currentNodeWasChanged(node->node);
    }
    if (item->kind == ViewItem::TaskKind || item->kind == ViewItem::HubKind)
        selectOnPress(event, *node);
    viewport()->update();
}

void EventChart::selectOnPress(QMouseEvent* event, ViewNode& node)
{
    NodeViewState& state = (*nodeStates)[node.node->fileName];
    const double p = positionAt(event->localPos(), node);
    // Only the first index is cleared here, which is enough to keep a following drag from
    // extending the selection.
    if (p < 0) {
        state.selectionFirst = -1;
        emit selectionWasChanged(-1, state.selectionLast);
        return;
    }
    // Task id -1 accepts a bar of any task, so the height of the press within the node does not
    // matter; between bars the index is -1.
    const int i = eventAt(node, p, -1);
    // Shift moves only the last index, so the range may run backwards: after a press on event 10,
    // Shift on event 4 leaves first 10 and last 4.
    if (event->modifiers() & Qt::ShiftModifier) {
        state.selectionLast = i;
        emit selectionWasChanged(state.selectionFirst, i);
    } else {
        state.selectionFirst = state.selectionLast = i;
        emit selectionWasChanged(i, i);
    }
}

void EventChart::on_canvasMouseMoveEvent(QMouseEvent* event)
{
    if (!event)
        return;
    switch (dragMode) {
    case NodeRowHeld:
        if (const QSharedPointer<ViewNode> held = grabbedNode.toStrongRef()) {
            // Computed from the values stored at the press, not from the previous move, so
            // truncation does not add up. Pressed at x 100 with displacement 50 and scale 2, a
            // pointer at x 120 gives 50 + 20 / 2 = 60.
            held->displacement = static_cast<qint64>(
                std::trunc(static_cast<double>(pressDisplacement) + (qRound(event->localPos().x()) - pressX) / scale()));
            root->normalizeDisplacements();
            recountGeometry();
            viewport()->update();
        }
        break;
    case RowHeld: {
        const QSharedPointer<ViewNode> held = grabbedNode.toStrongRef();
        if (!held)
            break;
        const double p = positionAt(event->localPos(), *held);
        // Dragging past the axis start extends to event 0, while a gap between bars gives -1 and
        // leaves the selection as it is.
        const int i = p < 0 ? 0 : eventAt(*held, p, -1);
        NodeViewState& state = (*nodeStates)[held->node->fileName];
        if (i >= 0 && state.selectionFirst >= 0) {
            state.selectionLast = i;
            viewport()->update();
            emit selectionWasChanged(state.selectionFirst, state.selectionLast);
        }
        break;
    }
    case NoDrag:
        hover(event);
        break;
    }
}

void EventChart::hover(QMouseEvent* event)
{
    if (tracer.externalHeader() && event->localPos().x() < headerOffset())
        return;
    ViewItem* item = itemAt(event->localPos());
    if (item && item->kind == ViewItem::NodeKind) {
        setCursorShape(Qt::OpenHandCursor);
        hideToolTip();
        return;
    }
    setCursorShape(Qt::ArrowCursor);
    ViewNode* node = nodeOf(item);
    if (!item || item->kind != ViewItem::TaskKind || !node) {
        hideToolTip();
        return;
    }
    const double p = positionAt(event->localPos(), *node);
    // Unlike a press, hovering passes the row's own task id, so a bar of another task at the same
    // position shows no tooltip.
    const int i = p < 0 ? -1 : eventAt(*node, p, item->id);
    if (i < 0)
        hideToolTip();
    else
        QToolTip::showText(event->globalPos(), eventToolTip(*node->node, i), nullptr);
}

void EventChart::on_canvasMouseReleaseEvent(QMouseEvent* event)
{
    // The closed hand is set only by a press on a node row; it now changes to the shape hovering
    // would give the row under the pointer.
    if (event && mouseCanvas->cursor().shape() == Qt::ClosedHandCursor) {
        if (ViewItem* item = itemAt(event->localPos()))
            setCursorShape(item->kind == ViewItem::NodeKind ? Qt::OpenHandCursor : Qt::ArrowCursor);
    }
    // Done for a null event too, so the held row is let go in every case.
    dragMode = NoDrag;
    grabbedNode.clear();
}

void EventChart::on_canvasMouseDoubleClickEvent(QMouseEvent* event)
{
    if (!event)
        return;
    ViewItem* item = itemAt(event->localPos());
    if (!item || item->kind != ViewItem::NodeKind)
        return;
    root->restoreSynchronizedDisplacements();
    root->normalizeDisplacements();
    recountGeometry();
    viewport()->repaint();
}
