#include "widgets/chart/UprightLines.h"

#include <QColor>
#include <QPainter>
#include <QRect>

#include <cmath>

namespace {

bool movedByWholePixels(const QTransform& transform)
{
    return transform.type() <= QTransform::TxTranslate && std::floor(transform.dx()) == transform.dx()
           && std::floor(transform.dy()) == transform.dy();
}

} // namespace

void drawUprightLines(QPainter& painter, const QVector<QLine>& lines, const QColor& color)
{
    if (lines.isEmpty())
        return;
    if (!movedByWholePixels(painter.transform())) {
        painter.setPen(color);
        painter.drawLines(lines);
        return;
    }
    QVector<QRect> columns;
    columns.reserve(lines.size());
    for (const QLine& line : lines)
        columns.append(QRect(QPoint(line.x1(), std::min(line.y1(), line.y2())),
                             QPoint(line.x1(), std::max(line.y1(), line.y2()))));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRects(columns);
}
