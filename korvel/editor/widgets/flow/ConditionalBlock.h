#pragma once

#include "editor/widgets/flow/Block.h"

class FlowThread;

// A decision: a diamond from whose side corners two branch lanes run down side
// by side, 100 left and right of the block's centre, to the line where they
// join again at the block's bottom. Evaluating its height balances the
// branches (the shorter one's tail is stretched to the join line) and lays
// them out. The lanes are the scene's; the block only places them.
class ConditionalBlock : public Block
{
public:
    ConditionalBlock(FlowThread *left, FlowThread *right);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int height() override;
    void setPosition(const QPointF &pos) override;
    QList<LayoutThread *> lanes() const override;

    FlowThread *left() const { return leftThread; }
    FlowThread *right() const { return rightThread; }

protected:
    // The branches follow the block while it is dragged.
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void placeBranches();

    FlowThread *leftThread;
    FlowThread *rightThread;
    // The height last evaluated, which the bounds and the painting use.
    int extent = 0;
};
