#pragma once

#include <QWidget>

class QMouseEvent;

// The event chart's mouse surface: it covers the chart's viewport, paints nothing and
// passes the mouse events it gets on as signals, with positions relative to the
// chart's visible area.
class EventChartCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit EventChartCanvas(QWidget* parent);

signals:
    void canvasMousePressEvent(QMouseEvent* event);
    void canvasMouseMoveEvent(QMouseEvent* event);
    void canvasMouseReleaseEvent(QMouseEvent* event);
    void canvasMouseDoubleClickEvent(QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override { emit canvasMousePressEvent(event); }
    void mouseMoveEvent(QMouseEvent* event) override { emit canvasMouseMoveEvent(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { emit canvasMouseReleaseEvent(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { emit canvasMouseDoubleClickEvent(event); }
};
