#pragma once

#include <QPoint>
#include <QSize>

#include <vector>

class QGraphicsScene;
class QGraphicsView;

// What the diagram benchmarks measure, in processor time of this thread: what a
// repaint costs, whatever else the machine runs at the same time.
namespace DiagramTiming {

double threadMilliseconds();

class Stopwatch
{
public:
    Stopwatch() : m_start(threadMilliseconds()) {}
    double elapsed() const { return threadMilliseconds() - m_start; }

private:
    double m_start;
};

double median(std::vector<double> samples);

// Milliseconds of a synchronous repaint of the whole viewport, median of several;
// the first, which draws the view's cached background anew, in cold.
double fullRepaint(QGraphicsView &view, double *cold);
// Milliseconds of rendering the whole scene, fitted, into an image of the size
// without a view's cached background, median of several.
double sceneRender(QGraphicsScene *scene, const QSize &size);
// Milliseconds per step of dragging what is under the start point in the view:
// the move and the repaint it causes; the worst step in worst.
double dragStep(QGraphicsView &view, const QPoint &start, double *worst);

} // namespace DiagramTiming
