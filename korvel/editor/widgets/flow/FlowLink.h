#pragma once

#include <QGraphicsItem>

class LayoutThread;

// The arrow that leads down into a block of a lane, or out of its last one.
// A block dragged over an arrow and dropped moves to that place, so the arrow
// under the mouse is drawn in red (highlighted) while it would take the block.
class FlowLink : public QGraphicsItem
{
public:
    enum { Type = QGraphicsItem::UserType + 2 };

    explicit FlowLink(int length);
    ~FlowLink() override;

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    int linkLength() const { return length; }
    void setLength(int length);
    LayoutThread *thread() const { return owner; }
    void setThread(LayoutThread *thread);
    bool isHighlighted() const { return highlighted; }
    void setHighlighted(bool on);

private:
    int length;
    bool highlighted = false;
    LayoutThread *owner = nullptr;
};
