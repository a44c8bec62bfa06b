#include "widgets/chart/PacketArrows.h"

#include "model/Node.h"
#include "model/PacketRoute.h"
#include "widgets/chart/ChartScene.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double headLength = 12.0;
constexpr double headAngle = 20.0;
constexpr double shortestWithHead = 15.0;
// With this many upright arrows or more, they are set into an image rather than stroked.
constexpr int fewestUprightForImage = 256;

// The two strokes of the head at the line's end, pointing back along it.
void appendHead(QVector<QLineF>* segments, const QLineF& line)
{
    const double back = 180.0 - line.angle();
    for (const double side : {headAngle, -headAngle}) {
        const double radians = (back + side) * M_PI / 180.0;
        segments->append(QLineF(line.p2(), line.p2() + headLength * QPointF(std::cos(radians), std::sin(radians))));
    }
}

bool isWhole(double value)
{
    return std::floor(value) == value;
}

// The pixels a stroke paints for the head of an upright arrow, as offsets from its point.
QVector<QPoint> uprightHeadPixels(bool down)
{
    constexpr int centre = 16;
    QImage image(2 * centre + 1, 2 * centre + 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    QVector<QLineF> strokes;
    appendHead(&strokes, QLineF(centre, down ? 0 : 2 * centre, centre, centre));
    QPainter painter(&image);
    painter.setPen(QColor(Qt::black));
    painter.drawLines(strokes);
    painter.end();
    QVector<QPoint> pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != QColor(Qt::white).rgb())
                pixels.append(QPoint(x - centre, y - centre));
        }
    }
    return pixels;
}

} // namespace

PacketArrows::PacketArrows(const ChartScene& scene)
    : scene(scene)
{
}

void PacketArrows::addArrows(const ViewNode& own, int eventIndex, const TraceEvent& event)
{
    for (const PacketArrow& arrow : scene.root->arrowsOf(own, eventIndex, event))
        addArrow(own, eventIndex, arrow);
}

const PacketArrows::Ends* PacketArrows::endsOf(const ViewNode& own, int targetId)
{
    for (const Ends& known : ends) {
        if (known.own == &own && known.targetId == targetId)
            return known.target ? &known : nullptr;
    }
    const auto* target = static_cast<const ViewNode*>(scene.root->childById(targetId));
    Ends found{&own, targetId, target, {0, 0}, 0};
    if (target) {
        const QRect ownRows = scene.itemRect(own.tasks.data());
        const QRect targetRows = scene.itemRect(target->tasks.data());
        const int R = scene.frame.rowHeight;
        found.yo[0] = ownRows.top() + R - 3;
        found.yo[1] = ownRows.bottom() + 3;
        found.yt = scene.root->isInOrder(&own, target) ? targetRows.top() + R - 3 : targetRows.bottom() + 3;
    }
    ends.append(found);
    return target ? &ends.last() : nullptr;
}

void PacketArrows::addArrow(const ViewNode& own, int eventIndex, const PacketArrow& arrow)
{
    const PacketRouteEntry& target = arrow.target;
    const Ends* rows = endsOf(own, target.nodeId);
    if (!rows || target.eventIndex < 0 || target.eventIndex >= rows->target->node->eventCount())
        return;
    const ChartFrame& frame = scene.frame;
    const qint64 xo = frame.paintedX(frame.axisPosition(own, eventIndex));
    const qint64 xt = frame.paintedX(frame.axisPosition(*rows->target, target.eventIndex));
    const int yo = rows->yo[arrow.sameNode ? 1 : 0];
    const int yt = rows->yt;
    if (&own != columnNode || xo != columnX) {
        columnNode = &own;
        columnX = xo;
        columnArrows.clear();
    }
    const Taken taken{yo, xt, yt, arrow.forward};
    if (columnArrows.contains(taken))
        return;
    columnArrows.append(taken);
    const QLineF line = arrow.forward ? QLineF(xo, yo, xt, yt) : QLineF(xt, yt, xo, yo);
    addShaft(line, line.dx() * line.dx() + line.dy() * line.dy() > shortestWithHead * shortestWithHead);
}

// The shaft, cut to the painted range; its head is kept when its end is shown.
void PacketArrows::addShaft(QLineF line, bool withHead)
{
    const double low = -ChartFrame::margin;
    const double high = scene.frame.viewport.width() + ChartFrame::margin;
    // An end beyond the range moves along the line to the range's edge.
    const auto cut = [low, high](QPointF end, QPointF other, bool* dropped) {
        const double bound = qBound(low, end.x(), high);
        if (bound == end.x())
            return end;
        if (qBound(low, other.x(), high) == bound && other.x() != bound)
            *dropped = true;
        const double t = (bound - other.x()) / (end.x() - other.x());
        return QPointF(bound, other.y() + t * (end.y() - other.y()));
    };
    bool dropped = false;
    const QLineF shaft(cut(line.p1(), line.p2(), &dropped), cut(line.p2(), line.p1(), &dropped));
    if (dropped)
        return;
    shafts.append({shaft, withHead && shaft.p2() == line.p2()});
}

QVector<QLineF> PacketArrows::lines() const
{
    QVector<QLineF> segments;
    for (const Shaft& shaft : shafts) {
        segments.append(shaft.line);
        if (shaft.head)
            appendHead(&segments, shaft.line);
    }
    return segments;
}

QVector<QLineF> PacketArrows::shaftLines() const
{
    QVector<QLineF> lines;
    for (const Shaft& shaft : shafts)
        lines.append(shaft.line);
    return lines;
}

void PacketArrows::stroke(QPainter& painter, const QColor& color) const
{
    QVector<QLineF> others;
    QVector<int> upright;
    for (int i = 0; i < shafts.size(); ++i) {
        const QLineF& line = shafts[i].line;
        if (line.x1() == line.x2() && line.y1() != line.y2() && isWhole(line.x1()) && isWhole(line.y1())
            && isWhole(line.y2())) {
            upright.append(i);
            continue;
        }
        others.append(line);
        if (shafts[i].head)
            appendHead(&others, line);
    }
    if (upright.size() < fewestUprightForImage || color.alpha() != 255) {
        for (const int i : qAsConst(upright)) {
            others.append(shafts[i].line);
            if (shafts[i].head)
                appendHead(&others, shafts[i].line);
        }
    } else {
        paintUpright(painter, color, upright);
    }
    painter.setPen(color);
    painter.drawLines(others);
}

// Upright arrows, many of them side by side, are set pixel by pixel into an image laid
// over the chart: a shaft is its column from end to end, a head the pixels a stroke
// paints for it, as a stroke paints them.
void PacketArrows::paintUpright(QPainter& painter, const QColor& color, const QVector<int>& upright) const
{
    const QVector<QPoint> headPixels[2] = {uprightHeadPixels(true), uprightHeadPixels(false)};
    const QRect painted = QRect(QPoint(0, 0), scene.frame.viewport).translated(-scene.frame.header, 0);
    QRect reach;
    for (const int i : upright)
        reach |= QRectF(shafts[i].line.p1(), shafts[i].line.p2()).normalized().toRect();
    reach = reach.adjusted(-int(headLength) - 1, -int(headLength) - 1, int(headLength) + 1, int(headLength) + 1) & painted;
    if (reach.isEmpty())
        return;
    QImage overlay(reach.size(), QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    const QRgb pixel = color.rgba();
    uchar* const bits = overlay.bits();
    const int stride = overlay.bytesPerLine();
    const auto at = [&](int x, int y) {
        return reinterpret_cast<QRgb*>(bits + (y - reach.top()) * stride) + (x - reach.left());
    };
    const auto set = [&](int x, int y) {
        if (reach.contains(x, y))
            *at(x, y) = pixel;
    };
    for (const int i : upright) {
        const QLineF& line = shafts[i].line;
        const int x = int(line.x1());
        int from = std::max(int(std::min(line.y1(), line.y2())), reach.top());
        const int to = std::min(int(std::max(line.y1(), line.y2())), reach.bottom());
        if (x >= reach.left() && x <= reach.right()) {
            for (QRgb* column = at(x, from); from <= to; ++from, column += stride / 4)
                *column = pixel;
        }
        if (shafts[i].head) {
            for (const QPoint& offset : headPixels[line.y2() > line.y1() ? 0 : 1])
                set(x + offset.x(), int(line.y2()) + offset.y());
        }
    }
    painter.drawImage(reach.topLeft(), overlay);
}
