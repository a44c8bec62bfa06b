// Loads synthetic trace files with the real model and reports speed and memory:
//
//   vesprin_load_bench [--keep <folder>] [events ...]      (default: 1000000 10000000)
//
// For each event count it writes one node's trace of a three-node project into a
// temporary folder (or the --keep folder, where the files stay), times
// `xmllint --stream --noout` on it and loads it in a child process of its own, so that
// the peak memory belongs to that load alone. Each is run three times and the best run
// counts, as wall-clock and as CPU time. It prints events, file size, the times, MB/s
// and the peak memory per event above the child's baseline, then checks the goals on
// CPU time, which other load on a shared machine disturbs least: at least 150 MB/s,
// faster than xmllint, at most 48 bytes per event, and ten times the events costing
// at most ten times the time.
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

#include <algorithm>
#include <cstdio>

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

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Child mode: loads one file and prints "events wall-seconds cpu-seconds baseline peak".
int loadOne(const QString& path)
{
    const TraceTables tables = TraceTables::builtIn();
    Project project(QFileInfo(path).absolutePath(), nullptr);
    const qint64 baseline = statusValue("VmRSS:");
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer timer;
    timer.start();
    try {
        Node* node = new Node(path, &project, FROM_TRACER, tables);
        const double wall = timer.nsecsElapsed() / 1e9;
        const double cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
        project.addNode(node);
        std::printf("%d %.6f %.6f %lld %lld\n", node->eventCount(), wall, cpu,
                    static_cast<long long>(baseline), static_cast<long long>(statusValue("VmHWM:")));
        return 0;
    } catch (const QString& message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }
}

struct Timing {
    double wall = -1;
    double cpu = -1;
    void keepBest(double wallSeconds, double cpuSecondsUsed)
    {
        wall = wall < 0 ? wallSeconds : std::min(wall, wallSeconds);
        cpu = cpu < 0 ? cpuSecondsUsed : std::min(cpu, cpuSecondsUsed);
    }
};

bool xmllintTiming(const QString& path, Timing* timing)
{
    for (int run = 0; run < runs; ++run) {
        const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
        QElapsedTimer timer;
        timer.start();
        QProcess xmllint;
        xmllint.start("xmllint", {"--stream", "--noout", path});
        if (!xmllint.waitForFinished(-1) || xmllint.exitCode() != 0)
            return false;
        timing->keepBest(timer.nsecsElapsed() / 1e9, cpuSeconds(RUSAGE_CHILDREN) - cpuBefore);
    }
    return true;
}

// Loads the file in a child process: its five fields, or nothing.
QStringList childLoad(const QString& program, const QString& path)
{
    QProcess child;
    child.start(program, {"--one", path});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return {};
    return QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(' ');
}

struct Result {
    qint64 events = 0;
    double megabytes = 0;
    Timing load;
    Timing xmllint;
    double bytesPerEvent = 0;
};

bool measure(const QString& program, const QString& folder, bool keep, qint64 events, Result* result)
{
    const QString path = folder + QString("/node1-%1.trace").arg(events);
    QFile file(path);
    SyntheticTrace::Options options;
    options.eventCount = events;
    if (!file.open(QIODevice::WriteOnly) || !SyntheticTrace::write(file, options))
        return false;
    file.close();
    result->megabytes = QFileInfo(path).size() / 1e6;
    if (!xmllintTiming(path, &result->xmllint))
        return false;
    for (int run = 0; run < runs; ++run) {
        const QStringList load = childLoad(program, path);
        if (load.size() != 5)
            return false;
        result->events = load[0].toLongLong();
        result->load.keepBest(load[1].toDouble(), load[2].toDouble());
        result->bytesPerEvent = double(load[4].toLongLong() - load[3].toLongLong()) / result->events;
    }
    std::printf("%10lld events %7.1f MB | load %6.3f s wall %6.3f s CPU = %6.1f MB/s | "
                "xmllint %6.3f s wall %6.3f s CPU | %5.1f bytes/event\n",
                static_cast<long long>(result->events), result->megabytes, result->load.wall,
                result->load.cpu, result->megabytes / result->load.cpu, result->xmllint.wall,
                result->xmllint.cpu, result->bytesPerEvent);
    std::fflush(stdout);
    if (!keep)
        QFile::remove(path);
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
    const bool keep = arguments.size() >= 2 && arguments[0] == "--keep";
    if (keep) {
        folder = arguments[1];
        arguments = arguments.mid(2);
    }
    QList<qint64> counts;
    for (const QString& argument : arguments)
        counts << argument.toLongLong();
    if (counts.isEmpty())
        counts = {1000000, 10000000};

    QVector<Result> results;
    for (qint64 count : counts) {
        Result result;
        if (!measure(application.applicationFilePath(), folder, keep, count, &result)) {
            std::fprintf(stderr, "could not measure %lld events\n", static_cast<long long>(count));
            return 1;
        }
        results << result;
    }
    for (const Result& result : results) {
        const QString events = QString::number(result.events);
        verdict(result.megabytes / result.load.cpu >= 150, events + " events: at least 150 MB/s");
        verdict(result.xmllint.cpu > result.load.cpu, events + " events: faster than xmllint --stream");
        verdict(result.bytesPerEvent <= 48, events + " events: at most 48 bytes per event");
    }
    for (int i = 1; i < results.size(); ++i) {
        const double eventsRatio = double(results[i].events) / results[i - 1].events;
        const double timeRatio = results[i].load.cpu / results[i - 1].load.cpu;
        verdict(timeRatio <= eventsRatio, QString("%1x the events cost %2x the time")
                                              .arg(eventsRatio, 0, 'f', 1)
                                              .arg(timeRatio, 0, 'f', 2));
    }
    return 0;
}
