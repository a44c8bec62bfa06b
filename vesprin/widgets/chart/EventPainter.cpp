#include "widgets/chart/EventPainter.h"

#include "model/Hub.h"
#include "model/Node.h"
#include "model/Task.h"
#include "model/Tracer.h"
#include "widgets/chart/ChartIcons.h"
#include "widgets/chart/ChartLook.h"
#include "widgets/chart/ChartScene.h"
#include "widgets/chart/PacketArrowCache.h"
#include "widgets/chart/UprightLines.h"
#include "widgets/view/EventSummary.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Up to this many events per pixel column in view, a node is drawn event by event.
constexpr int eventsPerColumn = 4;
// Up to this many, when its summary has no level as fine as a pixel.
constexpr int eventsPerColumnWithoutLevel = 64;
// Marker icons drawn from a summary keep this distance, so that they stay readable.
constexpr int iconSpacing = 16;
// Marks drawn from a summary get their lines and arrows when there is one in this many
// pixel columns at most.
constexpr int sparseColumnsPerMark = 8;
constexpr int squareSize = 5;
// A hub request's mark reaches this far right of its event.
constexpr int hubMarkReach = 6;

QBrush barBrush(int kind, bool gradient)
{
    static const QRgb flat[] = {0x80FF80, 0xFF8080, 0xFF8080};
    static const QRgb stops[][3] = {{0x8080FF, 0x8080FF, 0x4040C0},
                                    {0x80FF80, 0x80FF80, 0x40C040},
                                    {0xFF8080, 0xFF8080, 0xC04040}};
    if (!gradient)
        return QBrush(QColor(flat[kind]));
    // In object coordinates, so one brush fits every bar: all bars are equally high.
    QLinearGradient fill(0, 0, 0, 1);
    fill.setCoordinateMode(QGradient::ObjectMode);
    fill.setColorAt(0, QColor(stops[kind][0]));
    fill.setColorAt(0.25, Qt::white);
    fill.setColorAt(0.5, QColor(stops[kind][1]));
    fill.setColorAt(1, QColor(stops[kind][2]));
    return QBrush(fill);
}

bool overlaps(int top, int bottom, int low, int high)
{
    return top <= high && bottom >= low;
}

} // namespace

EventPainter::EventPainter(const ChartScene& scene, QPainter& painter, ChartPaintStatistics& statistics)
    : scene(scene)
    , painter(painter)
    , statistics(statistics)
    , arrows(scene)
    , shapesReach(reachOf(scene))
{
}

// How far right of its event a shape reaches: the hub marks and the widest icon.
int EventPainter::reachOf(const ChartScene& scene)
{
    int reach = std::max(hubMarkReach, scene.icons->userMarker.width());
    for (const SystemEventInfo& info : scene.tracer->systemEvents())
        reach = std::max(reach, info.icon.width());
    return reach + 1;
}

EventPainter::NodeRows EventPainter::rowsOf(ViewNode& node, int top, int bottom) const
{
    NodeRows rows;
    rows.node = &node;
    const QRect group = scene.itemRect(node.tasks.data());
    rows.groupTop = scene.frame.top(*node.tasks);
    rows.groupBottom = rows.groupTop + (1 + node.tasks->visibleDescendantCount()) * scene.frame.rowHeight - 1;
    if (group.isEmpty())
        return rows;
    for (int row = 0; row < node.tasks->childCount(); ++row) {
        const auto* taskRow = static_cast<const ViewTask*>(node.tasks->child(row));
        Lane lane;
        lane.row = taskRow;
        lane.top = scene.frame.top(*taskRow);
        lane.bottom = lane.top + scene.frame.rowHeight;
        lane.visible = overlaps(lane.top, lane.bottom, top, bottom);
        lane.kernel = taskRow->task->role == Task::KERNEL;
        rows.lanes.push_back(lane);
    }
    return rows;
}

void EventPainter::addNode(ViewNode& viewNode, int left, int right, int top, int bottom)
{
    const Node& node = *viewNode.node;
    const int n = node.eventCount();
    NodeViewState& state = scene.stateOf(node);
    const NodeRows rows = rowsOf(viewNode, top, bottom);
    if (n == 0 || rows.lanes.empty() || !overlaps(rows.groupTop, rows.groupBottom + squareSize + 2, top, bottom))
        return;
    const ChartFrame& frame = scene.frame;
    const double shift = static_cast<double>(viewNode.displacement);
    const double leftPosition = frame.axisPositionAt(left) - shift;
    const double rightPosition = frame.axisPositionAt(static_cast<qint64>(right) + 1) - shift;
    const bool logMode = frame.logMode;

    int atLeftEdge = viewNode.eventIndexAt(static_cast<qint64>(std::floor(leftPosition)), logMode);
    if (atLeftEdge < 0)
        atLeftEdge = leftPosition < frame.axisPosition(viewNode, 0) - shift ? 0 : n;
    // The bar that covers the left edge belongs to the last event with a duration; the
    // packet arrows are those of the events from the left edge on.
    int first = atLeftEdge;
    while (first > 0 && first < n && node.events.at(first).durationSpan == 0)
        --first;
    int last = viewNode.eventIndexAt(static_cast<qint64>(std::ceil(rightPosition)), logMode);
    if (last < 0)
        last = rightPosition < frame.axisPosition(viewNode, 0) - shift ? -1 : n - 1;
    state.chartFirst = first;
    state.chartLast = last;
    if (first > last)
        return;

    // The events between the bar over the left edge and the events that reach into view
    // draw nothing there.
    const double reachPosition = frame.axisPositionAt(static_cast<qint64>(left) - shapesReach) - shift;
    const int from = std::max(first, viewNode.eventIndexAt(static_cast<qint64>(std::floor(reachPosition)), logMode));

    const qint64 inView = static_cast<qint64>(last) - first + 1;
    const qint64 columns = static_cast<qint64>(right) - left + 1;
    if (inView <= eventsPerColumn * columns) {
        paintEventByEvent(rows, first, from, last);
        addPacketArrows(viewNode, atLeftEdge, last);
        addPacketArrowsReaching(viewNode, atLeftEdge, last, leftPosition, rightPosition);
        return;
    }
    const EventSummary& summary = viewNode.summary(logMode);
    const int level = summary.levelFor(1.0 / frame.scale);
    if (level < 0 && inView <= eventsPerColumnWithoutLevel * columns) {
        paintEventByEvent(rows, first, from, last);
        addPacketArrows(viewNode, atLeftEdge, last);
        addPacketArrowsReaching(viewNode, atLeftEdge, last, leftPosition, rightPosition);
    } else {
        paintSummary(rows, summary, std::max(level, 0), leftPosition, rightPosition, last);
    }
}

void EventPainter::paintEventByEvent(const NodeRows& rows, int first, int from, int last)
{
    const ViewNode& viewNode = *rows.node;
    const Node& node = *viewNode.node;
    const ChartFrame& frame = scene.frame;
    std::vector<bool> firstOfRun(rows.lanes.size(), true);
    std::vector<int> coveredTo(rows.lanes.size(), INT_MIN);
    for (int i = first; i <= last; ++i) {
        if (i == first + 1 && i < from) {
            passEvents(rows, i, from, firstOfRun);
            i = from;
        }
        ++statistics.eventsVisited;
        const StoredEvent& event = node.events.at(i);
        const int x = frame.clampX(frame.paintedX(frame.axisPosition(viewNode, i)));
        if (isIndexedPacketEvent(event.type)) {
            addSyncEvent(rows, i, x, EveryEvent);
            continue;
        }
        if (event.type == USER_MARKER) {
            addMarker(user, rows, x, scene.icons->userMarker, -1, EveryEvent);
            continue;
        }
        const int laneIndex = laneOfTask(rows, event.taskId);
        if (laneIndex < 0)
            continue;
        const Lane& lane = rows.lanes[static_cast<size_t>(laneIndex)];
        BarKind kind = PlainBar;
        if (event.type == L1_TASK_SWITCH) {
            kind = SwitchBar;
            firstOfRun[static_cast<size_t>(laneIndex)] = true;
        } else if (firstOfRun[static_cast<size_t>(laneIndex)]) {
            firstOfRun[static_cast<size_t>(laneIndex)] = false;
        } else if (runEndsAfter(viewNode, i)) {
            kind = EndOfRunBar;
        }
        if (!lane.visible)
            continue;
        const int right = frame.clampX(frame.paintedX(frame.barEnd(viewNode, i)) - 1);
        // Bars that fall into pixels already drawn add nothing.
        if (right > coveredTo[static_cast<size_t>(laneIndex)] && event.durationSpan != 0) {
            addBar(kind, lane, x, right);
            coveredTo[static_cast<size_t>(laneIndex)] = right;
        }
        if (event.type == L1_TASK_SWITCH && i > 0 && scene.verticalLines)
            addSwitchLine(rows, i, lane, x);
        if (event.type == L1_KERNEL_SERVICING_REQUEST && lane.kernel)
            addHubArrow(rows, lane, i, x, EveryEvent);
    }
}

// Events that draw nothing in view carry their lanes' runs on: after a switch a task's
// next event starts its run.
void EventPainter::passEvents(const NodeRows& rows, int from, int to, std::vector<bool>& firstOfRun) const
{
    const Node& node = *rows.node->node;
    for (int i = from; i < to; ++i) {
        const StoredEvent& event = node.events.at(i);
        if (isIndexedPacketEvent(event.type) || event.type == USER_MARKER)
            continue;
        const int laneIndex = laneOfTask(rows, event.taskId);
        if (laneIndex >= 0)
            firstOfRun[static_cast<size_t>(laneIndex)] = event.type == L1_TASK_SWITCH;
    }
}

void EventPainter::paintSummary(const NodeRows& rows, const EventSummary& summary, int levelIndex, double left,
                                double right, int last)
{
    const ViewNode& viewNode = *rows.node;
    const ChartFrame& frame = scene.frame;
    const EventSummary::Level& level = summary.level(levelIndex);
    const double width = summary.bucketWidth(levelIndex);
    const double shift = static_cast<double>(viewNode.displacement);
    const auto bucket = [width](double position) {
        return static_cast<quint32>(qBound(0.0, std::floor(position / width), 4294967295.0));
    };
    const quint32 firstBucket = bucket(left);
    const quint32 endBucket = bucket(right) + 1;
    const auto xOf = [&](quint32 b) { return frame.clampX(frame.paintedX(b * width + shift)); };

    for (size_t laneIndex = 0; laneIndex < summary.laneTaskIds().size(); ++laneIndex) {
        const int row = laneOfTask(rows, summary.laneTaskIds()[laneIndex]);
        if (row >= 0 && rows.lanes[static_cast<size_t>(row)].visible)
            addRuns(rows.lanes[static_cast<size_t>(row)], summary.runs(static_cast<int>(laneIndex)),
                    summary.gaps(static_cast<int>(laneIndex)), left, right, shift);
    }

    // Marks as dense as the pixels leave only their squares and the hub markers: lines
    // and arrows through every column would hide the bars.
    const qint64 columns = static_cast<qint64>(xOf(endBucket)) - xOf(firstBucket) + 1;
    const auto marksInView = [&](const std::vector<EventSummary::Mark>& marks, auto add) {
        const auto byBucket = [](const EventSummary::Mark& m, quint32 b) { return m.bucket < b; };
        auto mark = std::lower_bound(marks.begin(), marks.end(), firstBucket, byBucket);
        const auto end = std::lower_bound(mark, marks.end(), endBucket, byBucket);
        const Detail detail = (end - mark) * sparseColumnsPerMark <= columns ? FullDetail : SquaresOnly;
        for (; mark != end; ++mark) {
            ++statistics.summaryEntries;
            add(mark->event, frame.clampX(frame.paintedX(frame.axisPosition(viewNode, mark->event))), detail);
        }
    };
    std::vector<int> arrowMarks;
    marksInView(level.syncMarks, [&](int event, int x, Detail detail) {
        addSyncEvent(rows, event, x, detail);
        if (detail != SquaresOnly)
            arrowMarks.push_back(event);
    });
    // A mark stands for the packet events of its bucket: the arrows of all events up to
    // the next mark are shown.
    for (size_t mark = 0; mark < arrowMarks.size(); ++mark)
        addPacketArrows(viewNode, arrowMarks[mark], mark + 1 < arrowMarks.size() ? arrowMarks[mark + 1] - 1 : last);
    if (!arrowMarks.empty())
        addPacketArrowsReaching(viewNode, arrowMarks.front(), last, left, right);
    marksInView(level.userMarks,
                [&](int, int x, Detail detail) { addMarker(user, rows, x, scene.icons->userMarker, -1, detail); });
    marksInView(level.hubRequests, [&](int event, int x, Detail detail) {
        const int laneIndex = laneOfTask(rows, viewNode.node->events.at(event).taskId);
        if (laneIndex >= 0)
            addHubArrow(rows, rows.lanes[static_cast<size_t>(laneIndex)], event, x, detail);
    });
}

// The runs in view as the bars of their events cover the pixels: a bar's outline covers
// one pixel past its right edge, so a run that starts at most one pixel after that joins
// the bar and leaves the covered pixels as they are. Every run after a gap narrower than
// a pixel joins; the gaps' tree finds the first wider one, where the pixels decide. So a
// lane costs a few searches per bar however many runs it holds.
void EventPainter::addRuns(const Lane& lane, const std::vector<EventSummary::Run>& runs, const GapTree& gaps,
                           double left, double right, double shift)
{
    const ChartFrame& frame = scene.frame;
    const auto xOf = [&](double position) { return frame.paintedX(position + shift); };
    // Below a pixel also in single precision.
    const float narrowest = static_cast<float>(0.999 / frame.scale);
    const qint64 lastX = xOf(right) + 1;
    size_t run = static_cast<size_t>(
        std::lower_bound(runs.begin(), runs.end(), left,
                         [](const EventSummary::Run& r, double position) { return r.end < position; })
        - runs.begin());
    while (run < runs.size() && runs[run].start <= right) {
        ++statistics.summaryEntries;
        const qint64 barLeft = xOf(runs[run].start);
        qint64 barRight = xOf(runs[run].end) - 1;
        while (barRight <= lastX) {
            const size_t wide = gaps.firstAtLeast(run + 1, narrowest);
            run = wide - 1;
            barRight = std::max(barRight, xOf(runs[run].end) - 1);
            if (wide == runs.size() || xOf(runs[wide].start) > barRight + 2)
                break;
            ++statistics.summaryEntries;
            run = wide;
            barRight = std::max(barRight, xOf(runs[run].end) - 1);
        }
        addBar(PlainBar, lane, frame.clampX(barLeft), frame.clampX(barRight));
        ++run;
    }
}

int EventPainter::laneOfTask(const NodeRows& rows, int taskId) const
{
    const ViewItem* row = rows.node->tasks->childById(taskId);
    return row ? row->rowInParent : -1;
}

void EventPainter::addBar(BarKind kind, const Lane& lane, int left, int right)
{
    bars[kind].append(QRect(QPoint(left, lane.top + 1), QPoint(right, lane.bottom - 2)));
}

void EventPainter::addMarker(Markers& markers, const NodeRows& rows, int x, const QPixmap& icon, int iconShift,
                             Detail detail)
{
    if (markers.any && markers.lastX == x)
        return;
    const int R = scene.frame.rowHeight;
    if (detail != SquaresOnly)
        markers.lines.append(QLine(x, rows.groupTop + R, x, rows.groupBottom + 1));
    markers.squares.append(QRect(x - squareSize / 2, rows.groupTop + R - squareSize, squareSize, squareSize));
    markers.squares.append(QRect(x - squareSize / 2, rows.groupBottom + 2, squareSize, squareSize));
    const bool spaced = detail != EveryEvent;
    if (!icon.isNull() && (!spaced || !markers.any || std::abs(x - markers.lastIconX) >= iconSpacing)) {
        markers.icons.append(qMakePair(QPoint(x + iconShift, rows.groupTop), icon));
        markers.lastIconX = x;
    }
    markers.lastX = x;
    markers.any = true;
}

void EventPainter::addSyncEvent(const NodeRows& rows, int index, int x, Detail detail)
{
    if (sync.any && sync.lastX == x)
        return;
    static const QPixmap noIcon;
    const QPixmap* icon = &noIcon;
    if (scene.look->showSyncMarkerIcons) {
        const auto& systemEvents = scene.tracer->systemEvents();
        const auto known = systemEvents.constFind(rows.node->node->events.at(index).type);
        if (known != systemEvents.constEnd())
            icon = &known->icon;
    }
    addMarker(sync, rows, x, *icon, -8, detail);
}

void EventPainter::addPacketArrows(const ViewNode& node, int first, int last)
{
    scene.arrowCache->visitArrows(*scene.root, node, first, last, [&](int eventIndex, const PacketArrow& arrow, qint64 targetTime) {
        arrows.addArrow(node, eventIndex, arrow, targetTime);
        return true;
    });
}

void EventPainter::addPacketArrowsReaching(const ViewNode& node, int first, int last, double left, double right)
{
    if (scene.frame.logMode)
        return;
    scene.arrowCache->visitArrowsReaching(*scene.root, node, first, last, left, right,
                                          [&](int eventIndex, const PacketArrow& arrow, qint64 targetTime) {
                                              arrows.addArrow(node, eventIndex, arrow, targetTime);
                                              return true;
                                          });
}

// A switch joins the bar of the task switched to with the row of the task before it.
void EventPainter::addSwitchLine(const NodeRows& rows, int index, const Lane& lane, int x)
{
    if (!switchLines.isEmpty() && switchLines.last().x1() == x)
        return;
    const ViewItem* before = rows.node->tasks->childById(previousTaskId(*rows.node, index));
    if (!before)
        return;
    switchLines.append(QLine(x, lane.top + 1, x, scene.frame.top(*before) + 1));
}

// The task in effect before an event: a user marker carries its user value instead.
int EventPainter::previousTaskId(const ViewNode& node, int index) const
{
    for (int i = index - 1; i >= 0; --i) {
        const StoredEvent& event = node.node->events.at(i);
        if (event.type != USER_MARKER)
            return event.taskId;
    }
    return -1;
}

bool EventPainter::runEndsAfter(const ViewNode& node, int index) const
{
    const int taskId = node.node->events.at(index).taskId;
    for (int i = index + 1; i < node.node->eventCount(); ++i) {
        const StoredEvent& event = node.node->events.at(i);
        if (event.type != USER_MARKER)
            return event.taskId != taskId;
    }
    return false;
}

// A kernel request for a hub service points from its bar to the hub's row, which may
// lie in another node of the view, and marks the hub's row.
void EventPainter::addHubArrow(const NodeRows& rows, const Lane& lane, int index, int barLeft, Detail detail)
{
    const Node& node = *rows.node->node;
    const TraceEvent event = node.record(index);
    const int kind = node.services.value(event.argument1).kind - HUB_PUT;
    if (kind < 0 || kind > 2)
        return;
    const auto* hubNode = static_cast<const ViewNode*>(scene.root->childById(event.nodeId));
    const ViewItem* hubRow = hubNode ? hubNode->hubs->childById(event.argument2) : nullptr;
    if (!hubRow)
        return;
    const ChartFrame& frame = scene.frame;
    const int R = frame.rowHeight;
    const int yh = frame.top(*hubRow);
    const double barLength = frame.barEnd(*rows.node, index) - frame.axisPosition(*rows.node, index);
    const int x0 = frame.clampX(barLeft + static_cast<qint64>(0.5 * barLength * frame.scale));
    const int barTop = lane.top + 1;
    const int barBottom = lane.bottom - 2;
    const bool transmit = kind == 0;
    const bool receive = kind == 1;
    const HubPen shaft = transmit ? TransmitPen : receive ? ReceivePen : IoctlPen;
    const HubPen hubHead = transmit ? SolidTransmitPen : IoctlPen;
    const HubPen barHead = receive ? SolidReceivePen : IoctlPen;
    const auto strokes = [this](HubPen pen, int x, int y, int dy) {
        hubLines[pen].append(QLine(x, y, x - 4, y + dy));
        hubLines[pen].append(QLine(x, y, x + 4, y + dy));
    };
    if (scene.verticalLines && detail != SquaresOnly) {
        if (scene.root->isInOrder(rows.node, hubNode)) {
            hubLines[shaft].append(QLine(x0, barBottom + 3, x0, yh + 4));
            if (!receive)
                strokes(hubHead, x0, yh + 4, -4);
            if (!transmit)
                strokes(barHead, x0, barBottom + 3, 4);
        } else {
            hubLines[shaft].append(QLine(x0, transmit ? barTop - 1 : barTop, x0, yh + R - 4));
            if (!receive)
                strokes(hubHead, x0, yh + R - 4, 4);
            if (!transmit)
                strokes(barHead, x0, barTop, -4);
        }
    }
    hubMarks[kind].append(QRect(QPoint(x0 - 7, yh + R - 13), QPoint(x0 + hubMarkReach, yh + R - 6)));
}

void EventPainter::finish()
{
    const ChartLook& look = *scene.look;
    painter.save();
    painter.setPen(Qt::black);
    for (int kind = 0; kind < BarKinds; ++kind) {
        if (bars[kind].isEmpty())
            continue;
        painter.setBrush(barBrush(kind, look.eventBarFilling));
        painter.drawRects(bars[kind]);
    }
    drawUprightLines(painter, switchLines, Qt::black);

    const QColor hubColors[] = {look.transmitArrowColor, look.receiveArrowColor, look.ioctlArrowColor};
    const QPen hubPens[HubPens] = {
        QPen(look.transmitArrowColor, look.packetArrowWidth, look.transmitArrowStyle),
        QPen(look.receiveArrowColor, look.packetArrowWidth, look.receiveArrowStyle),
        QPen(look.ioctlArrowColor, look.packetArrowWidth, look.receiveArrowStyle),
        QPen(look.transmitArrowColor, look.packetArrowWidth, Qt::SolidLine),
        QPen(look.receiveArrowColor, look.packetArrowWidth, Qt::SolidLine)};
    for (int pen = 0; pen < HubPens; ++pen) {
        painter.setPen(hubPens[pen]);
        painter.drawLines(hubLines[pen]);
    }
    painter.setPen(Qt::NoPen);
    for (int kind = 0; kind < 3; ++kind) {
        painter.setBrush(hubColors[kind]);
        painter.drawRects(hubMarks[kind]);
    }

    // The squares lie over the lower edge of the icons.
    const auto strokeMarkers = [this](const Markers& markers, const QColor& color) {
        drawUprightLines(painter, markers.lines, color);
        for (const auto& icon : markers.icons)
            painter.drawPixmap(icon.first, icon.second);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRects(markers.squares);
    };
    strokeMarkers(sync, look.syncMarkerColor);
    strokeMarkers(user, look.userMarkerColor);
    arrows.stroke(painter, look.syncMarkerColor);
    statistics.arrowsDrawn = arrows.arrowCount();
    painter.restore();
}
