/*
 * Keeps the latest points of one value and paints them as joined segments. addValue() stores a
 * point and requests a repaint; paintEvent() draws the frame, the middle line and the limits, then
 * the segments from traceLines(). The time between the first and last point is stretched over the
 * full width, whatever its length.
 */
#include "widgets/paramchart.h"

#include <QPainter>

#include <cmath>

namespace {

// Coordinates far outside the widget are clipped anyway; bounding them keeps the
// painter's arithmetic finite whatever times and values the peer sends.
constexpr double coordinateLimit = 1 << 20;

double chartCoordinate(double value)
{
    return qBound(-coordinateLimit, std::trunc(value), coordinateLimit);
}

} // namespace

ParamChart::ParamChart(int capacity, float top, float bottom, QWidget *parent)
    : QWidget(parent)
    , m_capacity(capacity)
    , m_top(top)
    , m_bottom(bottom)
{
}

void ParamChart::addValue(int time, float value)
{
    m_points.append(Point(time, value));
    if (m_points.size() > m_capacity)
        m_points.removeFirst();
    update();
}

QVector<QLineF> ParamChart::traceLines(int width, int height) const
{
    QVector<QLineF> lines;
    if (m_points.size() < 2)
        return lines;
    const qint64 t0 = m_points.first().first;
    // Taken in 64 bits, as the difference of two 32-bit times can overflow 32.
    const qint64 span = qint64(m_points.last().first) - t0;
    if (span == 0)
        return lines; // no time has passed: there is no line to draw
    // With width 200, height 100, limits 25 and -25 and a span of 400 ms, the scales are 0.5 and
    // -2. A point 100 ms after the first with value 5 then lies at x 200 - 50 = 150 and y (5 - 25)
    // * -2 = 40.
    const float xScale = float(width) / float(span);
    const float yScale = float(height) / (m_bottom - m_top);
    const int topI = int(m_top);
    auto toPoint = [&](const Point &p) {
        return QPointF(chartCoordinate(width - double(qint64(p.first) - t0) * xScale),
                       chartCoordinate((double(p.second) - topI) * yScale));
    };
    lines.reserve(m_points.size() - 1);
    for (int i = 1; i < m_points.size(); ++i)
        lines.append(QLineF(toPoint(m_points[i - 1]), toPoint(m_points[i])));
    return lines;
}

void ParamChart::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setPen(Qt::darkGreen);
    painter.drawRect(0, 0, w - 1, h - 1);
    painter.drawLine(0, h / 2, w - 1, h / 2);
    painter.drawText(QRect(2, 0, w - 5, 12), Qt::AlignRight, QString::number(m_top, 'g', 6));
    painter.drawText(QRect(2, h - 16, w - 5, 12), Qt::AlignRight, QString::number(m_bottom, 'g', 6));
    painter.setPen(Qt::green);
    painter.drawLines(traceLines(w, h));
}
