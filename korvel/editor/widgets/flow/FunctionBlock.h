#pragma once

#include "editor/widgets/flow/Block.h"

class FlowThread;

// The frame of a function: a rounded bar above its body lane and one below it.
// It stays where the chart puts it and cannot be selected.
class FunctionBlock : public Block
{
public:
    explicit FunctionBlock(FlowThread *body);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int height() override;
    void setPosition(const QPointF &pos) override;
    QList<LayoutThread *> lanes() const override;

    FlowThread *body() const { return bodyThread; }

private:
    FlowThread *bodyThread;
    // The body's height when the block was last placed, for the bounds and the painting.
    int bodyHeight = 0;
};
