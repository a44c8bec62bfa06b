/*
 * Draws an arrow from its origin straight down over its length. The lane sets the length and place
 * at each layout, while FlowScene chooses the highlight as the mouse moves and reads the thread to
 * find the lane a drop goes to.
 */
#include "editor/widgets/flow/FlowLink.h"

#include "editor/widgets/flow/FlowScene.h"

#include <QPainter>

FlowLink::FlowLink(int length)
    : length(length)
{
    // With such an item in the scene, its views report mouse moves with no button held too, so the
    // scene can highlight arrows outside a drag.
    setAcceptHoverEvents(true);
}

FlowLink::~FlowLink()
{
    if (auto *flowScene = dynamic_cast<FlowScene *>(scene()))
        flowScene->forget(this);
}

// Wider than the line, so that a block is dropped on it without aiming at a pixel.
QRectF FlowLink::boundingRect() const
{
    return QRectF(-20, 0, 40, length);
}

void FlowLink::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QColor colour = highlighted ? Qt::red : Qt::black;
    painter->setPen(colour);
    painter->setBrush(colour);
    painter->drawLine(QPointF(0, 0), QPointF(0, length));
    const QPointF head[] = {QPointF(-2, length - 5), QPointF(0, length), QPointF(2, length - 5)};
    painter->drawPolygon(head, 3);
}

void FlowLink::setLength(int newLength)
{
    if (newLength == length)
        return;
    prepareGeometryChange();
    length = newLength;
}

void FlowLink::setThread(LayoutThread *thread)
{
    owner = thread;
}

void FlowLink::setHighlighted(bool on)
{
    highlighted = on;
    update();
}
