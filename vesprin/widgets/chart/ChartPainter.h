#pragma once

#include "widgets/chart/EventPainter.h"

#include <QFont>
#include <QRect>

class QLinearGradient;
class QPainter;
class ViewItem;
class ViewNode;
struct ChartScene;

// Paints the event chart's viewport: the rows of the view's item tree (black root, node
// rows in a metal gradient, grey group rows, task and hub swimlanes in the colour
// schema the user chose), the header texts inside the rows or in a fixed column at the
// left, the events (EventPainter), the hatching of the events the event list does not
// show and the selection.
class ChartPainter
{
public:
    ChartPainter(const ChartScene& scene, QPainter& painter, ChartPaintStatistics& statistics);

    // Paints what lies in the exposed rectangle of the viewport.
    void paint(const QRect& exposed);

private:
    // Backgrounds of all rows, then the events over them, then the texts of the task rows.
    enum Pass { BackgroundPass, EventPass, TextPass };

    void paintItem(ViewItem* item, const QRect& exposed, Pass pass);
    void drawBackground(ViewItem* item, const QRect& clip, const QRect& rect, const QRect& exposed);
    void drawSelection(ViewNode& node, const QRect& nodeRect);
    void drawHeader(ViewItem* item);
    // The x span of events a to b (the later one's bar included) over the node's task
    // and hub rows.
    QRect eventSpanRect(int a, int b, const ViewNode& node, const QRect& nodeRect) const;
    QLinearGradient nodeGradient(int top, int bottom, bool current) const;
    QColor rowColor(const ViewItem& item) const;
    bool isCurrent(const ViewItem& item) const;
    int subtreeBottom(const ViewItem& item) const;
    void drawRowText(const ViewItem& item, const QFont& font, const QColor& color, const QString& text, int x);

    const ChartScene& scene;
    QPainter& painter;
    EventPainter events;
    QFont boldFont;
    QFont boldItalicFont;
    QFont normalFont;
};
