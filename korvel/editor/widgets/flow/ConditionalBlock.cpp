/*
 * Balances two branch lanes around a diamond and keeps them attached to it. The blocks in the
 * branches are separate scene items, not children of this one, so each move of the block has to be
 * passed on through placeBranches.
 */
#include "editor/widgets/flow/ConditionalBlock.h"

#include "editor/widgets/flow/FlowThread.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace {

const QPointF diamond[] = {QPointF(0, 0), QPointF(60, 20), QPointF(0, 40), QPointF(-60, 20)};

} // namespace

ConditionalBlock::ConditionalBlock(FlowThread *left, FlowThread *right)
    : leftThread(left)
    , rightThread(right)
{
}

QRectF ConditionalBlock::boundingRect() const
{
    return QRectF(-100, 0, 200, extent);
}

// Mouse hits go by the diamond alone, which leaves the arrows and blocks of the branches reachable
// although they lie within the bounds.
QPainterPath ConditionalBlock::shape() const
{
    QPainterPath path;
    path.addPolygon(QPolygonF({diamond[0], diamond[1], diamond[2], diamond[3]}));
    path.closeSubpath();
    return path;
}

void ConditionalBlock::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setPen(Qt::black);
    painter->setBrush(Qt::white);
    painter->drawPolygon(diamond, 4, Qt::OddEvenFill);
    painter->drawLine(QPointF(-100, 20), QPointF(-60, 20));
    painter->drawLine(QPointF(100, 20), QPointF(60, 20));
    painter->drawLine(QPointF(-100, extent), QPointF(100, extent));
    paintSelection(painter);
}

// The lanes' heights leave out the tail extension, so evaluating again does not make them grow.
// With branches of 60 and 40 the tails get 5 and 25; both lanes start at 20 and so end at 85, the
// result.
int ConditionalBlock::height()
{
    const float left = leftThread->height();
    const float right = rightThread->height();
    float tallest;
    if (left > right) {
        rightThread->setTailExtra(int(left - right + 5));
        leftThread->setTailExtra(5);
        tallest = left + 20;
    } else {
        leftThread->setTailExtra(int(right - left + 5));
        rightThread->setTailExtra(5);
        tallest = right + 20;
    }
    leftThread->layout();
    rightThread->layout();
    const int result = int(tallest + 5);
    if (result != extent) {
        // Must come before the change, while boundingRect still gives the old area.
        prepareGeometryChange();
        extent = result;
    }
    return result;
}

void ConditionalBlock::setPosition(const QPointF &pos)
{
    setPos(pos);
    // Sets the tails before the branches are placed at the new position.
    height();
    placeBranches();
}

QList<LayoutThread *> ConditionalBlock::lanes() const
{
    return {leftThread, rightThread};
}

void ConditionalBlock::placeBranches()
{
    leftThread->setOrigin(mapToScene(QPointF(-100, 20)));
    rightThread->setOrigin(mapToScene(QPointF(100, 20)));
}

void ConditionalBlock::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    Block::mouseMoveEvent(event);
    if (event->buttons() & Qt::LeftButton)
        placeBranches();
}
