#include "project/scenes/LinkSketch.h"

#include "project/scenes/DiagramLink.h"
#include "project/scenes/HairlineRaster.h"

#include <QPainter>

namespace {

// The device pixels of the painter that the area covers, in its logical
// coordinates, no more than its clip.
QRect coveredPixels(const QPainter *painter, const QRectF &area)
{
    const QTransform world = painter->worldTransform();
    QRect covered = world.mapRect(area).toAlignedRect();
    if (painter->hasClipping())
        covered &= world.mapRect(painter->clipBoundingRect()).toAlignedRect();
    return covered;
}

} // namespace

void LinkSketch::update(const DiagramLink *link)
{
    remove(link);
    ++m_version;
    if (link->isHidden() || !link->isVisible() || !link->source() || !link->target())
        return;
    Stroke stroke;
    if (link->curveOffset() == 0) {
        stroke.points[0] = link->sourcePoint();
        stroke.points[1] = link->targetPoint();
        stroke.count = 2;
    } else {
        const QPainterPath &curve = link->curve();
        for (int i = 0; i <= curveSegments; ++i)
            stroke.points[size_t(i)] = curve.pointAtPercent(qreal(i) / curveSegments);
        stroke.count = curveSegments + 1;
    }
    QPolygonF outline;
    outline.reserve(stroke.count);
    for (int i = 0; i < stroke.count; ++i)
        outline << stroke.points[size_t(i)];
    stroke.bounds = outline.boundingRect().adjusted(-1, -1, 1, 1);
    m_slots.insert(link, m_strokes.size());
    m_strokes.append(stroke);
    m_owners.append(link);
}

void LinkSketch::remove(const DiagramLink *link)
{
    const auto found = m_slots.constFind(link);
    if (found == m_slots.constEnd())
        return;
    const int index = found.value();
    m_slots.erase(found);
    ++m_version;
    // The last slot moves into the freed one.
    const int last = m_strokes.size() - 1;
    if (index != last) {
        m_strokes[index] = m_strokes.at(last);
        m_owners[index] = m_owners.at(last);
        m_slots[m_owners.at(index)] = index;
    }
    m_strokes.removeLast();
    m_owners.removeLast();
}

QImage LinkSketch::layer(const QSize &size) const
{
    // Fresh memory would be cleared by the system page by page at its first
    // touch, a cost every zoom would pay again: the largest layer is kept.
    if (size.width() > m_layerMemory.width() || size.height() > m_layerMemory.height())
        m_layerMemory = QImage(size.expandedTo(m_layerMemory.size()), QImage::Format_ARGB32_Premultiplied);
    if (m_layerMemory.isNull() || size.isEmpty())
        return QImage();
    return QImage(m_layerMemory.bits(), size.width(), size.height(), m_layerMemory.bytesPerLine(),
                  QImage::Format_ARGB32_Premultiplied);
}

void LinkSketch::draw(QPainter *painter, const QRectF &area) const
{
    const QRect covered = coveredPixels(painter, area);
    if (covered.isEmpty())
        return;
    // Far out, where the lines crowd, they need no antialiasing.
    const Look look{painter->worldTransform(), painter->device()->devicePixelRatioF(),
                    painter->testRenderHint(QPainter::Antialiasing) && DiagramLink::isDetailed(painter), m_version};
    if (!(m_drawnLook == look && m_drawnPixels.contains(covered)) && !drawLayer(look, covered, area))
        return;
    const QRectF source(QPointF(covered.topLeft() - m_drawnPixels.topLeft()) * look.ratio, QSizeF(covered.size()) * look.ratio);
    painter->save();
    painter->resetTransform();
    painter->drawImage(QRectF(covered), layer(m_drawnPixels.size() * look.ratio), source);
    painter->restore();
}

bool LinkSketch::drawLayer(const Look &look, const QRect &pixels, const QRectF &area) const
{
    m_drawnLook = Look();
    QImage layer = this->layer(pixels.size() * look.ratio);
    if (layer.isNull())
        return false;
    layer.fill(Qt::transparent);
    const QTransform toLayer =
        look.transform * QTransform::fromTranslate(-pixels.left(), -pixels.top()) * QTransform::fromScale(look.ratio, look.ratio);
    HairlineRaster raster(&layer, DiagramLink::colour(false), look.antialiased);
    std::array<QPointF, curveSegments + 1> mapped;
    for (const Stroke &stroke : m_strokes) {
        if (!area.intersects(stroke.bounds))
            continue;
        for (int i = 0; i < stroke.count; ++i)
            mapped[size_t(i)] = toLayer.map(stroke.points[size_t(i)]);
        raster.drawPolyline(mapped.data(), stroke.count);
    }
    m_drawnLook = look;
    m_drawnPixels = pixels;
    return true;
}
