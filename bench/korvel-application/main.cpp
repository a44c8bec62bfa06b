// Builds the application diagram of a generated project of many tasks that wait
// on one another and measures in processor time, in a view of 1600 x 900 (shown
// offscreen unless QT_QPA_PLATFORM names a window system): loading the project
// (the entity items included), making the entity items again on their own,
// adding the interaction links; then, fitted to the whole diagram and at the
// page's farthest zoom, full repaints, full repaints after one entity moved, and
// the steps of dragging one entity; the slider's last step to its farthest zoom
// and the step to natural size, each with the repaints that render the labels
// at the new scale; and a full repaint at natural size.
//   build/bin/korvel-application-bench [entities [links]]
#include "DiagramTiming.h"
#include "ProjectFiles.h"
#include "SyntheticSystem.h"
#include "diagram/ApplicationDiagram.h"
#include "diagram/DiagramView.h"
#include "project/PXEntity.h"
#include "project/PXProject.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "project/scenes/ApplicationNode.h"
#include "project/scenes/ApplicationScene.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

using namespace DiagramTiming;

namespace {

constexpr int tasksPerNode = 20;

// Calls between near neighbours on the grid, some of them repeated, in a fixed
// pseudo-random order.
void addCalls(PXSystem *system, int links)
{
    const QList<PXEntity *> tasks = system->entities();
    ApplicationScene *scene = system->applicationScene();
    quint32 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int i = 0; i < links; ++i) {
        const int subject = int(next() % quint32(tasks.size()));
        const int object = (subject + 1 + int(next() % 8)) % tasks.size();
        scene->addInteraction(tasks.at(object), QStringLiteral("L1_WaitTask"), tasks.at(subject));
    }
}

void placeOnGrid(PXSystem *system, int columns, qreal dx, qreal dy)
{
    const QList<PXEntity *> entities = system->entities();
    for (int i = 0; i < entities.size(); ++i)
        entities.at(i)->diagramItem()->setPos(dx * (i % columns), dy * (i / columns));
    for (PXEntity *entity : entities)
        entity->diagramItem()->updateLinks();
    system->applicationScene()->setSceneRect(system->applicationScene()->itemsBoundingRect());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int entities = args.size() > 1 ? args.at(1).toInt() : 5000;
    const int links = args.size() > 2 ? args.at(2).toInt() : 20000;
    if (entities < tasksPerNode || links < 0) {
        std::fprintf(stderr, "usage: korvel-application-bench [entities [links]]\n");
        return 2;
    }
    PXLogPrompt prompt;
    PXPrompt::install(&prompt);

    QTemporaryDir work;
    SyntheticSystem::Shape shape;
    shape.nodes = entities / tasksPerNode;
    shape.tasksPerNode = tasksPerNode;
    shape.links = SyntheticSystem::chain(shape.nodes);
    shape.rtosDir = SAMPLE_RTOS_DIR;
    if (!ProjectFiles::write(work.path(), shape))
        return 1;
    Stopwatch timer;
    PXProject project;
    if (!project.load(work.filePath(QStringLiteral("bench.tnx"))))
        return 1;
    const double loadTime = timer.elapsed();
    PXSystem *system = project.system();
    ApplicationScene *scene = system->applicationScene();

    // The entity items once more, on their own: as the system makes them when it opens.
    for (PXEntity *entity : system->entities())
        delete entity->diagramItem();
    timer = Stopwatch();
    scene->loadMap(system->systemFilePath() + QStringLiteral(".application.map"));
    const double itemTime = timer.elapsed();

    timer = Stopwatch();
    addCalls(system, links);
    const double linkTime = timer.elapsed();
    timer = Stopwatch();
    const int columns = int(std::ceil(std::sqrt(system->entities().size() * 16.0 / 9)));
    placeOnGrid(system, columns, 130, 110);
    const double placeTime = timer.elapsed();

    const double rendered = sceneRender(scene, QSize(1600, 900));

    // As the application page shows it.
    DiagramView view;
    view.showScene(scene, ApplicationDiagram::viewRenderHints);
    view.resize(1600, 900);
    view.show();
    QApplication::processEvents();

    ApplicationNode *middle = system->entities().at(system->entities().size() / 2)->diagramItem();
    const QPointF home = middle->pos();
    // One entity moved to and fro, its links following.
    const auto moveMiddle = [middle, home](int step) {
        middle->setPos(home + QPointF(step % 2 ? 60 : 0, step % 2 ? 40 : 0));
        middle->updateLinks();
    };

    view.fitInView(scene->itemsBoundingRect(), Qt::KeepAspectRatio);
    QApplication::processEvents();
    const double fittedScale = view.transform().m11();
    const Spread fitted = fullRepaint(view);
    const Spread fittedChanged = repaintAfterChange(view, moveMiddle);
    const Spread fittedDrag = dragStep(view, view.mapFromScene(middle->pos()));

    // The slider's last step out, to its farthest zoom.
    zoomStep(view, 50.0 / 74);
    view.centerOn(middle);
    const ZoomStep farthestZoom = zoomStep(view, 50.0 / 75);
    const Spread farthest = fullRepaint(view);
    const Spread farthestChanged = repaintAfterChange(view, moveMiddle);
    const Spread drag = dragStep(view, view.mapFromScene(middle->pos()));

    zoomStep(view, 50.0 / 51);
    view.centerOn(middle);
    const ZoomStep naturalZoom = zoomStep(view, 1.0);
    const Spread natural = fullRepaint(view);

    std::printf("entities %d, interaction links %d\n", int(system->entities().size()), int(scene->linkItems().size()));
    std::printf("load, entity items included:         %8.1f ms\n", loadTime);
    std::printf("entity items made again:             %8.1f ms\n", itemTime);
    std::printf("interaction links added:             %8.1f ms\n", linkTime);
    std::printf("entities moved onto a grid:          %8.1f ms\n", placeTime);
    std::printf("diagram built (items, links, grid):  %8.1f ms\n", itemTime + linkTime + placeTime);
    std::printf("scene rendered fitted into an image: %8.2f ms\n", rendered);
    std::printf("                                      median    worst\n");
    std::printf("fitted (scale %.3f), full repaint:   %8.2f %8.2f ms\n", fittedScale, fitted.median, fitted.worst);
    std::printf("  repaint after moving one entity:   %8.2f %8.2f ms\n", fittedChanged.median, fittedChanged.worst);
    std::printf("  drag step:                         %8.2f %8.2f ms\n", fittedDrag.median, fittedDrag.worst);
    std::printf("farthest zoom (0.667), full repaint: %8.2f %8.2f ms\n", farthest.median, farthest.worst);
    std::printf("  repaint after moving one entity:   %8.2f %8.2f ms\n", farthestChanged.median, farthestChanged.worst);
    std::printf("  drag step:                         %8.2f %8.2f ms\n", drag.median, drag.worst);
    std::printf("natural size (1.0), full repaint:    %8.2f %8.2f ms\n", natural.median, natural.worst);
    const auto printZoom = [](const char *to, const ZoomStep &step) {
        std::printf("zoom step to %s: repaint %.2f ms, then %d repaints (worst %.2f ms, last %.2f ms)\n", to,
                    step.first, step.following, step.worstFollowing, step.lastFollowing);
    };
    printZoom("the farthest zoom (0.667)", farthestZoom);
    printZoom("natural size (1.0)", naturalZoom);
    return 0;
}
