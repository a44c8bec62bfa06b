#pragma once

#include "widgets/chart/ChartIcons.h"
#include "widgets/chart/ChartLook.h"
#include "widgets/chart/EventPainter.h"
#include "widgets/view/NodeViewState.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QSharedPointer>
#include <QString>
#include <QTimer>

#include <memory>

class EventChartCanvas;
class Node;
class PacketArrowCache;
class QPainter;
class Tracer;
class QMouseEvent;
class ViewItem;
class ViewNode;
class ViewRoot;
struct ChartFrame;
struct ChartScene;

// The chart half of a node view: the events of every node of the view as swimlanes, one
// row per task and hub, on a common time axis that is linear in nanoseconds or
// logarithmic. The chart owns the axis, its zoom and its layout in the scroll area, its
// look settings and the scroll synchronisation with the view's event list. Positions and
// widths on the axis are 64-bit pixels: a long trace lays out, scrolls and paints
// exactly however far it is zoomed in; the scroll bar moves in coarser steps when the
// content is wider than it can count.
class EventChart : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum EventChartState { AxisModeChanged = 0, ScaleChanged = 1, ContentWider = 2 };
    Q_ENUM(EventChartState)

    static constexpr int headerWidth = 200;
    static constexpr double linearZoomFactor = 1.2;
    static constexpr double logZoomFactor = 1.1;
    // Zooming in stops here, unless the chart needs more to fill its width: pixels per
    // nanosecond, and per unit of the logarithmic axis.
    static constexpr double largestLinearScale = 16.0;
    static constexpr double largestLogScale = 65536.0;

    // The chart reads the root's rows, the node states (by node file name) and the
    // project text (the root row's header); it owns none of them.
    EventChart(Tracer& tracer, ViewRoot* root, QHash<QString, NodeViewState>* nodeStates, const QString& projectText,
               QWidget* parent = nullptr);
    ~EventChart() override;

    void setLinearMode(bool linear);
    bool isLinearMode() const { return !logMode; }
    void setVerticalLines(bool shown);
    bool verticalLines() const { return showVerticalLines; }
    void setScrollSynchronized(bool synchronized) { scrollSynchronized = synchronized; }
    bool isScrollSynchronized() const { return scrollSynchronized; }
    bool zoomIn();
    bool zoomOut();
    bool canZoomOut() const;
    // Lays the content out for the chart's size: a content narrower than the chart is
    // stretched to fill it.
    void recountGeometry();
    // Reads the setting with this id, or all of them for an empty id; true when it did.
    bool readSettings(const QString& key);

    qint64 horizontalValue() const { return horizontalOffset; }
    int verticalValue() const;
    void setHorizontalValue(qint64 value);
    // Pixels per nanosecond (linear axis) or per unit of the logarithmic axis.
    double scale() const { return logMode ? logScale : linearScale; }
    qint64 axisEnd() const;
    qint64 contentWidth() const { return contentSize.first; }
    int contentHeight() const { return contentSize.second; }
    int headerOffset() const;

    ChartScene scene() const;
    // The rectangle of an item's rows in the viewport's painted coordinates.
    QRect itemRect(ViewItem* item) const;
    // The event of a node whose bar covers a position of the axis (the node's
    // displacement removed), found by binary search; -1 when no bar of the task covers it
    // (any task when taskId is negative).
    int eventAt(const ViewNode& node, double position, int taskId) const;
    // Paints the chart as the viewport shows it; the benchmark paints into images.
    void paintChart(QPainter& painter, const QRect& exposed);
    const ChartPaintStatistics& lastPaintStatistics() const { return statistics; }
    // Whether packet arrows that repaints came to are still to be looked up; the chart
    // looks them up when the event loop is idle and repaints.
    bool arrowsPending() const;

    const ChartLook& look() const { return chartLook; }
    ViewRoot* viewRoot() const { return root; }
    EventChartCanvas* canvas() const { return mouseCanvas; }

signals:
    void eventChartStateChanged(EventChart::EventChartState ecs);
    void eventChartScrolled(int firstEvent);
    void selectionWasChanged(int selFirst, int selLast);

public slots:
    void on_contentWasMoved(int value);
    void on_currentNodeWasChanged(Node* node);
    void on_eventChartScrolled(int value);
    void on_eventListScrolled(int firstEvent);
    // Keeps the current node's selection made elsewhere (the event list) and shows it.
    void on_selectionWasChangedOutside(int selFirst, int selLast);
    void on_settingsUpdatingNotify(const QString& key);
    // The mouse on the chart: a press picks the row's node and selects the event under
    // the pointer (Shift extends), a drag extends the selection or moves a node along
    // the axis, a double click on a node row puts the nodes back at their aligned
    // places, and hovering a task row shows its event's tooltip.
    void on_canvasMousePressEvent(QMouseEvent* event);
    void on_canvasMouseMoveEvent(QMouseEvent* event);
    void on_canvasMouseReleaseEvent(QMouseEvent* event);
    void on_canvasMouseDoubleClickEvent(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private slots:
    void takeHorizontalScroll(int value);
    void lookUpPendingArrows();

private:
    double& currentScale() { return logMode ? logScale : linearScale; }
    double largestScale() const;
    // The width the content gets beside the header column.
    qint64 availableWidth() const;
    qint64 horizontalRange() const;
    void updateScrollBars();
    // Scrolls without the chart reporting the scroll back to the event list.
    void scrollQuietly(qint64 value);
    ViewNode* currentViewNode() const;
    enum DragMode { NoDrag = 0, RowHeld = 1, NodeRowHeld = 2 };
    ViewItem* itemAt(const QPointF& position) const;
    // The node a row belongs to; null for the root row.
    static ViewNode* nodeOf(ViewItem* item);
    // The axis position under x with the node's displacement removed.
    double positionAt(const QPointF& position, const ViewNode& node) const;
    void selectOnPress(QMouseEvent* event, ViewNode& node);
    void hover(QMouseEvent* event);
    void setCursorShape(Qt::CursorShape shape);

    Tracer& tracer;
    ViewRoot* root;
    QHash<QString, NodeViewState>* nodeStates;
    QString projectText;
    EventChartCanvas* mouseCanvas;
    ChartLook chartLook;
    ChartIcons icons;
    ChartPaintStatistics statistics;
    std::unique_ptr<PacketArrowCache> arrowCache;
    QTimer arrowLookup;
    double linearScale = 1.0;
    double logScale = 2.0;
    bool logMode = false;
    bool showVerticalLines = true;
    bool suppressNextScroll = false;
    bool scrollSynchronized = true;
    bool settingScroll = false;
    qint64 horizontalOffset = 0;
    qint64 scrollUnit = 1; // content pixels per step of the horizontal scroll bar
    QPair<qint64, int> contentSize{0, 0};
    int pressX = 0;
    int pressY = 0;
    qint64 pressDisplacement = 0;
    // The node whose row the mouse holds; it may leave the view before the mouse lets go.
    QWeakPointer<ViewNode> grabbedNode;
    DragMode dragMode = NoDrag;
};
