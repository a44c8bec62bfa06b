#pragma once

#include <QGraphicsItem>

class DiagramNode;

// The rubber-band arrow a scene shows while a new link is dragged from a node:
// a straight line from the node's outline to the pointer, snapping to the
// outline of a node under the pointer. It takes no mouse presses, and its type
// is neither a node's nor a link's.
class FakeLink : public QGraphicsItem
{
public:
    FakeLink();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    DiagramNode *source() const { return m_source; }
    void setSource(DiagramNode *node) { m_source = node; }
    bool isBidirectional() const { return m_bidirectional; }
    void setBidirectional(bool bidirectional) { m_bidirectional = bidirectional; }
    // Moves the end to the point in scene coordinates, or onto the outline of a node there.
    void setEndPoint(const QPointF &scenePos);
    void updatePosition();

    QPointF startPoint() const { return m_startPoint; }
    QPointF endPoint() const { return m_currentEnd; }

protected:
    // Far out no view knows where the scene painted the band: it has that place
    // repainted when it hides.
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    DiagramNode *m_source = nullptr;
    bool m_bidirectional = false;
    QPointF m_startPoint;
    QPointF m_endPoint;
    QPointF m_currentEnd;
    // The end drawn before the last move, so that the old line is repainted away.
    QPointF m_previousEnd;
    qreal m_arrowSize = 10.0;
};
