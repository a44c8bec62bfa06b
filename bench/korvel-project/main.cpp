// Generates a project of many linked nodes, each running several tasks in
// memory groups, opens it with the designer's model, saves it into a copy and
// prints the counts and the load and save times.
#include "project/PXGroup.h"
#include "project/PXProject.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "SyntheticSystem.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const int memoryGroupCount = 20;

bool writeProject(const QString &folder, const QByteArray &system)
{
    QDir(folder).mkpath(QStringLiteral("Configuration"));
    QFile project(folder + QStringLiteral("/bench.tnx"));
    QFile description(folder + QStringLiteral("/Configuration/bench.system"));
    return project.open(QIODevice::WriteOnly)
        && project.write("<project systemRelativePath=\"Configuration/bench.system\"/>\n") > 0
        && description.open(QIODevice::WriteOnly) && description.write(system) == system.size();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int nodes = args.size() > 1 ? args.at(1).toInt() : 2000;
    const int entitiesPerNode = args.size() > 2 ? args.at(2).toInt() : 5;
    const QString rtosDir = args.size() > 3 ? args.at(3) : QStringLiteral(SAMPLE_RTOS_DIR);
    if (nodes < 1 || entitiesPerNode < 1) {
        std::fprintf(stderr, "usage: korvel-project-bench [nodes entities-per-node [rtos-folder]]\n");
        return 2;
    }
    // What the model reports goes to the log, on standard error.
    PXLogPrompt prompt;
    PXPrompt::install(&prompt);

    QTemporaryDir work;
    const QString original = work.filePath(QStringLiteral("original"));
    const QString copy = work.filePath(QStringLiteral("copy"));
    SyntheticSystem::Shape shape;
    shape.nodes = nodes;
    shape.links = SyntheticSystem::chain(nodes);
    shape.tasksPerNode = entitiesPerNode;
    shape.memoryGroups = memoryGroupCount;
    shape.rtosDir = rtosDir.toStdString();
    const QByteArray description = QByteArray::fromStdString(SyntheticSystem::description(shape));
    if (!writeProject(original, description) || !QDir().mkpath(copy + "/Configuration")) {
        std::fprintf(stderr, "cannot write the generated project into %s\n", qPrintable(work.path()));
        return 1;
    }

    QElapsedTimer timer;
    PXProject project;
    timer.start();
    if (!project.load(original + QStringLiteral("/bench.tnx")))
        return 1;
    const qint64 loadTime = timer.elapsed();
    timer.restart();
    PXSystem *system = project.system();
    if (!project.save(copy + QStringLiteral("/bench.tnx"))
        || !system->save(copy + QStringLiteral("/Configuration/bench.system")))
        return 1;
    const qint64 saveTime = timer.elapsed();

    std::printf("nodes %d, node groups %d, links %d, entities %d, bodies %d, memory groups %d\n",
                int(system->nodes().size()), int(system->nodeGroups().size()), int(system->links().size()),
                int(system->entities().size()), int(system->bodies().size()), int(system->memoryGroups().size()));
    std::printf("load %lld ms, save %lld ms\n", loadTime, saveTime);
    PXPrompt::install(nullptr);
    return 0;
}
