#pragma once

#include "widgets/chart/PacketArrows.h"
#include "widgets/view/EventSummary.h"

#include <QBrush>
#include <QLine>
#include <QPixmap>
#include <QRect>
#include <QVector>

#include <vector>

class QPainter;
class ViewItem;
class ViewNode;
struct ChartScene;
struct TraceEvent;

// What one paint of the chart cost.
struct ChartPaintStatistics {
    qint64 eventsVisited = 0;  // events read one by one
    qint64 summaryEntries = 0; // runs and marks of the summaries read
    qint64 arrowsDrawn = 0;    // packet arrows stroked
};

// Draws the events of the nodes of a chart: the bars of the task rows, the task-switch
// lines, the sync and user markers with their packet arrows, and the arrows of the
// kernel's hub requests. A node with few events in view is drawn event by event; one
// with more events than pixels is drawn from its summary, with a few shapes per pixel
// column. Shapes are gathered and stroked kind by kind when the paint ends.
class EventPainter
{
public:
    EventPainter(const ChartScene& scene, QPainter& painter, ChartPaintStatistics& statistics);

    // The node's events that fall into the painted x range, first to last.
    void addNode(ViewNode& node, int left, int right, int top, int bottom);
    // Strokes everything gathered.
    void finish();
    // The packet arrows gathered.
    const PacketArrows& packetArrows() const { return arrows; }

private:
    enum BarKind { SwitchBar, PlainBar, EndOfRunBar, BarKinds };
    // How much of a marker is drawn: all of every event's; all of a summary's mark, whose
    // icon keeps a distance to the last; only the squares and markers of dense marks.
    enum Detail { EveryEvent, FullDetail, SquaresOnly };
    enum HubPen { TransmitPen, ReceivePen, IoctlPen, SolidTransmitPen, SolidReceivePen, HubPens };
    struct Lane {
        const ViewItem* row = nullptr;
        int top = 0;
        int bottom = 0;
        bool visible = false;
        bool kernel = false;
    };
    struct Markers {
        QVector<QLine> lines;
        QVector<QRect> squares;
        QVector<QPair<QPoint, QPixmap>> icons;
        int lastX = 0;
        bool any = false;
        int lastIconX = 0;
    };
    struct NodeRows {
        ViewNode* node = nullptr;
        std::vector<Lane> lanes;
        int groupTop = 0;
        int groupBottom = 0;
    };

    NodeRows rowsOf(ViewNode& node, int top, int bottom) const;
    static int reachOf(const ChartScene& scene);
    // The events first to last; those after `first` and before `from` draw nothing in
    // view (their bars have no length and their shapes lie left of it).
    void paintEventByEvent(const NodeRows& rows, int first, int from, int last);
    void passEvents(const NodeRows& rows, int from, int to, std::vector<bool>& firstOfRun) const;
    // The node from its summary; `last` is its last event in view.
    void paintSummary(const NodeRows& rows, const EventSummary& summary, int level, double left, double right,
                      int last);
    void addRuns(const Lane& lane, const std::vector<EventSummary::Run>& runs, const GapTree& gaps, double left,
                 double right, double shift);
    void addBar(BarKind kind, const Lane& lane, int left, int right);
    void addMarker(Markers& markers, const NodeRows& rows, int x, const QPixmap& icon, int iconShift, Detail detail);
    void addSyncEvent(const NodeRows& rows, int index, int x, Detail detail);
    // The packet arrows of the node's events first to last, and (on the linear axis) of
    // its events before and after them that reach into the positions left to right.
    void addPacketArrows(const ViewNode& node, int first, int last);
    void addPacketArrowsReaching(const ViewNode& node, int first, int last, double left, double right);
    void addSwitchLine(const NodeRows& rows, int index, const Lane& lane, int x);
    void addHubArrow(const NodeRows& rows, const Lane& lane, int index, int barLeft, Detail detail);
    int laneOfTask(const NodeRows& rows, int taskId) const;
    int previousTaskId(const ViewNode& node, int index) const;
    bool runEndsAfter(const ViewNode& node, int index) const;

    const ChartScene& scene;
    QPainter& painter;
    ChartPaintStatistics& statistics;
    PacketArrows arrows;
    const int shapesReach;
    QVector<QRect> bars[BarKinds];
    QVector<QLine> switchLines;
    QVector<QLine> hubLines[HubPens];
    QVector<QRect> hubMarks[3];
    Markers sync;
    Markers user;
};
