#include "project/scenes/DefaultPlaces.h"

#include <cmath>

namespace DefaultPlaces {

namespace {

// Up to this many items are put on a circle; its radius grows with their
// number, rows grow only with its root.
constexpr int mostOnCircle = 24;
constexpr qreal radius = 100;
// The free space kept between two items.
constexpr qreal gap = 20;

// A rectangle that covers every item where its origin is.
QRectF commonShape(const QVector<QRectF> &shapes)
{
    QRectF common(0, 0, 0, 0);
    for (const QRectF &shape : shapes)
        common = common.united(shape);
    return common;
}

// 6.28 rather than 2π: the layout that earlier diagrams were drawn with. Two
// neighbours stand at least the diagonal of the common shape apart, so that their
// shapes cannot meet whatever their direction from each other; those farther
// round the circle stand farther apart.
QVector<QPointF> onCircle(int count, const QRectF &common)
{
    const qreal step = 6.28 / count;
    const qreal spacing = std::hypot(common.width(), common.height()) + gap;
    const qreal r = count > 1 ? std::max(radius, spacing / (2 * std::sin(step / 2))) : radius;
    QVector<QPointF> positions(count);
    for (int i = 0; i < count; ++i)
        positions[i] = QPointF(r * std::cos(i * step), r * std::sin(i * step));
    return positions;
}

QVector<QPointF> inRows(int count, const QRectF &common)
{
    const int columns = int(std::ceil(std::sqrt(qreal(count))));
    const qreal width = common.width() + gap;
    const qreal height = common.height() + gap;
    QVector<QPointF> positions(count);
    for (int i = 0; i < count; ++i)
        positions[i] = QPointF(width * (i % columns), height * (i / columns));
    return positions;
}

QRectF extent(const QVector<QPointF> &positions, const QVector<QRectF> &shapes)
{
    QRectF covered;
    for (int i = 0; i < positions.size(); ++i)
        covered = covered.united(shapes.at(i).translated(positions.at(i)));
    return covered;
}

} // namespace

QVector<QPointF> arrange(const QVector<QRectF> &shapes, const QRectF &occupied)
{
    const QRectF common = commonShape(shapes);
    QVector<QPointF> positions =
        shapes.size() <= mostOnCircle ? onCircle(shapes.size(), common) : inRows(shapes.size(), common);
    const QRectF covered = extent(positions, shapes);
    if (occupied.isNull() || !covered.intersects(occupied))
        return positions;
    const QPointF below(occupied.left() - covered.left(), occupied.bottom() + 2 * gap - covered.top());
    for (QPointF &position : positions)
        position += below;
    return positions;
}

} // namespace DefaultPlaces
