#include "widgets/chart/PacketArrows.h"

#include "model/Node.h"
#include "model/PacketRoute.h"
#include "widgets/chart/ChartScene.h"
#include "widgets/chart/UprightLines.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QHash>
#include <QImage>
#include <QtAlgorithms>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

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

// Sets into `into` the bits of `from` moved by `shift` places towards the higher bits
// (lower ones where negative); bits moved past either end go.
void orShifted(std::vector<quint64>& into, const std::vector<quint64>& from, int shift)
{
    const int words = static_cast<int>(into.size());
    const int wordShift = shift >= 0 ? shift / 64 : -((-shift + 63) / 64);
    const int bitShift = shift - wordShift * 64; // 0 to 63
    for (int word = std::max(0, wordShift); word < std::min(words, words + wordShift + 1); ++word) {
        const int source = word - wordShift;
        quint64 bits = source < words ? from[static_cast<size_t>(source)] << bitShift : 0;
        if (bitShift != 0 && source >= 1)
            bits |= from[static_cast<size_t>(source - 1)] >> (64 - bitShift);
        into[static_cast<size_t>(word)] |= bits;
    }
}

// A shape's pixels in one of its rows, from the arrow's start: columns from to to.
struct Run {
    int dy;
    int from;
    int to;
};

// The arrows of one shape that start in one row.
struct StartRow {
    int y;
    std::vector<QPoint> starts;
};

// The runs of pixels given row by row, left to right.
std::vector<Run> runsOf(const QVector<QPoint>& pixels)
{
    std::vector<Run> runs;
    for (const QPoint& offset : pixels) {
        if (!runs.empty() && runs.back().dy == offset.y() && runs.back().to + 1 == offset.x())
            runs.back().to = offset.x();
        else
            runs.push_back({offset.y(), offset.x(), offset.x()});
    }
    return runs;
}

// Sets the pixels of the arrows of a shape that start in one row into the image, whose
// top left pixel lies at `origin`. Many arrows are set a row of the image at a time: the
// columns they start in, as bits, moved along each run of the shape in that row, give
// the row's pixels, each set once however many arrows cross it. A few, or long runs
// over a wide image, are set run by run.
void setStartRow(QImage& image, const QPoint& origin, const std::vector<Run>& runs, const StartRow& row, QRgb pixel)
{
    QRgb* const bits = reinterpret_cast<QRgb*>(image.bits());
    const int stride = image.bytesPerLine() / int(sizeof(QRgb));
    const auto lineAt = [&](int y) { return bits + (y - origin.y()) * stride; };
    const int words = (image.width() + 63) / 64;
    qint64 pixels = 0;
    for (const Run& run : runs)
        pixels += run.to - run.from + 1;
    // A word of bits costs about as much as four pixels set.
    const qint64 byArrow = static_cast<qint64>(row.starts.size()) * pixels;
    const qint64 byRow = 4 * static_cast<qint64>(words) * (pixels + 2 * static_cast<qint64>(runs.size()));
    if (byArrow <= byRow) {
        for (const QPoint& start : row.starts) {
            for (const Run& run : runs)
                std::fill_n(lineAt(row.y + run.dy) + (start.x() + run.from - origin.x()), run.to - run.from + 1, pixel);
        }
        return;
    }
    std::vector<quint64> startColumns(static_cast<size_t>(words));
    for (const QPoint& start : row.starts) {
        const int column = start.x() - origin.x();
        startColumns[static_cast<size_t>(column / 64)] |= quint64(1) << (column % 64);
    }
    std::vector<quint64> columns(static_cast<size_t>(words));
    for (const Run& run : runs) {
        std::fill(columns.begin(), columns.end(), 0);
        for (int dx = run.from; dx <= run.to; ++dx)
            orShifted(columns, startColumns, dx);
        QRgb* const line = lineAt(row.y + run.dy);
        for (int word = 0; word < words; ++word) {
            for (quint64 set = columns[static_cast<size_t>(word)]; set != 0; set &= set - 1)
                line[word * 64 + qCountTrailingZeroBits(set)] = pixel;
        }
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

// The arrows of the shapes many share are set into an image laid over the chart, with
// the pixels a stroke paints: each shape's pixels are found once, as runs along its rows,
// and the arrows that start in one row are set together (setStartRow). Arrows that reach
// past the painted area go to *stroked.
void PacketArrows::setIntoImage(QPainter& painter, const QColor& color, const QHash<Shape, QVector<int>>& byShape,
                                QVector<int>* stroked) const
{
    const QRect painted = uncutArea(painter);
    struct SharedShape {
        std::vector<Run> runs;
        std::vector<StartRow> rows;
    };
    std::vector<SharedShape> shapes;
    QRect reach;
    for (auto shape = byShape.begin(); shape != byShape.end(); ++shape) {
        if (shape.value().size() < fewestOfAShapeForImage)
            continue;
        const QVector<QPoint> pixels = arrowPixels(shape.key().dx, shape.key().dy, shape.key().head);
        QRect bounds; // of the pixels, from the arrow's start
        for (const QPoint& offset : pixels)
            bounds |= QRect(offset, QSize(1, 1));
        SharedShape shared{runsOf(pixels), {}};
        for (const int i : shape.value()) {
            const QPoint start = shafts[i].line.p1().toPoint();
            const QRect placed = bounds.translated(start);
            if (!painted.contains(placed)) {
                stroked->append(i);
                continue;
            }
            reach |= placed;
            auto row = std::find_if(shared.rows.begin(), shared.rows.end(),
                                    [&](const StartRow& known) { return known.y == start.y(); });
            if (row == shared.rows.end())
                row = shared.rows.insert(shared.rows.end(), StartRow{start.y(), {}});
            row->starts.push_back(start);
        }
        shapes.push_back(std::move(shared));
    }
    if (reach.isEmpty())
        return;
    QImage overlay(reach.size(), QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    for (const SharedShape& shape : shapes) {
        for (const StartRow& row : shape.rows)
            setStartRow(overlay, reach.topLeft(), shape.runs, row, color.rgba());
    }
    painter.drawImage(reach.topLeft(), overlay);
}
