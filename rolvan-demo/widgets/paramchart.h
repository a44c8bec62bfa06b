#pragma once

#include <QPair>
#include <QVector>
#include <QWidget>

// The recent history of one value of the vehicle state, drawn as a line against time:
// the newest point on the left edge, the oldest on the right.
class ParamChart : public QWidget {
    Q_OBJECT
public:
    using Point = QPair<qint32, float>; // time in milliseconds, value

    ParamChart(int capacity, float top, float bottom, QWidget *parent = nullptr);

    // Appends a point and drops the oldest beyond the capacity. The chart is redrawn
    // when the event loop next paints, once for all the points added until then.
    void addValue(int time, float value);

    const QVector<Point> &points() const { return m_points; }

    // The line segments of the trace on a chart of the given size, newest point at x 0.
    QVector<QLineF> traceLines(int width, int height) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_capacity;
    float m_top;
    float m_bottom;
    QVector<Point> m_points;
};
