/*
 * Mouse tracking makes moves arrive even with no button held.
 */
#include "widgets/chart/EventChartCanvas.h"

EventChartCanvas::EventChartCanvas(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    move(0, 0);
}
