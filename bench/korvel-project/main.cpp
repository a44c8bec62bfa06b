// Generates projects of many linked nodes, each running several tasks in memory
// groups whose bodies list C and Ada source files, opens each with the designer's
// model (which scans the sources), lets every source report its functions, saves
// the project into a copy and prints the counts and the times. Without arguments
// it runs 2,000 and 8,000 nodes and compares the two.
#include "editor/FlowDocument.h"
#include "project/PXBody.h"
#include "project/PXProject.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "ProjectFiles.h"
#include "SyntheticSystem.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const int memoryGroupCount = 20;

// Lets every source document of the bodies parse now instead of from its timer;
// the parses report their functions to the bodies. Gives the functions recorded.
int parseSources(PXSystem *system)
{
    int functions = 0;
    for (const PXBody *body : system->bodies()) {
        for (const QString &file : body->sourceFiles()) {
            if (FlowDocument *document = system->watchSourceFile(system->projectDirectory() + '/' + file, body->name()))
                document->parse();
        }
        functions += body->definitions().size();
    }
    return functions;
}

struct Times
{
    qint64 open = 0;
    qint64 parse = 0;
    qint64 save = 0;
    qint64 total() const { return open + parse + save; }
};

bool run(int nodes, int entitiesPerNode, const QString &rtosDir, Times *times)
{
    QTemporaryDir work;
    const QString original = work.filePath(QStringLiteral("original"));
    const QString copy = work.filePath(QStringLiteral("copy"));
    SyntheticSystem::Shape shape;
    shape.nodes = nodes;
    shape.links = SyntheticSystem::chain(nodes);
    shape.tasksPerNode = entitiesPerNode;
    shape.memoryGroups = memoryGroupCount;
    shape.bodiesWithSources = true;
    shape.rtosDir = rtosDir.toStdString();
    if (!ProjectFiles::write(original, shape) || !QDir().mkpath(copy + "/Configuration")) {
        std::fprintf(stderr, "cannot write the generated project into %s\n", qPrintable(work.path()));
        return false;
    }

    QElapsedTimer timer;
    PXProject project;
    timer.start();
    if (!project.load(original + QStringLiteral("/bench.tnx")))
        return false;
    times->open = timer.restart();
    PXSystem *system = project.system();
    const int functions = parseSources(system);
    times->parse = timer.restart();
    // Save As: the project moves to the copy's folder, then writes itself there.
    project.setSystemPath(copy + QStringLiteral("/bench.tnx"));
    if (!system->save(copy + QStringLiteral("/Configuration/bench.system")) || !project.save(copy + QStringLiteral("/bench.tnx")))
        return false;
    times->save = timer.elapsed();

    std::printf("nodes %d, node groups %d, links %d, entities %d, bodies %d, source files %d, functions %d, "
                "memory groups %d\n",
                int(system->nodes().size()), int(system->nodeGroups().size()), int(system->links().size()),
                int(system->entities().size()), int(system->bodies().size()),
                int(SyntheticSystem::sourceFiles(shape).size()), functions, int(system->memoryGroups().size()));
    std::printf("open %lld ms (sources scanned), parse %lld ms (functions reported), save %lld ms, total %lld ms\n",
                times->open, times->parse, times->save, times->total());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int nodes = args.size() > 1 ? args.at(1).toInt() : 0;
    const int entitiesPerNode = args.size() > 2 ? args.at(2).toInt() : 5;
    const QString rtosDir = args.size() > 3 ? args.at(3) : QStringLiteral(SAMPLE_RTOS_DIR);
    if ((args.size() > 1 && nodes < 1) || entitiesPerNode < 1) {
        std::fprintf(stderr, "usage: korvel-project-bench [nodes entities-per-node [rtos-folder]]\n");
        return 2;
    }
    // What the model reports goes to the log, on standard error.
    PXLogPrompt prompt;
    PXPrompt::install(&prompt);
    int status = 0;
    if (nodes > 0) {
        Times times;
        status = run(nodes, entitiesPerNode, rtosDir, &times) ? 0 : 1;
    } else {
        // The scale run: four times the nodes should cost at most five times the time.
        Times small;
        Times large;
        status = run(2000, entitiesPerNode, rtosDir, &small) && run(8000, entitiesPerNode, rtosDir, &large) ? 0 : 1;
        if (status == 0)
            std::printf("8,000 against 2,000 nodes: %.2f times the time (goal: at most 5)\n",
                        double(large.total()) / double(qMax<qint64>(1, small.total())));
    }
    PXPrompt::install(nullptr);
    return status;
}
