// Generates a project of many nodes with their tasks in memory groups, loads it
// with the designer's model and then measures its four system docks:
// - the time from binding the views to the system to their trees being painted,
//   the model having loaded before, and then expanding their top rows;
// - for single changes (an entity, a node, a build setting, a group member added
//   and removed), the time the change takes with the docks following it, and the
//   rows each dock's model announces as inserted, removed or changed. A dock that
//   follows a change row by row announces one row or none, never a reset or a
//   layout change.
#include "workbench/MainWindow.h"
#include "project/PXEntity.h"
#include "project/PXNode.h"
#include "project/PXProject.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "view/BodiesView.h"
#include "view/EntitiesView.h"
#include "view/MemoryGroupsView.h"
#include "view/NodesView.h"
#include "ProjectFiles.h"
#include "SyntheticSystem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <functional>

namespace {

const int memoryGroupCount = 20;

// Counts the rows a model announces as changed, and whether it resets or lays out anew.
class RowCounter
{
public:
    explicit RowCounter(QAbstractItemModel *model)
    {
        auto rows = [this](const QModelIndex &, int first, int last) { m_rows += last - first + 1; };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, rows);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, rows);
        QObject::connect(model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex &from, const QModelIndex &to) { m_rows += to.row() - from.row() + 1; });
        QObject::connect(model, &QAbstractItemModel::modelReset, [this] { m_wholeModel = true; });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, [this] { m_wholeModel = true; });
    }
    // The rows announced since the last call; -1 for a reset or layout change.
    int take()
    {
        const int rows = m_wholeModel ? -1 : m_rows;
        m_rows = 0;
        m_wholeModel = false;
        return rows;
    }

private:
    int m_rows = 0;
    bool m_wholeModel = false;
};

struct Dock
{
    const char *name;
    SystemTreeView *view;
};

PXNode *newNode(PXSystem *system, const QString &name)
{
    auto *node = new PXNode(system);
    node->setType(QStringLiteral("posix32"));
    node->setValue(QStringLiteral("name"), name);
    return node;
}

PXEntity *newTask(PXSystem *system, const QString &name, const QString &node)
{
    auto *entity = new PXEntity(system);
    entity->setType(QStringLiteral("task"));
    entity->setValue(QStringLiteral("name"), name);
    entity->setValue(QStringLiteral("node"), node);
    return entity;
}

struct Timed
{
    const char *change;
    double ms;
    // The rows each counted model announced, or -1 for a reset.
    QByteArray rows;
};

// Adds and removes an entity, a node, a library and a group membership in the
// middle of the system, timing each change and counting the rows it touches.
QList<Timed> timeChanges(PXSystem *system, const QString &suffix, const QList<RowCounter *> &counters)
{
    const QString group = system->memoryGroups().firstKey();
    PXNode *node = system->nodes().at(system->nodes().size() / 2);
    const QString taskName = QStringLiteral("BenchTask") + suffix;
    const QString renamed = taskName + QLatin1Char('2');
    PXEntity *task = newTask(system, taskName, node->fullName());
    PXNode *extra = newNode(system, QStringLiteral("BenchNode") + suffix);
    const QList<std::pair<const char *, std::function<void()>>> changes = {
        {"add entity", [&] { system->addEntity(task); }},
        {"rename entity", [&] { task->setValue(QStringLiteral("name"), renamed); }},
        {"join group", [&] { system->addGroupMember(group, renamed); }},
        {"leave group", [&] { system->removeGroupMember(group, renamed); }},
        {"remove entity", [&] { system->removeEntity(task); }},
        {"add node", [&] { system->addNode(extra); }},
        {"add library", [&] { node->addLib(QStringLiteral("benchlib")); }},
        {"remove library", [&] { node->removeLib(QStringLiteral("benchlib")); }},
        {"remove node", [&] { system->removeNode(extra); }},
    };
    QList<Timed> timed;
    QElapsedTimer timer;
    for (const auto &change : changes) {
        timer.start();
        change.second();
        Timed result{change.first, timer.nsecsElapsed() / 1e6, QByteArray()};
        for (RowCounter *counter : counters)
            result.rows += QByteArray::number(counter->take()) + ' ';
        timed << result;
    }
    delete task;
    delete extra;
    return timed;
}

// The changes timed in several rounds: the median time of each, with the rows
// of the first round.
QList<Timed> medianOfRounds(PXSystem *system, const QString &prefix, const QList<RowCounter *> &counters)
{
    const int rounds = 7;
    QList<QList<Timed>> timed;
    for (int round = 0; round < rounds; ++round)
        timed << timeChanges(system, prefix + QString::number(round), counters);
    QList<Timed> medians = timed.first();
    for (int change = 0; change < medians.size(); ++change) {
        std::vector<double> times;
        for (const QList<Timed> &round : qAsConst(timed))
            times.push_back(round.at(change).ms);
        std::nth_element(times.begin(), times.begin() + rounds / 2, times.end());
        medians[change].ms = times.at(rounds / 2);
    }
    return medians;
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
    if (nodes < 2 || entitiesPerNode < 1) {
        std::fprintf(stderr, "usage: korvel-docks-bench [nodes (at least 2) entities-per-node]\n");
        return 2;
    }
    PXLogPrompt prompt;
    PXPrompt::install(&prompt);

    QTemporaryDir work;
    SyntheticSystem::Shape shape;
    shape.nodes = nodes;
    shape.links = SyntheticSystem::chain(nodes);
    shape.tasksPerNode = entitiesPerNode;
    shape.memoryGroups = memoryGroupCount;
    shape.rtosDir = SAMPLE_RTOS_DIR;
    if (!ProjectFiles::write(work.path(), shape)) {
        std::fprintf(stderr, "cannot write the generated project into %s\n", qPrintable(work.path()));
        return 1;
    }
    PXProject project;
    if (!project.load(work.filePath(QStringLiteral("bench.tnx"))))
        return 1;
    PXSystem *system = project.system();
    std::printf("nodes %d, entities %d, bodies %d, memory groups %d\n", int(system->nodes().size()),
                int(system->entities().size()), int(system->bodies().size()), int(system->memoryGroups().size()));

    MainWindow window;
    QWidget frame;
    auto *layout = new QHBoxLayout(&frame);
    const QList<Dock> docks = {{"Nodes", new NodesView(&window, &frame)},
                               {"Entities", new EntitiesView(&window, &frame)},
                               {"Bodies", new BodiesView(&window, &frame)},
                               {"Mem-Groups", new MemoryGroupsView(&window, &frame)}};
    for (const Dock &dock : docks)
        layout->addWidget(dock.view);
    frame.resize(1400, 800);
    frame.show();
    QApplication::processEvents();

    // Bound as a project opens: the trees collapsed, as the docks show them.
    double bound = 0;
    std::printf("%-10s %12s %22s\n", "dock", "bind+paint", "expand top rows+paint");
    for (const Dock &dock : docks) {
        QElapsedTimer one;
        one.start();
        dock.view->setSystem(system);
        dock.view->treeView()->repaint();
        const double bind = one.nsecsElapsed() / 1e6;
        bound += bind;
        one.restart();
        dock.view->treeView()->expandToDepth(0);
        dock.view->treeView()->repaint();
        std::printf("%-10s %9.1f ms %19.1f ms\n", dock.name, bind, one.nsecsElapsed() / 1e6);
    }
    std::printf("all four docks bound and painted %.1f ms (goal 300 ms)\n", bound);

    // The changes with the docks unbound, for what the model itself costs, then
    // with the docks following them; the median of a few rounds each.
    for (const Dock &dock : docks)
        dock.view->setSystem(nullptr);
    const QList<Timed> alone = medianOfRounds(system, QStringLiteral("A"), {});
    for (const Dock &dock : docks)
        dock.view->setSystem(system);
    QList<RowCounter *> counters;
    for (const Dock &dock : docks)
        counters << new RowCounter(dock.view->treeView()->model());
    const QList<Timed> followed = medianOfRounds(system, QStringLiteral("B"), counters);
    qDeleteAll(counters);
    std::printf("%-16s %11s %11s  rows touched (Nodes Entities Bodies Mem-Groups)\n", "change", "with docks",
                "model alone");
    for (int i = 0; i < followed.size(); ++i)
        std::printf("%-16s %8.3f ms %8.3f ms  %s\n", followed.at(i).change, followed.at(i).ms, alone.at(i).ms,
                    followed.at(i).rows.constData());
    for (const Dock &dock : docks)
        dock.view->setSystem(nullptr);
    PXPrompt::install(nullptr);
    return 0;
}
