// Loads synthetic trace files with the real model and reports speed and memory:
//
//   vesprin-bench [--keep <folder>] [--declared-tasks <n>] [--undeclared-tasks <n>]
//                      [--random-counters <n>] [events ...]
//
// Defaults: traces of 1,000,000 and 10,000,000 events, a node that declares 1,000,000
// tasks and one that switches to 400,000 undeclared tasks (0 leaves a crowd out).
//
// For each event count it writes one node's trace of a three-node project into a
// temporary folder (or the --keep folder, where the files stay), times `cat` and
// `xmllint --stream --noout` on it and loads it in a child process of its own, so that
// the peak memory belongs to that load alone; the child's project hangs in a tree
// widget, as in the viewer. Each is run three times and the best run counts, as
// wall-clock and as CPU time. It prints events, file size, MB/s of the three readers on
// CPU time (which other load on a shared machine disturbs least) and the peak memory per
// event above the child's baseline, then checks the goals: at least 250 MB/s on the
// first trace, faster than xmllint, at most 48 bytes per event, ten times the events
// costing at most 10.5 times the time, and the task crowds loaded within 2 s. The CPU
// time is shown split: on virtual machines that back their memory lazily, taking much
// fresh memory costs system time far beyond its share, which user time does not show.
// With --random-counters it also loads a trace of that many events (default 0: none)
// whose counters all read random values, so that the reader weighs every event against
// the ones around it, and prints the time that takes.
#include "model/Node.h"
#include "model/Project.h"
#include "tracegen/SyntheticTrace.h"
#include "model/TraceTables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <sys/resource.h>

namespace {

constexpr int runs = 3;

// A field of /proc/self/status in bytes, such as the resident or peak resident memory.
qint64 statusValue(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    const QString text = QString::fromLatin1(status.readAll());
    for (const QString& line : text.split('\n')) {
        if (line.startsWith(field))
            return line.section(':', 1).trimmed().section(' ', 0, 0).toLongLong() * 1024;
    }
    return 0;
}

struct CpuTime {
    double user = 0;
    double system = 0;
};

CpuTime cpuTime(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return {usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6, usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6};
}

// Child mode: loads one file and prints
// "events tasks wall-seconds user-seconds system-seconds baseline peak".
int loadOne(const QString& path)
{
    const TraceTables tables = TraceTables::builtIn();
    QTreeWidget tree;
    Project project(QFileInfo(path).absolutePath(), tree.invisibleRootItem());
    const qint64 baseline = statusValue("VmRSS:");
    const CpuTime before = cpuTime(RUSAGE_SELF);
    QElapsedTimer timer;
    timer.start();
    try {
        Node* node = new Node(path, &project, FROM_TRACER, tables);
        const double wall = timer.nsecsElapsed() / 1e9;
        const CpuTime after = cpuTime(RUSAGE_SELF);
        project.addNode(node);
        std::printf("%d %d %.6f %.6f %.6f %lld %lld\n", node->eventCount(), node->tasks.size(), wall,
                    after.user - before.user, after.system - before.system, static_cast<long long>(baseline),
                    static_cast<long long>(statusValue("VmHWM:")));
        return 0;
    } catch (const QString& message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }
}

// The best of several runs: the shortest wall-clock time, and the run with the least
// CPU time with its user and system parts.
struct Timing {
    double wall = -1;
    double cpu = -1;
    double user = 0;
    double system = 0;
    void keepBest(double wallSeconds, double userSeconds, double systemSeconds)
    {
        wall = wall < 0 ? wallSeconds : std::min(wall, wallSeconds);
        if (cpu < 0 || userSeconds + systemSeconds < cpu) {
            cpu = userSeconds + systemSeconds;
            user = userSeconds;
            system = systemSeconds;
        }
    }
};

// Runs a program over the file, its output discarded, and keeps its best times.
bool toolTiming(const QString& program, const QStringList& arguments, Timing* timing)
{
    for (int run = 0; run < runs; ++run) {
        const CpuTime before = cpuTime(RUSAGE_CHILDREN);
        QElapsedTimer timer;
        timer.start();
        QProcess tool;
        tool.setStandardOutputFile(QProcess::nullDevice());
        tool.start(program, arguments);
        if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return false;
        const CpuTime after = cpuTime(RUSAGE_CHILDREN);
        timing->keepBest(timer.nsecsElapsed() / 1e9, after.user - before.user, after.system - before.system);
    }
    return true;
}

struct Load {
    qint64 events = 0;
    qint64 tasks = 0;
    Timing time;
    double bytesPerEvent = 0;
    double bytesPerTask = 0;
};

// Loads the file in a child process three times; false when a load fails.
bool childLoads(const QString& program, const QString& path, Load* load)
{
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.start(program, {"--one", path});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return false;
        const QStringList fields = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(' ');
        if (fields.size() != 7)
            return false;
        load->events = fields[0].toLongLong();
        load->tasks = fields[1].toLongLong();
        load->time.keepBest(fields[2].toDouble(), fields[3].toDouble(), fields[4].toDouble());
        const double grown = double(fields[6].toLongLong() - fields[5].toLongLong());
        load->bytesPerEvent = grown / std::max<qint64>(1, load->events);
        load->bytesPerTask = grown / std::max<qint64>(1, load->tasks);
    }
    return true;
}

// Writes a file with the writer; its path, empty on failure.
QString writeFile(const QString& path, const std::function<bool(QIODevice&)>& writer)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !writer(file))
        return QString();
    return path;
}

struct Result {
    double megabytes = 0;
    Load load;
    Timing xmllint;
    Timing cat;
};

bool measureEvents(const QString& program, const QString& folder, bool keep, qint64 events, Result* result)
{
    SyntheticTrace::Options options;
    options.eventCount = events;
    const QString path = writeFile(folder + QString("/node1-%1.trace").arg(events),
                                   [&](QIODevice& device) { return SyntheticTrace::write(device, options); });
    if (path.isEmpty())
        return false;
    result->megabytes = QFileInfo(path).size() / 1e6;
    if (!toolTiming("cat", {path}, &result->cat) || !toolTiming("xmllint", {"--stream", "--noout", path}, &result->xmllint)
        || !childLoads(program, path, &result->load))
        return false;
    const double mb = result->megabytes;
    const Timing& load = result->load.time;
    std::printf("%10lld events %7.1f MB | load %6.3f s wall %6.3f s CPU (%.3f user, %.3f system) %6.1f MB/s | "
                "xmllint --stream %6.1f MB/s | cat %7.1f MB/s | %5.1f bytes/event\n",
                static_cast<long long>(result->load.events), mb, load.wall, load.cpu, load.user, load.system,
                mb / load.cpu, mb / result->xmllint.cpu, mb / result->cat.cpu, result->load.bytesPerEvent);
    std::fflush(stdout);
    if (!keep)
        QFile::remove(path);
    return true;
}

// Writes a file with the writer and loads it in a child process; the file stays only
// when kept.
bool writeAndLoad(const QString& program, const QString& path, bool keep,
                  const std::function<bool(QIODevice&)>& writer, Load* load)
{
    const bool loaded = !writeFile(path, writer).isEmpty() && childLoads(program, path, load);
    if (!keep)
        QFile::remove(path);
    return loaded;
}

bool measureRandomCounters(const QString& program, const QString& folder, bool keep, qint64 events)
{
    SyntheticTrace::Options options;
    options.eventCount = events;
    options.randomCounters = true;
    Load load;
    if (!writeAndLoad(program, folder + QString("/random-counters-%1.trace").arg(events), keep,
                      [&](QIODevice& device) { return SyntheticTrace::write(device, options); }, &load))
        return false;
    std::printf("%10lld events with random counters | load %6.3f s wall %6.3f s CPU (%.3f user, %.3f system)\n",
                static_cast<long long>(load.events), load.time.wall, load.time.cpu, load.time.user, load.time.system);
    std::fflush(stdout);
    return true;
}

bool measureCrowd(const QString& program, const QString& folder, bool keep, int declared, int undeclared, Load* load)
{
    if (!writeAndLoad(program, folder + QString("/crowd-%1-%2.trace").arg(declared).arg(undeclared), keep,
                      [&](QIODevice& device) { return SyntheticTrace::writeTaskCrowd(device, declared, undeclared); },
                      load))
        return false;
    std::printf("%10d declared and %7d undeclared tasks | load %6.3f s wall %6.3f s CPU (%.3f user, %.3f system) | "
                "%6.0f bytes/task\n",
                declared, undeclared, load->time.wall, load->time.cpu, load->time.user, load->time.system,
                load->bytesPerTask);
    std::fflush(stdout);
    return true;
}

void verdict(bool met, const QString& goal)
{
    std::printf("%s  %s\n", met ? "met    " : "MISSED ", qPrintable(goal));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments.size() == 2 && arguments[0] == "--one")
        return loadOne(arguments[1]);

    QTemporaryDir temporary;
    QString folder = temporary.path();
    bool keep = false;
    int declaredTasks = 1000000;
    int undeclaredTasks = 400000;
    qint64 randomCounterEvents = 0;
    QList<qint64> counts;
    for (int i = 0; i < arguments.size(); ++i) {
        const bool hasValue = i + 1 < arguments.size();
        if (arguments[i] == "--keep" && hasValue) {
            keep = true;
            folder = arguments[++i];
        } else if (arguments[i] == "--declared-tasks" && hasValue) {
            declaredTasks = arguments[++i].toInt();
        } else if (arguments[i] == "--undeclared-tasks" && hasValue) {
            undeclaredTasks = arguments[++i].toInt();
        } else if (arguments[i] == "--random-counters" && hasValue) {
            randomCounterEvents = arguments[++i].toLongLong();
        } else {
            counts << arguments[i].toLongLong();
        }
    }
    if (counts.isEmpty())
        counts = {1000000, 10000000};

    const QString program = application.applicationFilePath();
    QVector<Result> results;
    for (qint64 count : counts) {
        Result result;
        if (!measureEvents(program, folder, keep, count, &result)) {
            std::fprintf(stderr, "could not measure %lld events\n", static_cast<long long>(count));
            return 1;
        }
        results << result;
    }
    if (randomCounterEvents > 0 && !measureRandomCounters(program, folder, keep, randomCounterEvents)) {
        std::fprintf(stderr, "could not measure the trace of random counters\n");
        return 1;
    }
    Load declared;
    Load undeclared;
    if ((declaredTasks > 0 && !measureCrowd(program, folder, keep, declaredTasks, 0, &declared))
        || (undeclaredTasks > 0 && !measureCrowd(program, folder, keep, 0, undeclaredTasks, &undeclared))) {
        std::fprintf(stderr, "could not measure the task crowds\n");
        return 1;
    }

    for (int i = 0; i < results.size(); ++i) {
        const Result& result = results[i];
        const QString events = QString::number(result.load.events);
        if (i == 0)
            verdict(result.megabytes / result.load.time.cpu >= 250, events + " events: at least 250 MB/s");
        verdict(result.xmllint.cpu > result.load.time.cpu, events + " events: faster than xmllint --stream");
        verdict(result.load.bytesPerEvent <= 48, events + " events: at most 48 bytes per event");
    }
    for (int i = 1; i < results.size(); ++i) {
        const Timing& small = results[i - 1].load.time;
        const Timing& large = results[i].load.time;
        const double eventsRatio = double(results[i].load.events) / results[i - 1].load.events;
        const double timeRatio = large.cpu / small.cpu;
        verdict(timeRatio <= eventsRatio * 1.05, QString("%1x the events cost %2x the CPU time (%3x the user time)")
                                                     .arg(eventsRatio, 0, 'f', 1)
                                                     .arg(timeRatio, 0, 'f', 2)
                                                     .arg(large.user / small.user, 0, 'f', 2));
    }
    if (declaredTasks > 0)
        verdict(declared.time.cpu < 2.0, QString("%1 declared tasks within 2 s").arg(declaredTasks));
    if (undeclaredTasks > 0)
        verdict(undeclared.time.cpu < 2.0, QString("%1 undeclared tasks within 2 s").arg(undeclaredTasks));
    return 0;
}
