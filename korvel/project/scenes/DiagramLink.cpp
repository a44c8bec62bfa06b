/*
 * Turns the places of two node items into a quadratic curve and paints it with arrow heads and a
 * label written along it. updatePosition() derives the points, paths and bounds together, and
 * painting, hit testing and label layout read those results, so a new offset or end shows only
 * after the next updatePosition(). Since the diagram scene draws thin lines itself, the link
 * reports moves, hiding and selection to it through invalidateSimpleCurve(), and its coming and
 * going through linkEntered() and linkLeft(). The label is rendered glyph by glyph into a cached
 * pixmap, at a pace the scene limits.
 */
#include "project/scenes/DiagramLink.h"

#include "project/scenes/DiagramNode.h"
#include "project/scenes/DiagramScene.h"
#include "project/scenes/QuadraticCurve.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace {

// The normal (dy, -dx) of the line from a to b scaled to the length; left
// unscaled (zero in effect) when the points coincide.
QPointF scaledNormal(const QPointF &a, const QPointF &b, qreal length)
{
    const QPointF d = b - a;
    const QPointF normal(d.y(), -d.x());
    // Coinciding points have no direction, and dividing by their zero distance would give NaN
    // coordinates. Otherwise a = (0, 0), b = (3, 4) and length 10 give the normal (4, -3), the
    // factor 10 / 5 and the result (8, -6). As y grows downwards, the normal of a line running
    // right points up.
    if (a == b)
        return normal;
    return normal * (length / std::hypot(d.x(), d.y()));
}

QPainterPath quadratic(const QPointF &from, const QPointF &control, const QPointF &to)
{
    QPainterPath path(from);
    path.quadTo(control, to);
    return path;
}

QFont labelFont(QFont font)
{
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace

DiagramLink::DiagramLink()
{
    setFlags(ItemIsSelectable);
    setZValue(0.0);
}

DiagramLink::~DiagramLink()
{
    // The base destructor can no longer reach this class's itemChange(), so the scene has to hear
    // of the loss here, or its set of links would keep a dangling pointer. The members that
    // linkLeft() reads through boundingRect() are still alive at this point.
    if (DiagramScene *diagram = diagramScene())
        diagram->linkLeft(this);
}

void DiagramLink::setBidirectional(bool bidirectional)
{
    m_bidirectional = bidirectional;
}

void DiagramLink::setLabel(const QString &label)
{
    m_label = label;
}

void DiagramLink::setCount(unsigned count)
{
    m_count = count;
}

void DiagramLink::setHidden(bool hidden)
{
    m_hidden = hidden;
    invalidateSimpleCurve();
}

void DiagramLink::setEndPressed(bool pressed)
{
    // A release without a preceding press, or a repeated press, changes nothing and so costs no
    // repaint.
    if (pressed == m_endPressed)
        return;
    m_endPressed = pressed;
    // The label goes while a node is held and comes back at the release.
    if (!m_label.isEmpty())
        update();
}

QString DiagramLink::labelText() const
{
    // arg() fills the lowest marker first, so the count goes to %1 and the label to %2: "bus" with
    // a count of 3 reads "bus // 3". The label goes in last, so a "%1" inside it is left alone.
    return m_count > 1 ? QStringLiteral("%2 // %1").arg(m_count).arg(m_label) : m_label;
}

QColor DiagramLink::colour(bool selected)
{
    return selected ? QColor(Qt::red) : QColor(56, 81, 106);
}

bool DiagramLink::isDetailed(const QPainter *painter)
{
    return isDetailed(painter->worldTransform());
}

bool DiagramLink::isDetailed(const QTransform &transform)
{
    return QStyleOptionGraphicsItem::levelOfDetailFromTransform(transform) >= detailScale;
}

bool DiagramLink::isSketched(const QPainter *painter)
{
    return isSketched(painter->worldTransform());
}

bool DiagramLink::isSketched(const QTransform &transform)
{
    // The small slack lets a scale that zoom steps have rounded to just above 1 still count as 1.
    // Between detailScale and sketchScale both tests hold: the scene draws the line, and the item
    // adds arrow heads and label.
    return QStyleOptionGraphicsItem::levelOfDetailFromTransform(transform) <= sketchScale + 1e-9;
}

void DiagramLink::invalidateSimpleCurve()
{
    if (DiagramScene *diagram = diagramScene())
        diagram->linkChanged(this);
}

QVariant DiagramLink::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Far out the scene paints a selected link itself.
    if (change == ItemSceneChange || change == ItemVisibleChange || change == ItemSelectedHasChanged)
        invalidateSimpleCurve();
    // At this point scene() still returns the scene being left, and the item can still be asked
    // for its old place.
    if (change == ItemSceneChange) {
        if (DiagramScene *diagram = diagramScene())
            diagram->linkLeft(this);
    }
    const QVariant result = QGraphicsItem::itemChange(change, value);
    // Here scene() is the new scene, or null after a removal, in which case no scene is entered.
    if (change == ItemSceneHasChanged) {
        if (DiagramScene *diagram = diagramScene())
            diagram->linkEntered(this);
    }
    // The first call above covered the state before the change; this one covers the state after
    // it.
    if (change == ItemSceneHasChanged || change == ItemVisibleHasChanged)
        invalidateSimpleCurve();
    return result;
}

void DiagramLink::updatePosition()
{
    if (!m_source || !m_target)
        return;
    // The old place is reported before the points change and the new one at the end; with only one
    // of the calls, either a stale line would stay or the new one could be missing.
    invalidateSimpleCurve();
    // Has to come before m_bounds changes, since the scene's index still files the item under the
    // old rectangle.
    prepareGeometryChange();
    const QPointF p1 = mapFromItem(m_source, QPointF());
    const QPointF p2 = mapFromItem(m_target, QPointF());
    // The control point is the middle of the two origins, pushed sideways by the offset. From (0,
    // 0) to (100, 0) with offset 20 it is (50, -20); with the ends swapped the normal turns round
    // and it is (50, 20), so opposite links with the same offset bend apart.
    m_controlPoint = 0.5 * p1 + 0.5 * p2 + scaledNormal(p1, p2, m_curveOffset);
    // outlinePoint() takes a point in the node's coordinates and returns an offset from its
    // origin. Both ends aim at the control point and not at the other node, so the curve meets
    // each outline in the direction it bends.
    m_sourcePoint = p1 + m_source->outlinePoint(m_source->mapFromItem(this, m_controlPoint));
    m_targetPoint = p2 + m_target->outlinePoint(m_target->mapFromItem(this, m_controlPoint));
    // The label path lies above the curve and runs from left to right.
    if (m_targetPoint.x() > m_sourcePoint.x()) {
        const QPointF m = scaledNormal(m_sourcePoint, m_targetPoint, 3);
        m_labelPoints = {m_sourcePoint + m, m_controlPoint + m, m_targetPoint + m};
    } else {
        // Running leftwards, the normal points down, so it is subtracted to get above the curve,
        // and the points are taken in reverse. A vertical link also comes here: from (0, 0) to (0,
        // 100) its label starts at the lower end and stands 2 to the left.
        const QPointF m = scaledNormal(m_sourcePoint, m_targetPoint, 2);
        m_labelPoints = {m_targetPoint - m, m_controlPoint - m, m_sourcePoint - m};
    }
    m_path = quadratic(m_labelPoints[0], m_labelPoints[1], m_labelPoints[2]);
    m_curve = quadratic(m_sourcePoint, m_controlPoint, m_targetPoint);
    // A null area makes the next paintLabel() measure the label along the new path.
    m_labelArea = QRectF();
    // With an arrow size of 10 this is 55.5 on each side, room for the arrow heads and glyphs
    // beside the path.
    const qreal extra = (m_arrowSize + 1) * 0.5 + 50;
    m_bounds = m_path.boundingRect().normalized().adjusted(-extra, -extra, extra, extra);
    invalidateSimpleCurve();
}

QRectF DiagramLink::boundingRect() const
{
    if (!m_source || !m_target)
        return QRectF();
    return m_bounds;
}

QPainterPath DiagramLink::shape() const
{
    // The clickable area runs along the curve 4 units to one side and back 4 units to the other, a
    // band 8 wide, as the thin line alone would be hard to hit.
    const QPointF m = scaledNormal(m_sourcePoint, m_targetPoint, 4);
    QPainterPath band(m_sourcePoint + m);
    band.quadTo(m_controlPoint + m, m_targetPoint + m);
    band.lineTo(m_targetPoint - m);
    band.quadTo(m_controlPoint - m, m_sourcePoint - m);
    band.closeSubpath();
    return band;
}

QPolygonF DiagramLink::arrowHead(const QPointF &from, const QPointF &tip)
{
    QLineF line(tip, from);
    // The head is 10 long and 4 wide: from (0, 0) to a tip at (100, 0) its base lies at (90, 0)
    // and its corners at (90, 2) and (90, -2). When both points coincide it shrinks to a single
    // point.
    if (tip != from)
        line.setLength(10);
    const QPointF base = line.p2();
    const QPointF n = scaledNormal(line.p1(), line.p2(), 2);
    return QPolygonF({tip, base + n, base - n});
}

void DiagramLink::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const bool selected = option->state & QStyle::State_Selected;
    const bool detailed = isDetailed(painter);
    if (m_hidden || (!detailed && !selected))
        return;
    const QColor inColour = colour(selected);
    painter->setPen(QPen(inColour, selected ? 2.0 : 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    // Where the line is a hairline, the scene has drawn it already.
    if (selected || !isSketched(painter)) {
        // A straight link is a line, much quicker to draw than its degenerate curve.
        if (m_curveOffset == 0)
            painter->drawLine(m_sourcePoint, m_targetPoint);
        else
            painter->drawPath(m_curve);
    }
    if (!detailed)
        return;
    if (!m_endPressed && !m_label.isEmpty())
        paintLabel(painter);
    // A quadratic curve reaches each end along the line from its control point, so heads drawn
    // from m_controlPoint follow the curve and not the straight line between the nodes.
    painter->setBrush(inColour);
    if (m_bidirectional)
        painter->drawPolygon(arrowHead(m_controlPoint, m_sourcePoint), Qt::OddEvenFill);
    painter->drawPolygon(arrowHead(m_controlPoint, m_targetPoint), Qt::OddEvenFill);
}

QuadraticCurve DiagramLink::labelCurve() const
{
    return QuadraticCurve(m_labelPoints[0], m_labelPoints[1], m_labelPoints[2]);
}

QRectF DiagramLink::labelArea(const QString &text) const
{
    // The glyphs stand beside the label path, no farther from it than a line of
    // text is high, over the stretch of the path that the text takes.
    const QFontMetricsF metrics(labelFont(QFont()));
    const qreal margin = metrics.height() + 2;
    const QuadraticCurve along = labelCurve();
    const qreal length = along.length();
    // The extra unit per character is the gap that renderLabel() puts after each glyph; the two
    // have to agree.
    const qreal width = metrics.horizontalAdvance(text) + text.size();
    const qreal start = qMax<qreal>(0, (length - width) / 2);
    const qreal end = qMin(length, start + width);
    QPolygonF stretch;
    // Five points, evenly spaced, stand for the stretch: on a path of 200 a text 80 wide is
    // sampled at 60, 80, 100, 120 and 140. A text longer than the path takes all of it, from 0 to
    // its length.
    for (int i = 0; i <= 4; ++i)
        stretch << along.pointAt(along.percentAtLength(start + (end - start) * i / 4));
    return stretch.boundingRect().adjusted(-margin, -margin, margin, margin);
}

void DiagramLink::paintLabel(QPainter *painter)
{
    const QString text = labelText();
    if (m_labelArea.isNull() || text != m_labelAreaText) {
        m_labelArea = labelArea(text);
        m_labelAreaText = text;
    }
    // The image key below keeps only the scale and rotation of this transform, so scrolling the
    // view reuses the image.
    const QTransform world = painter->worldTransform();
    // The label is drawn in the link's colour, which follows the selection.
    LabelImageKey key{text, isSelected(), m_labelArea,
                      QTransform(world.m11(), world.m12(), world.m21(), world.m22(), 0, 0)};
    const bool current = key == m_labelKey;
    DiagramScene *diagram = diagramScene();
    painter->setWorldTransform(QTransform());
    if (current || !diagram || diagram->mayRenderLabel()) {
        if (!current) {
            renderLabel(m_labelArea, world);
            // Replaced only together with the image, so m_labelKey describes what m_labelImage
            // really shows.
            m_labelKey = std::move(key);
        }
        painter->drawPixmap(world.map(m_labelArea.topLeft()), m_labelImage);
    } else {
        // Rendered in a later repaint; until then the same label at another
        // scale is shown scaled.
        if (key.text == m_labelKey.text && key.selected == m_labelKey.selected && key.area == m_labelKey.area)
            painter->drawPixmap(world.mapRect(m_labelArea), m_labelImage, m_labelImage.rect());
        // A label that has no image yet, or whose text, colour or area has changed, is absent from
        // this repaint.
        diagram->labelLeftForLater();
    }
    // paint() goes on to draw the arrow heads in the link's coordinates.
    painter->setWorldTransform(world);
}

DiagramScene *DiagramLink::diagramScene() const
{
    return qobject_cast<DiagramScene *>(scene());
}

void DiagramLink::renderLabel(const QRectF &area, const QTransform &world)
{
    const QRectF imageRect = world.mapRect(area);
    // At least one pixel each way, since a pixmap with a zero side is null and cannot be painted
    // on.
    m_labelImage = QPixmap(qMax(1, qRound(imageRect.width())), qMax(1, qRound(imageRect.height())));
    m_labelImage.fill(Qt::transparent);
    QPainter painter(&m_labelImage);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const bool selected = isSelected();
    painter.setPen(QPen(colour(selected), selected ? 2.0 : 1.0));
    const QFont font = labelFont(painter.font());
    painter.setFont(font);
    const QTransform linear(world.m11(), world.m12(), world.m21(), world.m22(), 0, 0);
    // The translation applies first, then the scale: with the area's left at 10 and a scale of 2,
    // x = 15 lands on pixel 10.
    painter.setTransform(QTransform::fromTranslate(-area.left(), -area.top()) * linear);

    const QString text = labelText();
    const QFontMetricsF metrics(font);
    const QuadraticCurve curve = labelCurve();
    qreal along = (curve.length() - metrics.horizontalAdvance(text)) / 2;
    for (const QChar character : text) {
        const qreal width = metrics.horizontalAdvance(character);
        const QPointF point = curve.pointAt(curve.percentAtLength(along));
        // The glyph starts at its left edge but takes its slope from about its middle, so that
        // wide letters sit evenly on a bend.
        const qreal angle = curve.angleAt(curve.percentAtLength(along + width / 2 + 0.5)) + 1e-8;
        painter.save();
        painter.translate(point);
        // QPainter turns clockwise for positive angles, hence the minus sign.
        painter.rotate(-angle);
        painter.drawText(QPointF(0, -2), QString(character));
        painter.restore();
        along += width + 1.0;
    }
}
