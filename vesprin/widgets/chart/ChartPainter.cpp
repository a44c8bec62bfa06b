/*
 * Draws one repaint of the chart from a ChartScene. The painter is shifted to the header's right
 * edge and the item tree is walked three times, for backgrounds, events and task names, so that no
 * row's background covers another row's events. The shift is then undone and the header column
 * drawn over what reached into it. Parents paint before their children, which lets a parent fill
 * the rows below it, and a subtree outside the exposed area is cut off at its top item.
 */
#include "widgets/chart/ChartPainter.h"

#include "model/Hub.h"
#include "model/Node.h"
#include "model/Task.h"
#include "model/Tracer.h"
#include "widgets/chart/ChartIcons.h"
#include "widgets/chart/ChartLook.h"
#include "widgets/chart/ChartScene.h"
#include "widgets/chart/UprightLines.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace {

// The header's cells are laid out with this width, while the rows beside them start at
// frame.header, so the two have to agree when the header is shown.
constexpr int headerWidth = 200;
const QRgb otherNodeSelection = 0x9090C0;

QFont chartFont(bool bold, bool italic)
{
    QFont font("Helvetica", 10, bold ? QFont::Bold : QFont::Normal, italic);
    return font;
}

} // namespace

// The scene and the painter are kept by reference and must outlive this object;
// EventChart::paintChart holds its scene in a local variable around the call.
ChartPainter::ChartPainter(const ChartScene& scene, QPainter& painter, ChartPaintStatistics& statistics)
    : scene(scene)
    , painter(painter)
    , events(scene, painter, statistics)
    , boldFont(chartFont(true, false))
    , boldItalicFont(chartFont(true, true))
    , normalFont(chartFont(false, false))
{
}

void ChartPainter::paint(const QRect& exposed)
{
    painter.fillRect(exposed, QApplication::style()->standardPalette().color(QPalette::Current, QPalette::Window));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    const int header = scene.frame.header;
    painter.save();
    painter.translate(header, 0);
    // The exposed area moves against the painter's shift: with a header of 200, viewport x 250 is
    // x 50 for the rows.
    const QRect painted = exposed.translated(-header, 0);
    if (scene.root) {
        paintItem(scene.root, painted, BackgroundPass);
        paintItem(scene.root, painted, EventPass);
        events.finish();
        paintItem(scene.root, painted, TextPass);
    }
    // The header is drawn in viewport coordinates, so the shift has to be gone. It comes last
    // because rows scrolled to the left have negative x and can reach into its column.
    painter.restore();
    if (header > 0 && scene.root)
        drawHeader(scene.root);
}

int ChartPainter::subtreeBottom(const ViewItem& item) const
{
    // The comparison relies on the kinds that can have rows below them being numbered up to
    // HubGroupKind. A group at y 36 with 3 visible descendants takes 4 rows of 18 pixels and ends
    // at 36 + 72 - 1 = 107.
    const int rows = item.kind <= ViewItem::HubGroupKind ? 1 + item.visibleDescendantCount() : 1;
    return scene.frame.top(item) + rows * scene.frame.rowHeight - 1;
}

// Rows above and below the exposed area are neither drawn nor descended into.
void ChartPainter::paintItem(ViewItem* item, const QRect& exposed, Pass pass)
{
    const int top = scene.frame.top(*item);
    if (top > exposed.bottom() || subtreeBottom(*item) < exposed.top())
        return;
    const QRect rect = scene.itemRect(item);
    // Rows skipped above do not get here and keep the rectangle of an earlier paint.
    item->paintedRect = rect;
    switch (pass) {
    case BackgroundPass:
        drawBackground(item, exposed & rect, rect, exposed);
        break;
    case EventPass:
        if (item->kind == ViewItem::NodeKind) {
            auto* node = static_cast<ViewNode*>(item);
            // Hatching and selection go down before the node's events, which are added on top of
            // them.
            drawSelection(*node, rect);
            events.addNode(*node, exposed.left(), exposed.right(), exposed.top(), exposed.bottom());
        }
        break;
    case TextPass:
        // Task names wait for the last pass so that event bars do not hide them; with an external
        // header, drawHeader writes them instead.
        if (item->kind == ViewItem::TaskKind && scene.frame.header == 0)
            drawRowText(*item, normalFont, Qt::black, "  " + item->text(), 2);
        break;
    }
    for (int row = 0; row < item->childCount(); ++row) {
        if (ViewItem* child = item->child(row))
            paintItem(child, exposed, pass);
    }
}

bool ChartPainter::isCurrent(const ViewItem& item) const
{
    // A group, task or hub row counts as current with its node; the root has no node above it and
    // never does.
    const ViewNode* node = ChartScene::viewNodeOf(&item);
    return node && node->node && node->node == scene.root->currentNode();
}

QLinearGradient ChartPainter::nodeGradient(int top, int bottom, bool current) const
{
    static const QRgb plain[] = {0x808080, 0xF0F0F0, 0x707070, 0x808080, 0x202020};
    static const QRgb highlighted[] = {0xA0A0FF, 0xF0F0FF, 0x9999FF, 0x9999FF, 0x202080};
    static const double positions[] = {0, 0.1, 0.25, 0.75, 1};
    QLinearGradient gradient(0, top, 0, bottom);
    for (int stop = 0; stop < 5; ++stop)
        gradient.setColorAt(positions[stop], QColor(current ? highlighted[stop] : plain[stop]));
    return gradient;
}

QColor ChartPainter::rowColor(const ViewItem& item) const
{
    switch (scene.look->swimlaneSchema) {
    case ChartLook::ColorSchema:
        // Only task and hub rows may be passed in, because whatever is not a task is cast to a
        // hub.
        return item.kind == ViewItem::TaskKind ? static_cast<const ViewTask&>(item).task->color
                                               : static_cast<const ViewHub&>(item).hub->color;
    case ChartLook::StripedSchema:
        return QColor(item.rowNumber % 2 ? 0xF8F8F8 : 0xE8E8E8);
    default:
        // The monochrome schema, and what the settings dialog cannot set.
        return QColor(0xF8F8F8);
    }
}

void ChartPainter::drawRowText(const ViewItem& item, const QFont& font, const QColor& color, const QString& text,
                               int x)
{
    painter.setFont(font);
    painter.setPen(color);
    // The text's y is its baseline: a row from y 36 has its bottom at 54 and its baseline at 50.
    painter.drawText(QPoint(x, scene.bottom(item) - 4), text);
}

void ChartPainter::drawBackground(ViewItem* item, const QRect& clip, const QRect& rect, const QRect& exposed)
{
    const bool internalHeader = scene.frame.header == 0;
    const int top = scene.frame.top(*item);
    switch (item->kind) {
    case ViewItem::RootKind:
        painter.fillRect(clip, Qt::black);
        break;
    case ViewItem::NodeKind: {
        const bool current = isCurrent(*item);
        // The clip covers the node's descendants too, but the gradient ends at the node's own row.
        // Below that its last colour continues until the children paint over it.
        painter.fillRect(clip, nodeGradient(top, scene.bottom(*item), current));
        if (internalHeader)
            drawRowText(*item, boldFont, current ? Qt::black : Qt::white, item->text(), clip.left() + 18);
        break;
    }
    case ViewItem::TaskGroupKind:
    case ViewItem::HubGroupKind:
        painter.fillRect(clip, Qt::gray);
        if (internalHeader)
            drawRowText(*item, boldItalicFont, Qt::white, QString(" %1:").arg(item->text()), 2);
        break;
    case ViewItem::TaskKind:
    case ViewItem::HubKind: {
        // The band is the full row up to the exposed right edge. Where the node's span leaves part
        // of it free, light grey shows before and after the span.
        const QRect band(QPoint(0, top), QPoint(exposed.right(), scene.bottom(*item) - 1));
        if (clip != band) {
            painter.fillRect(band, Qt::lightGray);
            drawRectOutline(painter, band, Qt::gray);
        }
        // A node without events, or with a span under one pixel, has an empty rectangle, so its
        // row stays plain grey.
        if (!clip.isEmpty()) {
            painter.fillRect(clip, rowColor(*item));
            drawRectOutline(painter, clip, Qt::gray);
            // The corner pictures use the node's span and not its visible part, so they scroll
            // away with the span's ends.
            painter.drawPixmap(rect.topLeft(), scene.icons->startCorner);
            painter.drawPixmap(rect.right() - 5, rect.bottom() - 5, scene.icons->finishCorner);
        }
        if (item->kind == ViewItem::HubKind && internalHeader)
            drawRowText(*item, normalFont, Qt::black, "  " + item->text(), 2);
        break;
    }
    }
}

// The events the event list does not show are hatched on the current node; the
// selection is laid over the node's rows, in blue on the current node.
void ChartPainter::drawSelection(ViewNode& node, const QRect& nodeRect)
{
    const int n = node.node->eventCount();
    const NodeViewState& state = scene.stateOf(*node.node);
    if (n == 0)
        return;
    const bool current = isCurrent(node);
    if (current) {
        painter.setPen(Qt::gray);
        painter.setBrush(QBrush(Qt::gray, Qt::BDiagPattern));
        // With 100 events and list rows 10 to 39, events 0 to 9 are hatched here and 40 to 99
        // below.
        if (state.firstListRow > 1 && state.firstListRow < n)
            painter.drawRect(eventSpanRect(0, state.firstListRow - 1, node, nodeRect));
        if (state.lastListRow >= 0 && state.lastListRow + 1 < n)
            painter.drawRect(eventSpanRect(state.lastListRow + 1, n - 1, node, nodeRect));
        painter.setBrush(Qt::NoBrush);
    }
    // Negative indexes, or indexes past the last event, draw no selection. The two ends may come
    // in either order, since eventSpanRect sorts them by position.
    if (state.selectionFirst < 0 || state.selectionLast < 0 || state.selectionFirst >= n || state.selectionLast >= n)
        return;
    painter.setOpacity(0.5);
    painter.fillRect(eventSpanRect(state.selectionFirst, state.selectionLast, node, nodeRect),
                     current ? QColor(Qt::blue) : QColor(otherNodeSelection));
    // The same painter goes on to draw events and further rows, which would come out half
    // transparent without this reset.
    painter.setOpacity(1.0);
}

QRect ChartPainter::eventSpanRect(int a, int b, const ViewNode& node, const QRect& nodeRect) const
{
    const ChartFrame& frame = scene.frame;
    const qint64 xa = frame.paintedX(frame.axisPosition(node, a));
    const qint64 xb = frame.paintedX(frame.axisPosition(node, b));
    // Only the later event's bar extends the span. With events at x 100 and 140 and a later bar of
    // 20 ns at scale 0.5, the width is 40 + 1 + 10 = 51 and the span runs from 100 to 150.
    const int later = xb > xa ? b : a;
    const double barLength = frame.barEnd(node, later) - frame.axisPosition(node, later);
    const qint64 width = std::llabs(xb - xa) + 1 + static_cast<qint64>(barLength * frame.scale);
    const qint64 left = std::min(xa, xb);
    // The edges are clamped only after the 64-bit sum, so a long span zoomed in far does not
    // overflow an int.
    return QRect(QPoint(frame.clampX(left), nodeRect.top() + frame.rowHeight),
                 QPoint(frame.clampX(left + width - 1), nodeRect.bottom()));
}

void ChartPainter::drawHeader(ViewItem* item)
{
    const int top = scene.frame.top(*item);
    const int viewportBottom = scene.frame.viewport.height();
    if (top > viewportBottom || subtreeBottom(*item) < 0)
        return;
    const int bottom = scene.bottom(*item);
    const int subtreeEnd = subtreeBottom(*item);
    const ChartIcons& icons = *scene.icons;
    const auto icon = [this, top](int x, const QPixmap& pixmap) { painter.drawPixmap(x, top + 1, pixmap); };
    switch (item->kind) {
    case ViewItem::RootKind:
        painter.fillRect(QRect(QPoint(0, top), QPoint(headerWidth - 1, subtreeEnd)), Qt::black);
        icon(2, icons.nodeArea);
        drawRowText(*item, boldFont, Qt::white, scene.projectText, 18);
        break;
    case ViewItem::NodeKind: {
        const bool current = isCurrent(*item);
        painter.fillRect(QRect(QPoint(0, top), QPoint(headerWidth - 1, bottom - 1)), nodeGradient(top, bottom, current));
        icon(2, icons.node);
        drawRowText(*item, boldFont, current ? Qt::black : Qt::white, item->text(), 18);
        break;
    }
    case ViewItem::TaskGroupKind:
    case ViewItem::HubGroupKind:
        // The group's grey lies under its task or hub rows and stays visible to their left,
        // because their swatches start at x 10.
        painter.fillRect(QRect(QPoint(0, top), QPoint(headerWidth - 2, subtreeEnd + 1)), Qt::gray);
        icon(2, item->kind == ViewItem::TaskGroupKind ? icons.tasks : icons.hubs);
        drawRowText(*item, boldItalicFont, Qt::white, QString(" %1:").arg(item->text()), 18);
        break;
    case ViewItem::TaskKind:
    case ViewItem::HubKind: {
        const bool task = item->kind == ViewItem::TaskKind;
        const QRect swatch(QPoint(10, top), QPoint(headerWidth - 3, bottom - 1));
        // The header shows the task's or hub's own colour in each swimlane schema, unlike
        // rowColor.
        painter.fillRect(swatch, task ? static_cast<const ViewTask*>(item)->task->color
                                      : static_cast<const ViewHub*>(item)->hub->color);
        painter.setPen(Qt::gray);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(swatch);
        icon(12, task ? icons.task : icons.hub);
        painter.setFont(normalFont);
        painter.setPen(Qt::black);
        painter.drawText(QRect(QPoint(23, top + 1), QPoint(headerWidth - 1, bottom)), Qt::AlignLeft | Qt::AlignVCenter,
                         "  " + item->text());
        break;
    }
    }
    for (int row = 0; row < item->childCount(); ++row) {
        if (ViewItem* child = item->child(row))
            drawHeader(child);
    }
    // The frame waits until the node's children are drawn, as their fills would cover it. It spans
    // the chart's full width, header and rows together.
    if (item->kind == ViewItem::NodeKind && isCurrent(*item)) {
        painter.setPen(QPen(QBrush(Qt::blue), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(0, top), QPoint(scene.chartWidth - 1, subtreeEnd)));
    }
}
