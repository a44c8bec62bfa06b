/*
 * Reads the chart's look from the stored settings through one table, whose rows join a setting's
 * id with its default and a function that converts the value and puts it into its member. A full
 * read and the read of one changed setting run over the same table, so both use the same defaults
 * and conversions.
 */
#include "widgets/chart/ChartLook.h"

#include <QSettings>

#include <functional>

namespace {

Qt::PenStyle penStyle(const QString& text)
{
    if (text == "dotted")
        return Qt::DotLine;
    if (text == "dashed")
        return Qt::DashLine;
    if (text == "dashdotted")
        return Qt::DashDotLine;
    // Any other text gives a solid line, including the default 1 of the style rows, which arrives
    // here as "1".
    return Qt::SolidLine;
}

QColor rgb(const QVariant& value)
{
    // This QColor constructor ignores the alpha byte and makes the colour opaque, so a default
    // such as 0x00008000 is still visible.
    return QColor(QRgb(value.toUInt()));
}

} // namespace

bool ChartLook::read(const QString& id)
{
    const QSettings settings("Morvane", "Vesprin");
    const struct {
        const char* id;
        QVariant absent;
        std::function<void(const QVariant&)> take;
    } table[] = {
        {"packet_arrow_width", 1, [this](const QVariant& v) { packetArrowWidth = v.toInt(); }},
        {"packet_transmit_arrow_style", 1, [this](const QVariant& v) { transmitArrowStyle = penStyle(v.toString()); }},
        {"packet_receive_arrow_style", 1, [this](const QVariant& v) { receiveArrowStyle = penStyle(v.toString()); }},
        {"packet_transmit_arrow_color", 0x00008000u, [this](const QVariant& v) { transmitArrowColor = rgb(v); }},
        {"packet_receive_arrow_color", 0x00000080u, [this](const QVariant& v) { receiveArrowColor = rgb(v); }},
        {"packet_ioctl_arrow_color", 0x00FF5733u, [this](const QVariant& v) { ioctlArrowColor = rgb(v); }},
        {"syncmarker_color", 0x00FF0080u, [this](const QVariant& v) { syncMarkerColor = rgb(v); }},
        {"usermarker_color", 0x00FF8000u, [this](const QVariant& v) { userMarkerColor = rgb(v); }},
        {"node_swimlines_schema", 0u, [this](const QVariant& v) { swimlaneSchema = v.toUInt(); }},
        {"event_bar_filling", 0u, [this](const QVariant& v) { eventBarFilling = v.toUInt() != 0; }},
        {"show_syncmarker_icons", "show", [this](const QVariant& v) { showSyncMarkerIcons = v.toString() == "show"; }},
    };
    bool readAny = false;
    for (const auto& row : table) {
        // An unknown id skips each row, changes nothing and returns false.
        if (!id.isEmpty() && id != QLatin1String(row.id))
            continue;
        row.take(settings.value(QString("settings/") + row.id, row.absent));
        readAny = true;
    }
    return readAny;
}
