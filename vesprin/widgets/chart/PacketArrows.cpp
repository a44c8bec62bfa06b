#include "widgets/chart/PacketArrows.h"

#include "model/Node.h"
#include "model/PacketRoute.h"
#include "widgets/chart/ChartScene.h"
#include "widgets/chart/UprightLines.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QHash>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr double headLength = 12.0;
constexpr double headAngle = 20.0;
constexpr double shortestWithHead = 15.0;
// Arrows are set into an image rather than stroked when this many share their shape
// with at least so many others.
constexpr int fewestForImage = 256;
constexpr int fewestOfAShapeForImage = 4;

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

// The pixels a stroke paints for an arrow (its shaft, and its head when it has one) that
// runs by (dx, dy) from a whole pixel, as offsets from its start: a stroke between whole
// pixels paints the same pixels wherever it lies.
QVector<QPoint> arrowPixels(int dx, int dy, bool head)
{
    const int pad = int(headLength) + 2;
    const QPoint start(pad + std::max(0, -dx), pad + std::max(0, -dy));
    QImage image(std::abs(dx) + 2 * pad + 1, std::abs(dy) + 2 * pad + 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QLineF line(start, start + QPoint(dx, dy));
    QVector<QLineF> strokes{line};
    if (head)
        appendHead(&strokes, line);
    QPainter painter(&image);
    painter.setPen(QColor(Qt::black));
    painter.drawLines(strokes);
    painter.end();
    QVector<QPoint> pixels;
    const QRgb white = QColor(Qt::white).rgb();
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] != white)
                pixels.append(QPoint(x, y) - start);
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
    for (const PacketArrow& arrow : scene.root->arrowsOf(own, eventIndex, event)) {
        const Ends* rows = endsOf(own, arrow.target.nodeId);
        const int targetEvent = arrow.target.eventIndex;
        if (rows && targetEvent >= 0 && targetEvent < rows->target->node->eventCount())
            addArrow(own, eventIndex, arrow, rows->target->node->relTs(targetEvent));
    }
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

void PacketArrows::addArrow(const ViewNode& own, int eventIndex, const PacketArrow& arrow, qint64 targetTime)
{
    const PacketRouteEntry& target = arrow.target;
    const Ends* rows = endsOf(own, target.nodeId);
    if (!rows || target.eventIndex < 0 || target.eventIndex >= rows->target->node->eventCount())
        return;
    const ChartFrame& frame = scene.frame;
    const qint64 xo = frame.paintedX(frame.axisPosition(own, eventIndex));
    const qint64 xt = frame.paintedX(frame.logMode ? frame.axisPosition(*rows->target, target.eventIndex)
                                                   : static_cast<double>(rows->target->displacement + targetTime));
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
    // An arrow wholly beside, above or below the viewport is not drawn.
    const double leftmost = -scene.frame.header - headLength;
    const double rightmost = scene.frame.viewport.width() - scene.frame.header + headLength;
    const double topmost = -headLength;
    const double bottommost = scene.frame.viewport.height() + headLength;
    if (std::max(line.x1(), line.x2()) < leftmost || std::min(line.x1(), line.x2()) > rightmost
        || std::max(line.y1(), line.y2()) < topmost || std::min(line.y1(), line.y2()) > bottommost)
        return;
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
    // Arrows between whole pixels (none cut), by their shape.
    QHash<Shape, QVector<int>> byShape;
    QVector<int> stroked;
    for (int i = 0; i < shafts.size(); ++i) {
        const QLineF& line = shafts[i].line;
        if (isWhole(line.x1()) && isWhole(line.y1()) && isWhole(line.x2()) && isWhole(line.y2())
            && line.p1() != line.p2())
            byShape[Shape{int(line.dx()), int(line.dy()), shafts[i].head}].append(i);
        else
            stroked.append(i);
    }
    int shared = 0;
    for (const QVector<int>& arrows : qAsConst(byShape))
        shared += arrows.size() >= fewestOfAShapeForImage ? arrows.size() : 0;
    const bool image = shared >= fewestForImage && color.alpha() == 255;
    for (const QVector<int>& arrows : qAsConst(byShape)) {
        if (!image || arrows.size() < fewestOfAShapeForImage)
            stroked += arrows;
    }
    if (image)
        setIntoImage(painter, color, byShape, &stroked);
    QVector<QLineF> lines;
    for (const int i : qAsConst(stroked)) {
        lines.append(shafts[i].line);
        if (shafts[i].head)
            appendHead(&lines, shafts[i].line);
    }
    painter.setPen(color);
    painter.drawLines(lines);
}

// The arrows of the shapes many share are set pixel by pixel into an image laid over the
// chart: each shape's pixels, as a stroke paints them, are found once. Arrows that reach
// past the painted area go to *stroked.
void PacketArrows::setIntoImage(QPainter& painter, const QColor& color, const QHash<Shape, QVector<int>>& byShape,
                                QVector<int>* stroked) const
{
    const QRect painted = uncutArea(painter);
    struct SharedShape {
        const QVector<int>* arrows;
        QVector<QPoint> pixels;
        QRect bounds; // of the pixels, from the arrow's start
    };
    std::vector<SharedShape> shapes;
    int left = INT_MAX;
    int top = INT_MAX;
    int right = INT_MIN;
    int bottom = INT_MIN;
    for (auto shape = byShape.begin(); shape != byShape.end(); ++shape) {
        if (shape.value().size() < fewestOfAShapeForImage)
            continue;
        SharedShape shared{&shape.value(), arrowPixels(shape.key().dx, shape.key().dy, shape.key().head), QRect()};
        for (const QPoint& offset : qAsConst(shared.pixels))
            shared.bounds |= QRect(offset, QSize(1, 1));
        for (const int i : shape.value()) {
            const QRect placed = shared.bounds.translated(shafts[i].line.p1().toPoint());
            if (!painted.contains(placed)) {
                stroked->append(i);
                continue;
            }
            left = std::min(left, placed.left());
            top = std::min(top, placed.top());
            right = std::max(right, placed.right());
            bottom = std::max(bottom, placed.bottom());
        }
        shapes.push_back(std::move(shared));
    }
    if (left > right)
        return;
    const QRect reach(QPoint(left, top), QPoint(right, bottom));
    QImage overlay(reach.size(), QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    const QRgb pixel = color.rgba();
    QRgb* const bits = reinterpret_cast<QRgb*>(overlay.bits());
    const int stride = overlay.bytesPerLine() / int(sizeof(QRgb));
    for (const SharedShape& shape : shapes) {
        QVector<int> steps; // the pixels as steps through the image
        for (const QPoint& offset : shape.pixels)
            steps.append(offset.y() * stride + offset.x());
        for (const int i : *shape.arrows) {
            const QPoint start = shafts[i].line.p1().toPoint();
            if (!painted.contains(shape.bounds.translated(start)))
                continue;
            QRgb* const at = bits + (start.y() - reach.top()) * stride + (start.x() - reach.left());
            for (const int step : qAsConst(steps))
                at[step] = pixel;
        }
    }
    painter.drawImage(reach.topLeft(), overlay);
}
