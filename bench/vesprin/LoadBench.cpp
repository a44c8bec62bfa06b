// Loads synthetic trace files with the real model and reports speed and memory:
//
//   vesprin_load_bench [--keep <folder>] [events ...]      (default: 1000000 10000000)
//
// For each event count it writes one node's trace of a three-node project into a
// temporary folder, times `xmllint --stream --noout` on it, and loads it in a child
// process of its own (so that the peak memory belongs to that load alone). It prints
// events, file size, load time, MB/s, the xmllint time (best of three runs each), and
// the peak memory per event above the child's baseline, then checks the goals: at least 150 MB/s, faster than
// xmllint, at most 48 bytes per event, and ten times the events costing at most ten
// times the time. With --keep the trace files stay in the given folder.
#include "Node.h"
#include "Project.h"
#include "SyntheticTrace.h"
#include "TraceTables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

// Resident and peak resident memory of this process, in bytes.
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

// Child mode: load one file and print "events seconds baseline peak".
int loadOne(const QString& path)
{
    const TraceTables tables = TraceTables::builtIn();
    Project project(QFileInfo(path).absolutePath(), nullptr);
    const qint64 baseline = statusValue("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    try {
        Node* node = new Node(path, &project, FROM_TRACER, tables);
        const double seconds = timer.nsecsElapsed() / 1e9;
        project.addNode(node);
        std::printf("%d %.6f %lld %lld\n", node->eventCount(), seconds, static_cast<long long>(baseline),
                    static_cast<long long>(statusValue("VmHWM:")));
        return 0;
    } catch (const QString& message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }
}

// Runs are repeated and the best one counts, so that other load on the machine
// disturbs the comparison as little as possible.
constexpr int runs = 3;

double xmllintSeconds(const QString& path)
{
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        QProcess xmllint;
        xmllint.start("xmllint", {"--stream", "--noout", path});
        if (!xmllint.waitForFinished(-1) || xmllint.exitCode() != 0)
            return -1;
        const double seconds = timer.nsecsElapsed() / 1e9;
        best = best < 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

// Loads the file in a child process: "events seconds baseline peak", or nothing.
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
    double seconds = 0;
    double bytesPerEvent = 0;
    double megabytesPerSecond = 0;
    double xmllint = 0;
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
    const double size = QFileInfo(path).size();
    result->xmllint = xmllintSeconds(path);
    QStringList fields;
    for (int run = 0; run < runs; ++run) {
        const QStringList load = childLoad(program, path);
        if (load.size() != 4)
            return false;
        if (fields.isEmpty() || load[1].toDouble() < fields[1].toDouble())
            fields = load;
    }
    result->events = fields.value(0).toLongLong();
    result->seconds = fields.value(1).toDouble();
    result->bytesPerEvent = double(fields.value(3).toLongLong() - fields.value(2).toLongLong()) / result->events;
    result->megabytesPerSecond = size / 1e6 / result->seconds;
    std::printf("%10lld events  %8.1f MB  load %7.3f s  %7.1f MB/s  xmllint %7.3f s  %5.1f bytes/event\n",
                static_cast<long long>(result->events), size / 1e6, result->seconds,
                result->megabytesPerSecond, result->xmllint, result->bytesPerEvent);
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
        verdict(result.megabytesPerSecond >= 150, QString("%1 events: at least 150 MB/s").arg(result.events));
        verdict(result.xmllint > result.seconds, QString("%1 events: faster than xmllint --stream").arg(result.events));
        verdict(result.bytesPerEvent <= 48, QString("%1 events: at most 48 bytes per event").arg(result.events));
    }
    for (int i = 1; i < results.size(); ++i) {
        const double eventsRatio = double(results[i].events) / results[i - 1].events;
        const double timeRatio = results[i].seconds / results[i - 1].seconds;
        verdict(timeRatio <= eventsRatio * 1.0,
                QString("%1x the events cost %2x the time").arg(eventsRatio, 0, 'f', 1).arg(timeRatio, 0, 'f', 2));
    }
    return 0;
}
