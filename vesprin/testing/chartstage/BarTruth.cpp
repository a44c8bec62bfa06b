/*
 * Compares the bars a chart paints with the columns that a node's task runs should cover.
 * pickFrame moves the chart to a random zoom and scroll position, paintAndCount paints that frame
 * onto a recording device and counts the differences, and describe words the result. All three
 * work on the chart's current state, so describe must be called before the frame changes again.
 * expectedColumns computes the truth from the runs, using the chart's scale and offset but none of
 * its painting code.
 */
#include "chartstage/BarTruth.h"

#include "chartstage/PaintedBars.h"
#include "model/Node.h"
#include "widgets/chart/ChartScene.h"
#include "widgets/chart/EventChart.h"
#include "widgets/view/ViewNode.h"

#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

// Exclusive upper limits for the random number of zoom steps: 140 allows 0 to 139.
constexpr int linearZoomSteps = 140;
constexpr int logZoomSteps = 220;
// A logarithmic pixel stays at least this many single-precision steps of the axis wide.
constexpr double logStepsPerPixel = 4;

// Whether a column lies within one column of a marked one.
bool nearMarked(const std::vector<char>& marked, qint64 column)
{
    // Column 10 is accepted for a mark at 9, 10 or 11; neighbours outside the row are passed over.
    for (qint64 c = column - 1; c <= column + 1; ++c) {
        if (c >= 0 && c < qint64(marked.size()) && marked[size_t(c)])
            return true;
    }
    return false;
}

} // namespace

void BarTruth::Count::add(const Count& other)
{
    expected += other.expected;
    missing += other.missing;
    spurious += other.spurious;
}

// Only references are kept, so the chart, the node and the runs must outlive this object.
BarTruth::BarTruth(EventChart& chart, const ViewNode& node, const std::vector<TaskRunTrace::Run>& runs)
    : chart(chart)
    , node(node)
    , runs(runs)
{
}

BarTruth::Count BarTruth::paintAndCount() const
{
    const QSize size = chart.viewport()->size();
    PaintedBars device(size);
    {
        // The inner scope ends the painter before the recorded bars are read.
        QPainter painter(&device);
        chart.paintChart(painter, QRect(QPoint(0, 0), size));
    }
    const int header = chart.headerOffset();
    const int width = size.width();
    const ChartFrame frame = chart.scene().frame;
    const int rows = node.tasks->childCount();
    std::vector<std::vector<char>> painted(size_t(rows), std::vector<char>(size_t(width), 0));
    for (const QRect& bar : device.bars()) {
        const int row = (bar.top() - frame.top(*node.tasks->child(0))) / ChartFrame::rowHeight;
        if (row < 0 || row >= rows)
            continue;
        // The outline reaches one pixel past the filled width.
        for (int x = std::max(bar.left(), header); x <= std::min(bar.left() + bar.width(), width - 1); ++x)
            painted[size_t(row)][size_t(x)] = 1;
    }
    Count count;
    for (int row = 0; row < rows; ++row) {
        const std::vector<qint64> columns = expectedColumns(node.tasks->child(row)->id, header, width - 1);
        std::vector<char> expected(size_t(width), 0);
        for (const qint64 column : columns)
            expected[size_t(column)] = 1;
        count.expected += qint64(columns.size());
        // A missing column is forgiven when a neighbour is painted, just as a spurious one is when
        // a neighbour is expected, so rounding by one pixel counts as neither.
        for (const qint64 column : columns)
            count.missing += !nearMarked(painted[size_t(row)], column);
        for (int x = header; x < width; ++x)
            count.spurious += painted[size_t(row)][size_t(x)] && !nearMarked(expected, x);
    }
    return count;
}

// The device columns in [left, right] that the task's runs reach into.
std::vector<qint64> BarTruth::expectedColumns(int task, int left, int right) const
{
    const bool logMode = !chart.isLinearMode();
    const double scale = chart.scale();
    const double shift = double(node.displacement);
    // Turns content pixels into device columns by subtraction: with a scroll value of 500 and a
    // header of 100 the offset is 400, and content pixel 550 lands in column 150.
    const qint64 offset = chart.horizontalValue() - chart.headerOffset();
    const auto position = [&](int event, qint64 ns) {
        return shift + (logMode ? double(node.node->events.at(event).logPos) : double(ns));
    };
    const double viewLeft = double(left + offset) / scale;
    // Skips the runs that end left of the view. The binary search needs the runs ordered by their
    // end, over all tasks together.
    auto run = std::lower_bound(runs.begin(), runs.end(), viewLeft, [&](const TaskRunTrace::Run& r, double p) {
        return position(r.endEvent, r.end) < p;
    });
    std::vector<qint64> columns;
    for (; run != runs.end(); ++run) {
        const double start = position(run->firstEvent, run->start) * scale;
        const double end = position(run->endEvent, run->end) * scale;
        // Stopping here relies on the starts ascending too; otherwise a later run could still
        // reach into the view.
        if (std::floor(start) - double(offset) > right)
            break;
        if (run->task != task || end <= start)
            continue;
        const qint64 first = std::max<qint64>(qint64(std::floor(start)) - offset, left);
        // The end is exclusive: with offset 0, a run from 10.2 to 12.0 covers columns 10 and 11,
        // and one that ends at 12.3 also covers 12.
        const qint64 last = std::min<qint64>(qint64(std::ceil(end)) - 1 - offset, right);
        for (qint64 column = first; column <= last; ++column) {
            // Two runs may share a column. Adding only larger ones keeps the list ascending and
            // free of duplicates, so its size can serve as the expected count.
            if (columns.empty() || columns.back() < column)
                columns.push_back(column);
        }
    }
    return columns;
}

void BarTruth::pickFrame(QRandomGenerator& random) const
{
    // Zooming out fully first makes the scale depend on the steps drawn below and not on the frame
    // before.
    while (chart.zoomOut()) {
    }
    const bool logMode = !chart.isLinearMode();
    const Node& events = *node.node;
    const int n = events.eventCount();
    // The node needs at least one event. Single-precision steps widen as values grow, so the last
    // position gives the coarsest step: between 16 and 32 it is 2^-19, which limits the scale to
    // 131072.
    const float lastLog = events.events.at(n - 1).logPos;
    const double logStep = double(std::nextafter(lastLog, INFINITY) - lastLog);
    const int steps = int(random.bounded(logMode ? logZoomSteps : linearZoomSteps));
    for (int step = 0; step < steps && chart.zoomIn(); ++step) {
        if (logMode && chart.scale() * logStep * logStepsPerPixel > 1) {
            chart.zoomOut();
            break;
        }
    }
    const int width = chart.viewport()->width() - chart.headerOffset();
    if (random.bounded(2) == 0) {
        const int event = int(random.bounded(n));
        const double at = double(node.displacement)
            + (logMode ? double(events.events.at(event).logPos) : double(events.relTs(event)));
        // Puts the event in the middle of the area right of the header: at content pixel 5000 with
        // a width of 800 the scroll value is 4600. Events near the start are held at 0.
        chart.setHorizontalValue(std::max<qint64>(0, qint64(std::floor(at * chart.scale())) - width / 2));
    } else {
        chart.setHorizontalValue(qint64(random.generateDouble() * double(chart.contentWidth())));
    }
}

QString BarTruth::describe(const Count& count) const
{
    return QString("%1 axis, scale %2 px per unit, offset %3 px: %4 of %5 columns missing, %6 spurious")
        .arg(chart.isLinearMode() ? "linear" : "logarithmic")
        .arg(chart.scale(), 0, 'g', 6)
        .arg(chart.horizontalValue())
        .arg(count.missing)
        .arg(count.expected)
        .arg(count.spurious);
}
