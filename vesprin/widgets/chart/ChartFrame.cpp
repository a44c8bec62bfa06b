/*
 * Converts events and rows into chart coordinates. Along the axis, positions are times or, in
 * logMode, logarithmic positions, shifted by the node's displacement.
 */
#include "widgets/chart/ChartFrame.h"

#include "model/Node.h"
#include "widgets/view/ViewNode.h"

#include <cmath>

double ChartFrame::axisPosition(const ViewNode& node, int event) const
{
    if (logMode)
        return static_cast<double>(node.displacement) + static_cast<double>(node.node->events.at(event).logPos);
    return static_cast<double>(node.displacement + node.node->relTs(event));
}

double ChartFrame::barEnd(const ViewNode& node, int event) const
{
    const quint64 duration = node.node->duration(event);
    if (logMode)
        return axisPosition(node, event) + static_cast<double>(lnOfDuration(duration));
    return axisPosition(node, event) + static_cast<double>(duration);
}

double ChartFrame::axisPositionAt(qint64 paintedX) const
{
    // Painted x 50 with offset 150 and scale 2 gives 100; scale must not be zero.
    return static_cast<double>(paintedX + horizontalOffset) / scale;
}

int ChartFrame::top(const ViewItem& item) const
{
    // Row 3 at height 20, scrolled by 25, starts at 35.
    return item.rowNumber * rowHeight - verticalOffset;
}
