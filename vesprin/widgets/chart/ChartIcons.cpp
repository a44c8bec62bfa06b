/*
 * Loads the chart's pictures from the Qt resources under paths fixed here; a QPixmap needs the
 * application object, so a ChartIcons can only be built once that exists.
 */
#include "widgets/chart/ChartIcons.h"

#include <QString>

namespace {

QPixmap interfaceIcon(const char* name)
{
    return QPixmap(QString(":/interface/resources/") + name);
}

} // namespace

ChartIcons::ChartIcons()
    : nodeArea(interfaceIcon("node_area_16.png"))
    , node(interfaceIcon("node_16.png"))
    , tasks(interfaceIcon("tasks_16.png"))
    , hubs(interfaceIcon("hubs_16.png"))
    , task(interfaceIcon("task_16.png"))
    , hub(interfaceIcon("hub_16.png"))
    , startCorner(interfaceIcon("start_corner.png"))
    , finishCorner(interfaceIcon("finish_corner.png"))
    , userMarker(":/sysevents/resources/user_marker.png")
{
}
