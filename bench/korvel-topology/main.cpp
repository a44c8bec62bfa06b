// Builds the topology diagram of a generated project of many linked nodes and
// measures in processor time, in an offscreen view of 1600 x 900 whose backing
// store is an image:
// building the scene, a full repaint fitted to the whole diagram, a full repaint
// at the page's farthest zoom, and the repaints while one node is dragged.
//   build/bin/korvel-topology-bench [nodes [links-per-node]]
#include "ProjectFiles.h"
#include "SyntheticSystem.h"
#include "TopologyBuilder.h"
#include "diagram/DiagramView.h"
#include "project/PXNode.h"
#include "project/PXProject.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "project/scenes/TopologyNode.h"
#include "project/scenes/TopologyScene.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// The processor time of this thread: what a repaint costs, whatever else the
// machine runs at the same time.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

class Stopwatch
{
public:
    Stopwatch() : m_start(threadMilliseconds()) {}
    double elapsed() const { return threadMilliseconds() - m_start; }

private:
    double m_start;
};

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.at(samples.size() / 2);
}

// Milliseconds of a synchronous repaint of the whole viewport, median of several;
// the first, which draws the view's cached background anew, in cold.
double fullRepaint(DiagramView &view, double *cold)
{
    view.resetCachedContent();
    Stopwatch first;
    view.viewport()->repaint();
    *cold = first.elapsed();
    std::vector<double> samples;
    for (int i = 0; i < 9; ++i) {
        Stopwatch timer;
        view.viewport()->repaint();
        samples.push_back(timer.elapsed());
    }
    return median(samples);
}

// Milliseconds of rendering the whole scene, fitted, into an image of the view's
// size without the view's cached background, median of several.
double sceneRender(QGraphicsScene *scene, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> samples;
    for (int i = 0; i < 9; ++i) {
        Stopwatch timer;
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        scene->render(&painter, QRectF(), scene->itemsBoundingRect());
        painter.end();
        samples.push_back(timer.elapsed());
    }
    return median(samples);
}

void sendMouse(DiagramView &view, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, view.viewport()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
}

// Milliseconds per step of dragging the node: the move and the repaint it causes.
double dragStep(DiagramView &view, TopologyNode *node, double *worst)
{
    const QPoint start = view.mapFromScene(node->pos());
    sendMouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    QApplication::processEvents();
    std::vector<double> samples;
    for (int step = 1; step <= 40; ++step) {
        Stopwatch timer;
        sendMouse(view, QEvent::MouseMove, start + QPoint(step % 20, step / 2), Qt::NoButton, Qt::LeftButton);
        QApplication::processEvents();
        samples.push_back(timer.elapsed());
    }
    sendMouse(view, QEvent::MouseButtonRelease, start + QPoint(20, 20), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    *worst = *std::max_element(samples.begin(), samples.end());
    return median(samples);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int nodes = args.size() > 1 ? args.at(1).toInt() : 2000;
    const int linksPerNode = args.size() > 2 ? args.at(2).toInt() : 3;
    if (nodes < 4 || linksPerNode < 1 || linksPerNode >= nodes / 2) {
        std::fprintf(stderr, "usage: korvel-topology-bench [nodes [links-per-node]]\n");
        return 2;
    }
    PXLogPrompt prompt;
    PXPrompt::install(&prompt);

    QTemporaryDir work;
    SyntheticSystem::Shape shape;
    shape.nodes = nodes;
    shape.links = SyntheticSystem::ringOfNeighbours(nodes, linksPerNode);
    shape.rtosDir = SAMPLE_RTOS_DIR;
    if (!ProjectFiles::write(work.path(), QByteArray::fromStdString(SyntheticSystem::description(shape))))
        return 1;
    Stopwatch timer;
    PXProject project;
    if (!project.load(work.filePath(QStringLiteral("bench.tnx"))))
        return 1;
    const double loadTime = timer.elapsed();
    PXSystem *system = project.system();
    TopologyScene *scene = system->topologyScene();

    timer = Stopwatch();
    const int columns = int(std::ceil(std::sqrt(nodes * 16.0 / 9)));
    TopologyBuilder::placeOnGrid(scene, columns, 160, 110);
    const double buildTime = timer.elapsed();

    const double rendered = sceneRender(scene, QSize(1600, 900));

    // As the topology page shows it.
    DiagramView view;
    view.setCacheMode(QGraphicsView::CacheBackground);
    view.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    view.setFrameShape(QFrame::NoFrame);
    view.setScene(scene);
    view.resize(1600, 900);
    view.show();
    QApplication::processEvents();

    view.fitInView(scene->itemsBoundingRect(), Qt::KeepAspectRatio);
    QApplication::processEvents();
    double fittedCold = 0;
    const double fitted = fullRepaint(view, &fittedCold);
    const double fittedScale = view.transform().m11();
    double fittedDragWorst = 0;
    const double fittedDrag = dragStep(view, system->nodes().at(nodes / 2)->diagramItem(), &fittedDragWorst);

    view.setTransform(QTransform::fromScale(50.0 / 75, 50.0 / 75));
    view.centerOn(system->nodes().at(nodes / 2)->diagramItem());
    QApplication::processEvents();
    double farthestCold = 0;
    const double farthest = fullRepaint(view, &farthestCold);
    double dragWorst = 0;
    const double drag = dragStep(view, system->nodes().at(nodes / 2)->diagramItem(), &dragWorst);

    std::printf("nodes %d, links %d\n", int(system->nodes().size()), int(system->links().size()));
    std::printf("load, diagram items included:        %8.1f ms\n", loadTime);
    std::printf("nodes moved onto a grid:             %8.1f ms\n", buildTime);
    std::printf("scene rendered fitted into an image: %8.2f ms\n", rendered);
    std::printf("full repaint fitted (scale %.3f):    %8.2f ms (background anew: %.2f)\n", fittedScale, fitted,
                fittedCold);
    std::printf("drag step fitted, median (worst):    %8.2f ms (%.2f)\n", fittedDrag, fittedDragWorst);
    std::printf("full repaint at the farthest zoom:   %8.2f ms (background anew: %.2f)\n", farthest, farthestCold);
    std::printf("drag step at that zoom, median (worst): %5.2f ms (%.2f)\n", drag, dragWorst);
    return 0;
}
