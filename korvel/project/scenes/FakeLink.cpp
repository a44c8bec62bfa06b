/*
 * Keeps a straight line from the source node's outline to a dragged end and paints it with one or
 * two arrowheads. Each new end goes through setEndPoint into updatePosition, which recomputes the
 * start and remembers the last end, so that boundingRect covers both the old line and the new.
 * Without a source node the line neither moves nor paints.
 */
#include "project/scenes/FakeLink.h"

#include "project/scenes/DiagramNode.h"
#include "project/scenes/DiagramScene.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QtMath>

FakeLink::FakeLink()
{
    setAcceptedMouseButtons(Qt::NoButton);
    setZValue(0.0);
}

void FakeLink::setEndPoint(const QPointF &scenePos)
{
    auto *diagram = qobject_cast<DiagramScene *>(scene());
    auto *node = diagram ? static_cast<DiagramNode *>(diagram->typedItemAt(scenePos, DiagramNode::Type)) : nullptr;
    if (node && m_source)
        m_endPoint = node->pos() + node->outlinePoint(node->mapFromItem(m_source, QPointF()));
    else
        m_endPoint = scenePos;
    updatePosition();
    update();
}

QVariant FakeLink::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemVisibleChange && scene())
        scene()->update(sceneBoundingRect());
    return QGraphicsItem::itemChange(change, value);
}

void FakeLink::updatePosition()
{
    if (!m_source)
        return;
    // Must come before the ends change, as the scene's index still relies on the old bounds.
    prepareGeometryChange();
    m_startPoint = mapFromItem(m_source, QPointF()) + m_source->outlinePoint(m_source->mapFromItem(this, m_endPoint));
    m_previousEnd = m_currentEnd;
    m_currentEnd = m_endPoint;
}

QRectF FakeLink::boundingRect() const
{
    if (!m_source)
        return QRectF();
    // An arrowhead's corners lie 10 from its tip and the pen adds half a unit, which the 10.5 here
    // just covers.
    const qreal extra = (m_arrowSize + 1) * 0.5 + 5;
    return QRectF(m_startPoint, m_currentEnd)
        .united(QRectF(m_startPoint, m_previousEnd))
        .normalized()
        .adjusted(-extra, -extra, extra, extra);
}

void FakeLink::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QLineF line(m_startPoint, m_currentEnd);
    if (!m_source || !isVisible() || line.length() < 3)
        return;
    painter->setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawLine(line);
    // acos gives only 0 to pi, so a level or downward line takes the mirrored angle. A line to the
    // right gets 2 pi, and its head's corners lie about 9.5 behind the tip and 3.1 to either side.
    qreal angle = std::acos(line.dx() / line.length());
    if (line.dy() >= 0)
        angle = 2 * M_PI - angle;
    const auto corner = [this](const QPointF &at, qreal a) {
        return at + m_arrowSize * QPointF(std::sin(a), std::cos(a));
    };
    painter->setBrush(Qt::black);
    const qreal spread = 2 * M_PI / 5;
    if (m_bidirectional)
        painter->drawPolygon(QPolygonF({m_startPoint, corner(m_startPoint, angle + spread),
                                        corner(m_startPoint, angle + M_PI - spread)}));
    painter->drawPolygon(QPolygonF({m_currentEnd, corner(m_currentEnd, angle - spread),
                                    corner(m_currentEnd, angle - M_PI + spread)}));
}
