#pragma once

#include <QSize>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

class ViewItem;
class ViewNode;

// Where the chart's content lands in its viewport at one moment: the time axis (linear
// in nanoseconds or logarithmic) with its scale, the scroll offsets and the header
// column. Content positions are 64-bit pixels, so a long trace zoomed in far stays exact.
struct ChartFrame {
    static constexpr int rowHeight = 18;
    // Painted coordinates are held within this distance of the viewport, which keeps
    // shapes that reach far outside it within what a painter handles.
    static constexpr int margin = 4096;

    bool logMode = false;
    double scale = 1.0;          // pixels per ns, or per unit of the logarithmic axis
    qint64 horizontalOffset = 0; // content pixels scrolled out at the left
    int verticalOffset = 0;
    int header = 0;              // width of the external header column, 0 without one
    QSize viewport;

    // The axis position of a node's event: its time (or log position) plus the node's
    // displacement.
    double axisPosition(const ViewNode& node, int event) const;
    // Where the event's bar ends on the axis.
    double barEnd(const ViewNode& node, int event) const;
    // Inline: a repaint asks for the x of every event in view.
    qint64 contentX(double axisPosition) const
    {
        const double x = std::floor(axisPosition * scale);
        const double limit = 9.0e18;
        return static_cast<qint64>(std::max(-limit, std::min(limit, x)));
    }
    // x in painted coordinates (the painter's origin lies at the header's right edge).
    qint64 paintedX(double axisPosition) const { return contentX(axisPosition) - horizontalOffset; }
    int clampX(qint64 x) const { return static_cast<int>(qBound<qint64>(-margin, x, viewport.width() + margin)); }
    // The axis position at a painted x, the node's displacement not removed.
    double axisPositionAt(qint64 paintedX) const;
    int top(const ViewItem& item) const;
};
