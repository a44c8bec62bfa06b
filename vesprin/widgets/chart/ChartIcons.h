#pragma once

#include <QPixmap>

// The event chart's own pictures, loaded once per chart: every paint draws them, and
// loading a picture by its path costs more than drawing it.
struct ChartIcons {
    ChartIcons();

    QPixmap nodeArea;
    QPixmap node;
    QPixmap tasks;
    QPixmap hubs;
    QPixmap task;
    QPixmap hub;
    QPixmap startCorner;
    QPixmap finishCorner;
    QPixmap userMarker;
};
