#pragma once

#include <QColor>
#include <QString>

// The look of the event chart that the user sets in the settings dialog: swimlane
// colours, event bar filling, the hub arrows' pens and the marker colours. Values
// missing from the settings take the chart's own defaults.
struct ChartLook {
    enum SwimlaneSchema { ColorSchema = 0, MonochromeSchema = 1, StripedSchema = 2 };

    // Reads the setting with this id ("settings/" + id), or all of them for an empty id;
    // true when the id named one of them.
    bool read(const QString& id);

    int packetArrowWidth = 1;
    Qt::PenStyle transmitArrowStyle = Qt::SolidLine;
    Qt::PenStyle receiveArrowStyle = Qt::SolidLine;
    QColor transmitArrowColor;
    QColor receiveArrowColor;
    QColor ioctlArrowColor;
    QColor syncMarkerColor;
    QColor userMarkerColor;
    unsigned swimlaneSchema = ColorSchema;
    bool eventBarFilling = true;
    bool showSyncMarkerIcons = true;
};
