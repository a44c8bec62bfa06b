/*
 * Swaps one-pixel strokes for rectangle fills whenever the painter's state lets both cover the
 * same pixels, and falls back to Qt's own stroking otherwise. Both drawing functions share the
 * test for a whole-pixel translation; the outline also asks for the uncut area first. The
 * painter's pen and brush may be left changed, so callers set their own afterwards.
 */
#include "widgets/chart/UprightLines.h"

#include <QColor>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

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
    // A line in the column right of the one before, over the same rows, widens its rectangle.
    QVector<QRect> columns;
    columns.reserve(lines.size());
    for (const QLine& line : lines) {
        // A QRect built from two corners includes both, so a line from y 5 to y 2 fills rows 2 to
        // 5, four pixels.
        const QRect column(QPoint(line.x1(), std::min(line.y1(), line.y2())),
                           QPoint(line.x1(), std::max(line.y1(), line.y2())));
        if (!columns.isEmpty() && columns.last().right() + 1 == column.left()
            && columns.last().top() == column.top() && columns.last().bottom() == column.bottom())
            columns.last().setRight(column.right());
        else
            columns.append(column);
    }
    // With a pen set, drawRects would also stroke each rectangle's border, one pixel too far right
    // and down.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRects(columns);
}

void drawRectOutline(QPainter& painter, const QRect& rect, const QColor& color)
{
    const QRect painted = uncutArea(painter);
    if (rect.isEmpty() || color.alpha() != 255 || !movedByWholePixels(painter.transform()) || painted.isEmpty()
        || rect.left() < painted.left()) {
        painter.setPen(color);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
        return;
    }
    // The rows above and below, and the columns between them.
    const int width = rect.width() + 1;
    painter.fillRect(QRect(rect.left(), rect.top(), width, 1), color);
    painter.fillRect(QRect(rect.left(), rect.bottom() + 1, width, 1), color);
    // The top and bottom strips already hold the corners: with top 0 and height 4 they fill rows 0
    // and 4, leaving rows 1 to 3, height - 1.
    painter.fillRect(QRect(rect.left(), rect.top() + 1, 1, rect.height() - 1), color);
    painter.fillRect(QRect(rect.right() + 1, rect.top() + 1, 1, rect.height() - 1), color);
}

QRect uncutArea(QPainter& painter)
{
    if (painter.hasClipping() || painter.transform().type() > QTransform::TxTranslate)
        return QRect();
    QRect area(QPoint(0, 0), QSize(painter.device()->width(), painter.device()->height()));
    const QRegion system = painter.paintEngine()->systemClip();
    if (system.rectCount() > 1)
        return QRect();
    // An empty system clip counts as no restriction, leaving the whole device.
    if (!system.isEmpty())
        area &= system.boundingRect();
    return painter.transform().inverted().mapRect(area);
}
