// Builds the topology diagram of a generated project of many linked nodes and
// measures in processor time, in a view of 1600 x 900 (shown offscreen unless
// QT_QPA_PLATFORM names a window system): building the scene; fitted to the whole
// diagram and at the page's farthest zoom, full repaints that draw the background
// anew as after a zoom, and the steps of dragging one node.
//   build/bin/korvel-topology-bench [nodes [links-per-node]]
#include "DiagramTiming.h"
#include "ProjectFiles.h"
#include "SyntheticSystem.h"
#include "TopologyBuilder.h"
#include "diagram/DiagramView.h"
#include "diagram/TopologyDiagram.h"
#include "project/PXNode.h"
#include "project/PXProject.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "project/scenes/TopologyNode.h"
#include "project/scenes/TopologyScene.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

using namespace DiagramTiming;

// Writes a generated project to a temporary folder, loads it, moves its nodes onto a grid, and
// then times drawing and dragging at two scales. One scene and one view serve the measurements in
// turn, so each step starts from what the step before left. The figures are kept in locals and
// printed together at the end. Bad arguments end the run with 2, a project that cannot be written
// or loaded with 1.
int main(int argc, char **argv)
{
    // Has to come before QApplication, whose constructor picks the platform plugin. A variable set
    // to nothing counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int nodes = args.size() > 1 ? args.at(1).toInt() : 2000;
    const int linksPerNode = args.size() > 2 ? args.at(2).toInt() : 3;
    // toInt gives 0 for text that is no number, so that ends here too. With 2000 nodes up to 999
    // links per node pass; with 5 nodes only 1, since 5 / 2 is 2.
    if (nodes < 4 || linksPerNode < 1 || linksPerNode >= nodes / 2) {
        std::fprintf(stderr, "usage: korvel-topology-bench [nodes [links-per-node]]\n");
        return 2;
    }
    PXLogPrompt prompt;
    PXPrompt::install(&prompt);

    // Declared before the project, so the folder is removed only after the project is destroyed.
    QTemporaryDir work;
    SyntheticSystem::Shape shape;
    shape.nodes = nodes;
    shape.links = SyntheticSystem::ringOfNeighbours(nodes, linksPerNode);
    shape.rtosDir = SAMPLE_RTOS_DIR;
    if (!ProjectFiles::write(work.path(), shape))
        return 1;
    // Started after the files are written, so generating them is not part of the load time.
    Stopwatch timer;
    PXProject project;
    if (!project.load(work.filePath(QStringLiteral("bench.tnx"))))
        return 1;
    const double loadTime = timer.elapsed();
    PXSystem *system = project.system();
    TopologyScene *scene = system->topologyScene();

    timer = Stopwatch();
    // Gives columns and rows a ratio near 16:9: for 2000 nodes the root is 59.6, so 60 columns,
    // which need 34 rows.
    const int columns = int(std::ceil(std::sqrt(nodes * 16.0 / 9)));
    TopologyBuilder::placeOnGrid(scene, columns, 160, 110);
    const double buildTime = timer.elapsed();

    const double rendered = sceneRender(scene, QSize(1600, 900));

    // As the topology page shows it.
    DiagramView view;
    view.showScene(scene, TopologyDiagram::viewRenderHints);
    view.resize(1600, 900);
    view.show();
    // Lets the resize and show take effect first, as fitInView scales to the viewport's current
    // size.
    QApplication::processEvents();

    view.fitInView(scene->itemsBoundingRect(), Qt::KeepAspectRatio);
    QApplication::processEvents();
    const Spread fitted = fullRepaint(view);
    // Read before setTransform below replaces the fitted scale.
    const double fittedScale = view.transform().m11();
    const Spread fittedDrag = dragStep(view, view.mapFromScene(system->nodes().at(nodes / 2)->diagramItem()->pos()));

    view.setTransform(QTransform::fromScale(50.0 / 75, 50.0 / 75));
    // Brings the node to be dragged into the viewport; its view position is mapped afterwards
    // because it depends on scale and scrolling.
    view.centerOn(system->nodes().at(nodes / 2)->diagramItem());
    QApplication::processEvents();
    const Spread farthest = fullRepaint(view);
    const Spread drag = dragStep(view, view.mapFromScene(system->nodes().at(nodes / 2)->diagramItem()->pos()));

    std::printf("nodes %d, links %d\n", int(system->nodes().size()), int(system->links().size()));
    std::printf("load, diagram items included:        %8.1f ms\n", loadTime);
    std::printf("nodes moved onto a grid:             %8.1f ms\n", buildTime);
    std::printf("scene rendered fitted into an image: %8.2f ms\n", rendered);
    std::printf("                                      median    worst\n");
    std::printf("fitted (scale %.3f), full repaint:   %8.2f %8.2f ms\n", fittedScale, fitted.median, fitted.worst);
    std::printf("  drag step:                         %8.2f %8.2f ms\n", fittedDrag.median, fittedDrag.worst);
    // The 0.667 is fixed text and must follow the 50.0 / 75 passed to setTransform.
    std::printf("farthest zoom (0.667), full repaint: %8.2f %8.2f ms\n", farthest.median, farthest.worst);
    std::printf("  drag step:                         %8.2f %8.2f ms\n", drag.median, drag.worst);
    return 0;
}
