/*
 * Draws a bar above and below the body lane, whose origin it sets whenever it is placed. The
 * body's height is recorded only then, so a change in the body shows in the frame after the root
 * lane is laid out again.
 */
#include "editor/widgets/flow/FunctionBlock.h"

#include "editor/widgets/flow/FlowThread.h"

#include <QPainter>

FunctionBlock::FunctionBlock(FlowThread *body)
    : bodyThread(body)
{
    setFlags({});
}

QRectF FunctionBlock::boundingRect() const
{
    return QRectF(-100, 0, 200, bodyHeight + 100);
}

void FunctionBlock::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->drawRoundedRect(QRectF(-100, 0, 200, 20), 30, 100, Qt::RelativeSize);
    // A body 200 high starts at 20, so this bar runs from 220 to 240.
    painter->drawRoundedRect(QRectF(-100, 20 + bodyHeight, 200, 20), 30, 100, Qt::RelativeSize);
}

int FunctionBlock::height()
{
    return 50;
}

void FunctionBlock::setPosition(const QPointF &pos)
{
    setPos(pos);
    bodyThread->setOrigin(pos + QPointF(0, 20));
    const int placed = int(bodyThread->height());
    if (placed != bodyHeight) {
        prepareGeometryChange();
        bodyHeight = placed;
    }
}

QList<LayoutThread *> FunctionBlock::lanes() const
{
    return {bodyThread};
}
