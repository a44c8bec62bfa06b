/*
 * Keeps one polyline for each shown link and rasterises them together into a cached layer, from
 * which draw() copies to the painter. update() and remove() change the strokes, raise the version
 * and gather the changed bounds. draw() compares the current look and version with those of the
 * layer, then copies it as it is, redraws the changed part or redraws it whole. The cache members
 * are mutable, so even the const draw() changes state, and two draws of one sketch must not run at
 * once.
 */
#include "project/scenes/LinkSketch.h"

#include "project/scenes/DiagramLink.h"
#include "project/scenes/HairlineRaster.h"
#include "project/scenes/QuadraticCurve.h"

#include <QPainter>

namespace {

// The device pixels of the painter that the area covers, in its logical
// coordinates, no more than its clip.
QRect coveredPixels(const QPainter *painter, const QRectF &area)
{
    const QTransform world = painter->worldTransform();
    // toAlignedRect() rounds outwards, so pixels covered only in part count too: a span from 10.2
    // to 19.6 becomes 10 to 20.
    QRect covered = world.mapRect(area).toAlignedRect();
    if (painter->hasClipping())
        covered &= world.mapRect(painter->clipBoundingRect()).toAlignedRect();
    return covered;
}

} // namespace

void LinkSketch::update(const DiagramLink *link)
{
    // The old stroke goes first, even if the link turns out to be hidden: its bounds must count as
    // changed, or the old line would stay in the layer.
    remove(link);
    if (link->isHidden() || !link->isVisible() || !link->source() || !link->target())
        return;
    Stroke stroke;
    if (link->curveOffset() == 0) {
        stroke.points[0] = link->sourcePoint();
        stroke.points[1] = link->targetPoint();
        stroke.count = 2;
    } else {
        const QuadraticCurve curve(link->sourcePoint(), link->controlPoint(), link->targetPoint());
        // The loop includes both ends: 8 segments need 9 points, at t = 0, 1/8 and so on up to 1.
        for (int i = 0; i <= curveSegments; ++i)
            stroke.points[size_t(i)] = curve.pointAt(qreal(i) / curveSegments);
        stroke.count = curveSegments + 1;
    }
    QPolygonF outline;
    outline.reserve(stroke.count);
    for (int i = 0; i < stroke.count; ++i)
        outline << stroke.points[size_t(i)];
    // A level or upright line has bounds without height or width, which intersects() would never
    // report as met. The margin prevents that: a line from (0, 5) to (10, 5) gets bounds 12 wide
    // and 2 high.
    stroke.bounds = outline.boundingRect().adjusted(-1, -1, 1, 1);
    changed(stroke.bounds);
    m_strokes.insert(link, stroke);
}

void LinkSketch::remove(const DiagramLink *link)
{
    if (const std::optional<Stroke> removed = m_strokes.take(link))
        changed(removed->bounds);
}

void LinkSketch::changed(const QRectF &bounds)
{
    ++m_version;
    m_changed |= bounds;
}

bool LinkSketch::reserveLayer(const QSize &size) const
{
    // Fresh memory would be cleared by the system page by page at its first
    // touch, a cost every zoom would pay again: the largest layer is kept.
    if (size.width() > m_layerMemory.width() || size.height() > m_layerMemory.height())
        m_layerMemory = QImage(size.expandedTo(m_layerMemory.size()), QImage::Format_ARGB32_Premultiplied);
    return !m_layerMemory.isNull() && !size.isEmpty();
}

QImage LinkSketch::layerPart(const QRect &part) const
{
    // The returned image shares the layer's memory, so drawing into it draws into the layer, and
    // it must not outlive that memory. Each pixel takes 4 bytes: with 400 bytes a line, the part
    // at (3, 2) starts at byte 812.
    return QImage(m_layerMemory.bits() + part.top() * m_layerMemory.bytesPerLine() + part.left() * 4, part.width(),
                  part.height(), m_layerMemory.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
}

void LinkSketch::draw(QPainter *painter, const QRectF &area) const
{
    const QRect covered = coveredPixels(painter, area);
    if (covered.isEmpty())
        return;
    // Far out, where the lines crowd, they need no antialiasing.
    const Look look{painter->worldTransform(), painter->device()->devicePixelRatioF(),
                    painter->testRenderHint(QPainter::Antialiasing) && DiagramLink::isDetailed(painter), m_version};
    // A repaint of a smaller area within the drawn pixels reuses the layer. redrawChanged() is
    // tried only when the pixels suffice, as drawLayer() redoes everything anyway.
    if (!m_drawnPixels.contains(covered) || !(m_drawnLook == look || redrawChanged(look)))
        drawLayer(look, covered, area);
    if (!(m_drawnLook == look))
        return;
    // From device pixels to layer pixels: with the layer starting at x = 100 and a ratio of 2, a
    // covered area from x = 110 is read from x = 20.
    const QRectF source(QPointF(covered.topLeft() - m_drawnPixels.topLeft()) * look.ratio, QSizeF(covered.size()) * look.ratio);
    painter->save();
    painter->resetTransform();
    painter->drawImage(QRectF(covered), layerPart(QRect(QPoint(), m_drawnPixels.size() * look.ratio)), source);
    painter->restore();
}

void LinkSketch::drawLayer(const Look &look, const QRect &pixels, const QRectF &area) const
{
    // Cleared before the memory is asked for: if that fails, the default look with version 0
    // matches no real one, since versions start at 1, so draw() copies nothing and the next
    // repaint tries again.
    m_drawnLook = Look();
    m_changed = QRectF();
    const QSize size = pixels.size() * look.ratio;
    if (!reserveLayer(size))
        return;
    m_drawnLook = look;
    m_drawnPixels = pixels;
    drawInto(QRect(QPoint(), size), area);
}

bool LinkSketch::redrawChanged(const Look &look) const
{
    // With the version taken over, the comparison covers only transform, ratio and antialiasing. A
    // pan or zoom therefore fails it and leads to a full redraw.
    Look before = look;
    before.version = m_drawnLook.version;
    if (!(before == m_drawnLook))
        return false;
    m_drawnLook = look;
    const QTransform toLayer = layerTransform();
    // The margin takes in pixels that a line's edge touches beside its bounds; the intersection
    // keeps layerPart() within the layer's memory.
    const QRect part = toLayer.mapRect(m_changed).toAlignedRect().adjusted(-1, -1, 1, 1)
                       & QRect(QPoint(), m_drawnPixels.size() * look.ratio);
    m_changed = QRectF();
    // The part is mapped back to the scene because unchanged strokes that cross it must be drawn
    // again too, after drawInto() clears it.
    if (!part.isEmpty())
        drawInto(part, toLayer.inverted().mapRect(QRectF(part)));
    return true;
}

QTransform LinkSketch::layerTransform() const
{
    // Applied from left to right: scene to device, then to the layer's corner, then to its pixels.
    // Device x = 130 with the layer at 100 and a ratio of 2 gives 60.
    return m_drawnLook.transform * QTransform::fromTranslate(-m_drawnPixels.left(), -m_drawnPixels.top())
           * QTransform::fromScale(m_drawnLook.ratio, m_drawnLook.ratio);
}

void LinkSketch::drawInto(const QRect &part, const QRectF &area) const
{
    QImage target = layerPart(part);
    target.fill(Qt::transparent);
    const QTransform toTarget = layerTransform() * QTransform::fromTranslate(-part.left(), -part.top());
    HairlineRaster raster(&target, DiagramLink::colour(false), m_drawnLook.antialiased);
    std::array<QPointF, curveSegments + 1> mapped;
    for (const Stroke &stroke : m_strokes.values()) {
        if (!area.intersects(stroke.bounds))
            continue;
        for (int i = 0; i < stroke.count; ++i)
            mapped[size_t(i)] = toTarget.map(stroke.points[size_t(i)]);
        raster.drawPolyline(mapped.data(), stroke.count);
    }
}
