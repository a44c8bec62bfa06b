#pragma once

#include "ThreadClock.h"

#include <QPoint>
#include <QSize>

#include <functional>
#include <vector>

class QGraphicsScene;
class QGraphicsView;

// What the diagram benchmarks measure, in processor time of this thread: what a
// repaint costs, whatever else the machine runs at the same time.
namespace DiagramTiming {

class Stopwatch
{
public:
    Stopwatch() : m_start(threadMilliseconds()) {}
    double elapsed() const { return threadMilliseconds() - m_start; }

private:
    double m_start;
};

double median(std::vector<double> samples);

// Milliseconds over several samples: the median and the worst.
struct Spread
{
    double median = 0;
    double worst = 0;
};
Spread spread(const std::vector<double> &samples);

// Synchronous repaints of the whole viewport, each drawing the view's cached
// background anew (a diagram zoomed out keeps the links' picture itself; the
// zoom step measures drawing it anew); the first at the scale is not counted.
Spread fullRepaint(QGraphicsView &view);
// Synchronous repaints of the whole viewport, each after change(step) altered the
// scene (such as moving one item) and the view caught up with it: the cached
// background is drawn anew where the change touched it.
Spread repaintAfterChange(QGraphicsView &view, const std::function<void(int step)> &change);
// Milliseconds of rendering the whole scene, fitted, into an image of the size
// without a view's cached background, median of several.
double sceneRender(QGraphicsScene *scene, const QSize &size);
// A step of zooming to the scale right after a repaint at the old one: the
// repaint at the new scale, then the repaints that the view asks for by itself
// (such as labels rendered a few at a time) until it is still.
struct ZoomStep
{
    double first = 0;
    int following = 0;
    double worstFollowing = 0;
    double lastFollowing = 0;
};
ZoomStep zoomStep(QGraphicsView &view, qreal scale);
// Milliseconds per step of dragging what is under the start point in the view:
// the move and the repaint it causes.
Spread dragStep(QGraphicsView &view, const QPoint &start);

} // namespace DiagramTiming
