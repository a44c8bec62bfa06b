#pragma once

#include <QGraphicsItem>
#include <QList>

class LayoutThread;

// A block of the chart, hung in a lane (its thread) below an arrow. The lane
// places it with setPosition() at the top centre of its area and stacks the
// next block height() further down. While it is dragged (moving), its lane
// leaves its place open.
class Block : public QGraphicsItem
{
public:
    enum { Type = QGraphicsItem::UserType + 1 };

    Block();
    ~Block() override;

    int type() const override { return Type; }

    // The height the block takes in its lane. A block that holds lanes of its
    // own lays them out on the way.
    virtual int height() = 0;
    virtual void setPosition(const QPointF &pos) = 0;
    // The lanes the block holds directly (the branches of a condition).
    virtual QList<LayoutThread *> lanes() const;

    LayoutThread *thread() const { return lane; }
    void setThread(LayoutThread *thread);
    bool isMoving() const { return moving; }
    // Stores the flag and lays out the block's lane, which opens or closes its place.
    void setMoving(bool moving);
    // True when the lane is one of the block's own or lies inside one of them,
    // at any depth: the block cannot be put there.
    bool encloses(const LayoutThread *thread) const;

protected:
    // Tints the shape of a selected block and outlines it in blue.
    void paintSelection(QPainter *painter) const;

private:
    LayoutThread *lane = nullptr;
    bool moving = false;
};
