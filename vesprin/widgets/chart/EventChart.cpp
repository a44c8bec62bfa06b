#include "widgets/chart/EventChart.h"

#include "model/Node.h"
#include "model/Tracer.h"
#include "widgets/chart/ChartPainter.h"
#include "widgets/chart/ChartScene.h"
#include "widgets/chart/EventChartCanvas.h"
#include "widgets/chart/PacketArrowCache.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <climits>
#include <cmath>

namespace {

// The horizontal scroll bar counts up to this; wider content scrolls in coarser steps.
constexpr qint64 scrollBarSteps = qint64(1) << 30;
// Content wider than this would lose whole pixels in double arithmetic.
constexpr double widestContent = 9007199254740992.0; // 2^53
constexpr int singleStepPixels = 20;
// Packet arrows looked up between repaints take turns of this many milliseconds with
// the rest of the event loop.
constexpr int arrowLookupTurn = 10;

} // namespace

EventChart::EventChart(Tracer& tracer, ViewRoot* root, QHash<QString, NodeViewState>* nodeStates,
                       const QString& projectText, QWidget* parent)
    : QAbstractScrollArea(parent)
    , tracer(tracer)
    , root(root)
    , nodeStates(nodeStates)
    , projectText(projectText)
    , mouseCanvas(new EventChartCanvas(viewport()))
    , arrowCache(std::make_unique<PacketArrowCache>())
{
    arrowLookup.setSingleShot(true);
    arrowLookup.setInterval(0);
    connect(&arrowLookup, &QTimer::timeout, this, &EventChart::lookUpPendingArrows);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    connect(&tracer, &Tracer::settingsUpdatingNotify, this, &EventChart::on_settingsUpdatingNotify);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &EventChart::takeHorizontalScroll);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &EventChart::on_contentWasMoved);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &EventChart::on_contentWasMoved);
    if (root)
        connect(root, &ViewRoot::currentNodeWasChanged, this, &EventChart::on_currentNodeWasChanged);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &EventChart::on_eventChartScrolled);
    connect(mouseCanvas, &EventChartCanvas::canvasMousePressEvent, this, &EventChart::on_canvasMousePressEvent);
    connect(mouseCanvas, &EventChartCanvas::canvasMouseMoveEvent, this, &EventChart::on_canvasMouseMoveEvent);
    connect(mouseCanvas, &EventChartCanvas::canvasMouseReleaseEvent, this, &EventChart::on_canvasMouseReleaseEvent);
    connect(mouseCanvas, &EventChartCanvas::canvasMouseDoubleClickEvent, this,
            &EventChart::on_canvasMouseDoubleClickEvent);
    readSettings(QString());
}

EventChart::~EventChart() = default;

void EventChart::setLinearMode(bool linear)
{
    if (logMode != linear)
        return;
    logMode = !linear;
    recountGeometry();
    emit eventChartStateChanged(AxisModeChanged);
}

void EventChart::setVerticalLines(bool shown)
{
    showVerticalLines = shown;
    viewport()->update();
}

int EventChart::headerOffset() const
{
    return tracer.externalHeader() ? headerWidth : 0;
}

qint64 EventChart::axisEnd() const
{
    if (!root)
        return 0;
    return logMode ? root->logEnd() : root->endTime();
}

// The scale stops growing at the largest scale, or where the content would get wider
// than double arithmetic counts exactly.
double EventChart::largestScale() const
{
    const double end = static_cast<double>(axisEnd());
    const double largest = logMode ? largestLogScale : largestLinearScale;
    return end > 0 ? std::min(largest, widestContent / end) : largest;
}

void EventChart::recountGeometry()
{
    const int header = headerOffset();
    const double end = static_cast<double>(axisEnd());
    const qint64 available = availableWidth();
    double& s = currentScale();
    EventChartState state = ContentWider;
    qint64 contentW = header + std::llround(s * end) + 3;
    if (end <= 0) {
        // A view whose nodes span no time: nothing to scale, nothing to scroll.
        contentW = width();
    } else if (std::llround(s * end) < available) {
        // The content beside the header is narrower than its space: it is stretched.
        s = static_cast<double>(available) / end;
        contentW = header + std::llround(s * end) + 3;
        state = ScaleChanged;
    }
    const int rows = root ? root->visibleDescendantCount() : 0;
    contentSize = qMakePair(contentW, (rows + 2) * ChartFrame::rowHeight + 1);
    updateScrollBars();
    emit eventChartStateChanged(state);
}

qint64 EventChart::horizontalRange() const
{
    return root ? std::max<qint64>(0, contentSize.first - width()) : 0;
}

void EventChart::updateScrollBars()
{
    const qint64 range = horizontalRange();
    scrollUnit = std::max<qint64>(1, (range + scrollBarSteps - 1) / scrollBarSteps);
    horizontalOffset = std::min(horizontalOffset, range);
    settingScroll = true;
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, static_cast<int>(range / scrollUnit));
    horizontal->setPageStep(static_cast<int>(std::max<qint64>(1, width() / scrollUnit)));
    horizontal->setSingleStep(static_cast<int>(std::max<qint64>(1, singleStepPixels / scrollUnit)));
    horizontal->setValue(static_cast<int>(horizontalOffset / scrollUnit));
    settingScroll = false;
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, root ? std::max(0, contentSize.second - height()) : 0);
    vertical->setPageStep(height());
    mouseCanvas->resize(viewport()->size());
    viewport()->update();
}

int EventChart::verticalValue() const
{
    return verticalScrollBar()->value();
}

void EventChart::setHorizontalValue(qint64 value)
{
    horizontalOffset = qBound<qint64>(0, value, horizontalRange());
    settingScroll = true;
    horizontalScrollBar()->setValue(static_cast<int>(horizontalOffset / scrollUnit));
    settingScroll = false;
    viewport()->update();
}

void EventChart::scrollQuietly(qint64 value)
{
    const qint64 bounded = qBound<qint64>(0, value, horizontalRange());
    if (bounded / scrollUnit != horizontalScrollBar()->value())
        suppressNextScroll = true;
    setHorizontalValue(bounded);
}

void EventChart::takeHorizontalScroll(int value)
{
    if (settingScroll)
        return;
    // The bar's end is the content's end, also when the bar moves in coarse steps.
    const bool atEnd = value == horizontalScrollBar()->maximum();
    horizontalOffset = atEnd ? horizontalRange() : std::min(static_cast<qint64>(value) * scrollUnit, horizontalRange());
}

bool EventChart::zoomIn()
{
    double& s = currentScale();
    const double largest = largestScale();
    if (s >= largest)
        return false;
    const double factor = std::min(logMode ? logZoomFactor : linearZoomFactor, largest / s);
    s *= factor;
    const qint64 offset = horizontalOffset;
    recountGeometry();
    setHorizontalValue(static_cast<qint64>(static_cast<double>(offset) * factor));
    emit eventChartStateChanged(ScaleChanged);
    return true;
}

// Zooming out goes on while the content is wider than the space the chart gives it, so
// it always ends at the scale that fits the chart.
bool EventChart::canZoomOut() const
{
    return std::llround(scale() * static_cast<double>(axisEnd())) > availableWidth();
}

qint64 EventChart::availableWidth() const
{
    return width() - headerOffset() - 3;
}

bool EventChart::zoomOut()
{
    if (!canZoomOut())
        return false;
    const double factor = logMode ? logZoomFactor : linearZoomFactor;
    const qint64 offset = horizontalOffset;
    currentScale() /= factor;
    setHorizontalValue(static_cast<qint64>(static_cast<double>(offset) / factor));
    recountGeometry();
    emit eventChartStateChanged(ScaleChanged);
    return true;
}

bool EventChart::readSettings(const QString& key)
{
    return chartLook.read(key);
}

ChartScene EventChart::scene() const
{
    ChartScene scene;
    scene.frame.logMode = logMode;
    scene.frame.scale = scale();
    scene.frame.horizontalOffset = horizontalOffset;
    scene.frame.verticalOffset = verticalValue();
    scene.frame.header = headerOffset();
    scene.frame.viewport = viewport()->size();
    scene.root = root;
    scene.tracer = &tracer;
    scene.look = &chartLook;
    scene.icons = &icons;
    scene.arrowCache = arrowCache.get();
    scene.nodeStates = nodeStates;
    scene.projectText = projectText;
    scene.verticalLines = showVerticalLines;
    scene.axisEnd = axisEnd();
    scene.canvas = QSize(static_cast<int>(std::min<qint64>(contentSize.first, INT_MAX)), contentSize.second);
    scene.chartWidth = width();
    return scene;
}

QRect EventChart::itemRect(ViewItem* item) const
{
    return scene().itemRect(item);
}

int EventChart::eventAt(const ViewNode& viewNode, double position, int taskId) const
{
    const Node& node = *viewNode.node;
    const int n = node.eventCount();
    const auto key = [&](int i) {
        return logMode ? static_cast<double>(node.events.at(i).logPos) : static_cast<double>(node.relTs(i));
    };
    const double p = logMode ? position : std::floor(position);
    int i = viewNode.eventIndexAt(static_cast<qint64>(std::floor(position)), logMode);
    if (i < 0)
        return -1;
    // The search may stop before events at the same time, and it cuts logarithmic
    // positions to whole units.
    while (i + 1 < n && key(i + 1) <= p)
        ++i;
    // Markers and bars without length cover nothing: the bar before them may.
    while (i >= 0 && node.events.at(i).durationSpan == 0)
        --i;
    if (i < 0)
        return -1;
    const quint64 duration = node.duration(i);
    const double end = key(i) + (logMode ? static_cast<double>(lnOfDuration(duration)) : static_cast<double>(duration));
    if (p < key(i) || p >= end || (taskId >= 0 && node.events.at(i).taskId != taskId))
        return -1;
    return i;
}

void EventChart::paintChart(QPainter& painter, const QRect& exposed)
{
    statistics = ChartPaintStatistics();
    if (root)
        arrowCache->beginRepaint(*root);
    const ChartScene painted = scene();
    ChartPainter(painted, painter, statistics).paint(exposed);
    if (arrowCache->hasPending())
        arrowLookup.start();
}

bool EventChart::arrowsPending() const
{
    return arrowCache->hasPending();
}

void EventChart::lookUpPendingArrows()
{
    if (root && arrowCache->lookUpPending(*root, arrowLookupTurn))
        viewport()->update();
    if (arrowCache->hasPending())
        arrowLookup.start();
}

void EventChart::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    paintChart(painter, event->rect());
}

void EventChart::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    recountGeometry();
}

void EventChart::scrollContentsBy(int, int)
{
    viewport()->update();
}

void EventChart::on_contentWasMoved(int)
{
    viewport()->update();
}

void EventChart::on_currentNodeWasChanged(Node*)
{
    viewport()->update();
}

void EventChart::on_settingsUpdatingNotify(const QString& key)
{
    if (readSettings(key))
        recountGeometry();
}

ViewNode* EventChart::currentViewNode() const
{
    Node* current = root ? root->currentNode() : nullptr;
    return current ? static_cast<ViewNode*>(root->childById(current->id)) : nullptr;
}

// The chart scrolled by itself: the event list follows to the first event in view.
void EventChart::on_eventChartScrolled(int)
{
    if (suppressNextScroll) {
        suppressNextScroll = false;
        return;
    }
    const ViewNode* current = scrollSynchronized ? currentViewNode() : nullptr;
    if (!current)
        return;
    const double position = static_cast<double>(horizontalOffset) / scale() - static_cast<double>(current->displacement);
    emit eventChartScrolled(current->eventIndexAt(static_cast<qint64>(position), logMode));
}

// The event list scrolled: the chart follows when the list's first event lies left of
// what the chart painted last, or the painted events reach beyond the viewport.
void EventChart::on_eventListScrolled(int firstEvent)
{
    if (!scrollSynchronized) {
        viewport()->update();
        return;
    }
    Node* current = root ? root->currentNode() : nullptr;
    if (!current)
        return;
    NodeViewState& state = (*nodeStates)[current->fileName];
    const ViewNode* viewNode = currentViewNode();
    if (!viewNode)
        return;
    const ChartFrame frame = scene().frame;
    const qint64 nodeStart = frame.contentX(static_cast<double>(viewNode->displacement));
    if (state.chartFirst == firstEvent && horizontalOffset == nodeStart)
        return;
    const int n = current->eventCount();
    // The chart follows the list unless it shows the node up to its last event and the
    // list's first event with it. (Where the last painted event lies says nothing: the
    // paint stops at the event under the right edge, whatever follows it.)
    const bool moreToTheRight = state.chartLast < n - 1;
    if (firstEvent >= 0 && firstEvent < n && (moreToTheRight || firstEvent < state.chartFirst))
        scrollQuietly(frame.contentX(frame.axisPosition(*viewNode, firstEvent)));
    viewport()->update();
}

void EventChart::on_selectionWasChangedOutside(int selFirst, int selLast)
{
    Node* current = root ? root->currentNode() : nullptr;
    if (!current)
        return;
    NodeViewState& state = (*nodeStates)[current->fileName];
    if ((selFirst == state.selectionFirst && selLast == state.selectionLast)
        || (selFirst == state.selectionLast && selLast == state.selectionFirst))
        return;
    state.selectionFirst = selFirst;
    state.selectionLast = selLast;
    viewport()->update();
}
