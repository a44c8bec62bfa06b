// What the main window adds to opening a trace file: the time from the request to a
// painted window, against the model's own load of the same file.
//
//   vesprin-open-bench [--tasks <n>] [events ...]      (default: 1000000 10000000)
//
// For each event count it writes one node's synthetic trace into a temporary folder and
// measures, each in a fresh child process and three times (the best run counts):
//  - model: the Node alone reading the file;
//  - window: TracerWindow::openNodeTracefile on a shown main window, until the window
//    has processed its events and repainted.
//  - load: TracerWindow::openTracefiles, which reads the file on a worker thread while
//    the window goes on: the time until the node is shown, the longest the window's event
//    loop went without a turn meanwhile (reading, then adding and showing the node), and
//    how long a cancel made halfway through the file takes to end the load.
// With --tasks it does the same for a node that declares that many tasks.
// Goals, on CPU time (least disturbed by other load): for the first count the window
// costs at most 1.2 times the model; for every further count at most 1.2 times the
// model's time of the first count scaled by the events; the node of many tasks opens in
// the window within 2 s; while a file loads, the event loop turns at least every 100 ms
// until the node is added, and a cancel ends the load within 100 ms.
#include "model/Node.h"
#include "model/Project.h"
#include "model/Tracer.h"
#include "resources/VesprinResources.h"
#include "tracegen/SyntheticTrace.h"
#include "widgets/TraceLoad.h"
#include "widgets/TracerWindow.h"
#include "widgets/ViewerPrompt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include <sys/resource.h>

namespace {

constexpr int runs = 3;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A stopwatch of wall-clock and CPU time; prints "items wall cpu", the items being the
// events and tasks loaded.
class Stopwatch
{
public:
    Stopwatch()
        : cpuStart(cpuSeconds())
    {
        timer.start();
    }
    int report(int items) const
    {
        std::printf("%d %.6f %.6f\n", items, timer.nsecsElapsed() / 1e9, cpuSeconds() - cpuStart);
        return items > 0 ? 0 : 1;
    }

private:
    QElapsedTimer timer;
    double cpuStart;
};

int modelLoad(const QString& path)
{
    const TraceTables tables = TraceTables::builtIn();
    Project project(QFileInfo(path).absolutePath(), nullptr);
    try {
        const Stopwatch stopwatch;
        Node* node = new Node(path, &project, FROM_TRACER, tables);
        project.addNode(node);
        return stopwatch.report(node->eventCount() + node->tasks.size());
    } catch (const QString& message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }
}

// A shown main window over a viewer core of its own; the window goes before the projects.
class ShownViewer
{
public:
    ShownViewer()
        : tracer(prompt)
    {
        tracer.buildTables();
        window = std::make_unique<TracerWindow>(tracer, prompt, nullptr);
        window->resize(1280, 800);
        window->show();
        QApplication::processEvents();
    }
    ~ShownViewer()
    {
        window.reset();
        closeAll();
    }

    // The events and tasks of the nodes open.
    int items() const
    {
        int count = 0;
        for (const auto& project : tracer.projects())
            for (const auto& node : project->nodes)
                count += node->eventCount() + node->tasks.size();
        return count;
    }
    void closeAll()
    {
        for (const auto& project : tracer.projects().values())
            tracer.removeProject(project.data());
    }

    ConsolePrompt prompt;
    Tracer tracer;
    std::unique_ptr<TracerWindow> window;
};

int windowOpen(const QString& path)
{
    ShownViewer viewer;
    const Stopwatch stopwatch;
    viewer.window->openNodeTracefile(path, FROM_CMDLINE);
    QApplication::processEvents();
    viewer.window->repaint();
    return stopwatch.report(viewer.items());
}

// The longest time between two turns of the event loop while it runs until `done`.
qint64 longestGapMs(const std::function<bool()>& done)
{
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, sinceTurn.restart()); });
    ticker.start();
    while (!done())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::max(longest, sinceTurn.elapsed());
}

int windowLoad(const QString& path)
{
    ShownViewer viewer;
    TraceLoad& load = viewer.window->traceLoad();
    const auto loaded = [&load] { return !load.isLoading(); };
    qint64 gap = 0;
    int items = 0;
    {
        const Stopwatch stopwatch;
        viewer.window->openTracefiles({path}, FROM_CMDLINE);
        gap = longestGapMs(loaded);
        items = viewer.items();
        stopwatch.report(items);
    }
    viewer.closeAll();
    QElapsedTimer cancelled;
    QObject::connect(&load, &TraceLoad::progress, [&](qint64 bytesRead, qint64 totalBytes, const QString&) {
        if (!cancelled.isValid() && bytesRead >= totalBytes / 2) {
            cancelled.start();
            load.cancel();
        }
    });
    viewer.window->openTracefiles({path}, FROM_CMDLINE);
    longestGapMs(loaded);
    const qint64 cancelMs = cancelled.isValid() && viewer.tracer.projects().isEmpty() ? cancelled.elapsed() : -1;
    std::printf("%lld %lld\n", static_cast<long long>(gap), static_cast<long long>(cancelMs));
    return items > 0 ? 0 : 1;
}

struct Timing {
    double wall = -1;
    double cpu = -1;
};

// Runs one mode in fresh child processes; the best of the runs.
bool childTiming(const QString& program, const QString& mode, const QString& path, Timing* timing)
{
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, {mode, path});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return false;
        const QStringList fields = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(' ');
        if (fields.size() != 3)
            return false;
        const double wall = fields[1].toDouble();
        const double cpu = fields[2].toDouble();
        timing->wall = timing->wall < 0 ? wall : std::min(timing->wall, wall);
        timing->cpu = timing->cpu < 0 ? cpu : std::min(timing->cpu, cpu);
    }
    return true;
}

struct LoadTiming {
    Timing shown;
    qint64 longestGapMs = -1;
    qint64 cancelMs = -1; // -1 when the file was read before half of it could be cancelled
};

// Runs the load in fresh child processes; the best of the runs.
bool childLoadTiming(const QString& program, const QString& path, LoadTiming* timing)
{
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, {"--load", path});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return false;
        const QStringList lines = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split('\n');
        const QStringList fields = lines.value(0).split(' ');
        const QStringList responses = lines.value(1).split(' ');
        if (lines.size() != 2 || fields.size() != 3 || responses.size() != 2)
            return false;
        const auto least = [](double a, double b) { return a < 0 ? b : std::min(a, b); };
        timing->shown.wall = least(timing->shown.wall, fields[1].toDouble());
        timing->shown.cpu = least(timing->shown.cpu, fields[2].toDouble());
        timing->longestGapMs = qint64(least(double(timing->longestGapMs), responses[0].toDouble()));
        timing->cancelMs = std::max(timing->cancelMs, responses[1].toLongLong());
    }
    return true;
}

struct Result {
    qint64 events = 0;
    Timing model;
    Timing window;
    LoadTiming load;
};

// Times the model and the window on the file that the writer makes; the line it prints
// starts with the label.
bool measureFile(const QString& program, const QString& path, const std::function<bool(QIODevice&)>& writer,
                 const QString& label, Result* result)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !writer(file))
        return false;
    file.close();
    const bool measured = childTiming(program, "--model", path, &result->model)
                          && childTiming(program, "--window", path, &result->window)
                          && childLoadTiming(program, path, &result->load);
    QFile::remove(path);
    if (!measured)
        return false;
    std::printf("%s | model %7.3f s wall %7.3f s CPU | window %7.3f s wall %7.3f s CPU | "
                "window/model %.3f (CPU)\n",
                qPrintable(label), result->model.wall, result->model.cpu, result->window.wall, result->window.cpu,
                result->window.cpu / result->model.cpu);
    std::printf("%s | load: shown after %7.3f s wall, event loop waited at most %lld ms, cancel at half "
                "ended in %lld ms\n",
                qPrintable(label), result->load.shown.wall, static_cast<long long>(result->load.longestGapMs),
                static_cast<long long>(result->load.cancelMs));
    std::fflush(stdout);
    return true;
}

bool measure(const QString& program, const QString& folder, qint64 events, Result* result)
{
    SyntheticTrace::Options options;
    options.eventCount = events;
    result->events = events;
    return measureFile(program, folder + QString("/node1-%1.trace").arg(events),
                       [&](QIODevice& device) { return SyntheticTrace::write(device, options); },
                       QString("%1 events").arg(events, 10), result);
}

bool measureCrowd(const QString& program, const QString& folder, int tasks, Result* result)
{
    return measureFile(program, folder + QString("/crowd-%1.trace").arg(tasks),
                       [&](QIODevice& device) { return SyntheticTrace::writeTaskCrowd(device, tasks, 0); },
                       QString("%1 tasks ").arg(tasks, 10), result);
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
    initVesprinResources();
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() == 2 && arguments[0] == "--model")
        return modelLoad(arguments[1]);
    if (arguments.size() == 2 && arguments[0] == "--window")
        return windowOpen(arguments[1]);
    if (arguments.size() == 2 && arguments[0] == "--load")
        return windowLoad(arguments[1]);

    QList<qint64> counts;
    int tasks = 0;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--tasks" && i + 1 < arguments.size())
            tasks = arguments[++i].toInt();
        else
            counts << arguments[i].toLongLong();
    }
    if (counts.isEmpty())
        counts = {1000000, 10000000};
    QTemporaryDir folder;
    QVector<Result> results;
    for (qint64 count : counts) {
        Result result;
        if (!measure(application.applicationFilePath(), folder.path(), count, &result)) {
            std::fprintf(stderr, "could not measure %lld events\n", static_cast<long long>(count));
            return 1;
        }
        results << result;
    }
    const Result& first = results.first();
    verdict(first.window.cpu <= 1.2 * first.model.cpu,
            QString("%1 events: window at most 1.2x the model's load").arg(first.events));
    for (int i = 1; i < results.size(); ++i) {
        const double scale = double(results[i].events) / first.events;
        verdict(results[i].window.cpu <= 1.2 * scale * first.model.cpu,
                QString("%1 events: window at most 1.2x %2x the model's load of %3 events (%4x)")
                    .arg(results[i].events)
                    .arg(scale, 0, 'f', 0)
                    .arg(first.events)
                    .arg(results[i].window.cpu / (scale * first.model.cpu), 0, 'f', 3));
    }
    for (const Result& result : results) {
        verdict(result.load.longestGapMs <= 100 && result.load.cancelMs >= 0 && result.load.cancelMs <= 100,
                QString("%1 events: the event loop turns every 100 ms while loading, a cancel ends within 100 ms")
                    .arg(result.events));
    }
    if (tasks > 0) {
        Result crowd;
        if (!measureCrowd(application.applicationFilePath(), folder.path(), tasks, &crowd)) {
            std::fprintf(stderr, "could not measure %d tasks\n", tasks);
            return 1;
        }
        verdict(crowd.window.cpu < 2.0, QString("%1 declared tasks: window within 2 s").arg(tasks));
    }
    return 0;
}
