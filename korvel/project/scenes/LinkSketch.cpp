#include "project/scenes/LinkSketch.h"

#include "project/scenes/DiagramLink.h"

#include <QPainter>

#include <array>
#include <numeric>

namespace {

// The lines that may meet the area, in bands from top to bottom: drawn in that
// order, neighbouring lines find the picture's memory at hand.
QVector<QLineF> linesIn(const QVector<QLineF> &lines, const QVector<QLineF> &curves, const QRectF &area)
{
    constexpr int bands = 64;
    const auto band = [&area](const QLineF &line) {
        return qBound(0, int((qMin(line.y1(), line.y2()) - area.top()) * bands / area.height()), bands - 1);
    };
    std::array<int, bands + 1> starts{};
    QVector<const QLineF *> met;
    met.reserve(lines.size() + curves.size());
    for (const QVector<QLineF> *from : {&lines, &curves}) {
        for (const QLineF &line : *from) {
            if (area.intersects(QRectF(line.p1(), line.p2()).normalized().adjusted(-1, -1, 1, 1))) {
                met.append(&line);
                ++starts[band(line) + 1];
            }
        }
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    QVector<QLineF> banded(met.size());
    for (const QLineF *line : qAsConst(met))
        banded[starts[band(*line)]++] = *line;
    return banded;
}

} // namespace

void LinkSketch::update(const DiagramLink *link)
{
    remove(link);
    changed();
    if (link->isHidden() || !link->isVisible() || !link->source() || !link->target())
        return;
    const bool curved = link->curveOffset() != 0;
    Strokes &into = strokes(curved);
    m_slots.insert(link, Slot{curved, int(into.owners.size())});
    into.owners.append(link);
    if (!curved) {
        into.lines.append(QLineF(link->sourcePoint(), link->targetPoint()));
        return;
    }
    const QPainterPath &curve = link->curve();
    QPointF from = curve.pointAtPercent(0);
    for (int i = 1; i <= curveSegments; ++i) {
        const QPointF to = curve.pointAtPercent(qreal(i) / curveSegments);
        into.lines.append(QLineF(from, to));
        from = to;
    }
}

void LinkSketch::remove(const DiagramLink *link)
{
    const auto found = m_slots.constFind(link);
    if (found == m_slots.constEnd())
        return;
    const Slot slot = found.value();
    m_slots.erase(found);
    changed();
    // The last slot moves into the freed one.
    Strokes &from = strokes(slot.curved);
    const int width = slot.curved ? curveSegments : 1;
    const int last = from.owners.size() - 1;
    if (slot.index != last) {
        const DiagramLink *moved = from.owners.at(last);
        from.owners[slot.index] = moved;
        for (int i = 0; i < width; ++i)
            from.lines[slot.index * width + i] = from.lines.at(last * width + i);
        m_slots[moved].index = slot.index;
    }
    from.owners.removeLast();
    from.lines.resize(last * width);
}

void LinkSketch::draw(QPainter *painter, const QRectF &area) const
{
    // Stroking thin lines is far quicker with an explicit clip, and hairlines
    // this far out need no antialiasing.
    painter->save();
    painter->setClipRect(area, Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing, false);
    QPen pen(DiagramLink::colour(false), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setCosmetic(true);
    painter->setPen(pen);
    // A line outside the area would still be walked pixel by pixel.
    if (area != m_drawnArea) {
        m_drawn = linesIn(m_straight.lines, m_curves.lines, area);
        m_drawnArea = area;
    }
    painter->drawLines(m_drawn);
    painter->restore();
}
