// The event chart painting a big trace into images, its hit test, and the clock
// alignment of many nodes, with the real model and chart:
//
//   vesprin-chart-bench [--events N] [--packets N ...] [--busy-start N] [--family N]
//                       [--family-events N]
//
// Chart (default 10,000,000 events): one node of a synthetic trace with 8 tasks, in a
// 1600 x 900 chart with the external header column. Each figure is the best and the
// median of 20 full repaints into a QImage:
//  - fitted: zoomed out as far as the chart goes (goal: under 16 ms); the first paint,
//    which builds the node's summaries, is reported apart;
//  - zoomed in until a few hundred events are in view (goal: under 5 ms);
// with the events and summary entries that one paint visited; then the time of one hit
// test (eventAt at random positions).
// Busy start (default 1,000,000 events; 0 leaves it out): two tasks take turns in runs
// of 400 us among N events 20 ns apart, then 2,000 events follow 100 ms apart; a 16 ms
// window of the busy part is painted as above, and its bars and those of 40 random
// frames of the busy part (linear and logarithmic) are held against the true runs.
// Family (default 0 members): traces of known runs of up to --family-events events
// (default 200,000) in stretches of random density, run length and task count, each
// painted at 40 random linear and 40 random logarithmic frames and its bars held
// against the runs; the frames with a column missing or spurious are listed.
// Alignment (default 25,000, 50,000 and 100,000 packets per node): 8 nodes whose traces
// share packets; the time to add the 8 nodes to a view, which aligns after each one, and
// to align the 8 once more (goal at 100,000: under 1 s, growing no faster than n log n).
#include "chartstage/BarTruth.h"
#include "chartstage/ChartStage.h"
#include "model/Node.h"
#include "model/Tracer.h"
#include "model/TracerMessages.h"
#include "resources/VesprinResources.h"
#include "tracegen/SyntheticTrace.h"
#include "tracegen/TaskRunTrace.h"
#include "widgets/ViewerPrompt.h"
#include "widgets/chart/EventChart.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int paints = 20;
constexpr int hitTests = 100000;
constexpr QSize chartSize(1600, 900);

// Tells nobody anything: the benchmark aligns clocks many times.
class SilentPrompt : public ConsolePrompt
{
public:
    void information(const QString&, const QString&) override {}
};

struct Timing {
    double best;
    double median;
};

template <typename Work>
Timing measure(int runs, Work work)
{
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

std::unique_ptr<Node> loadNode(const QString& path, const TraceTables& tables)
{
    try {
        return std::make_unique<Node>(path, nullptr, FROM_TRACER, tables);
    } catch (const QString& message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return nullptr;
    }
}

bool writeTrace(const QString& path, const SyntheticTrace::Options& options)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && SyntheticTrace::write(file, options);
}

class ChartBench
{
public:
    ChartBench(Tracer& tracer, ViewerPrompt& prompt, Node* node)
        : stage(prompt)
        , root(stage.root)
        , chart(&stage.chartOver(tracer, {node}, "/bench/project"))
    {
        chart->setAttribute(Qt::WA_DontShowOnScreen);
        chart->resize(chartSize);
        chart->show();
        QApplication::processEvents();
        image = QImage(chart->viewport()->size(), QImage::Format_RGB32);
    }

    void paint()
    {
        QPainter painter(&image);
        chart->paintChart(painter, image.rect());
    }

    void report(const char* what, double goal)
    {
        const Timing timing = measure(paints, [this] { paint(); });
        const ChartPaintStatistics& visited = chart->lastPaintStatistics();
        std::printf("%-28s best %7.2f ms  median %7.2f ms  (goal < %.0f ms: %s)  events %lld, summary entries %lld\n",
                    what, timing.best, timing.median, goal, timing.median < goal ? "met" : "MISSED",
                    static_cast<long long>(visited.eventsVisited), static_cast<long long>(visited.summaryEntries));
    }

    EventChart& view() const { return *chart; }
    const ViewNode& node() const { return stage.viewNode(0); }

    void run()
    {
        const ViewNode& viewNode = stage.viewNode(0);
        while (chart->zoomOut()) {
        }
        std::printf("chart %dx%d, scale %.3g px/ns, content %lld px\n", chartSize.width(), chartSize.height(),
                    chart->scale(), static_cast<long long>(chart->contentWidth()));
        const Timing first = measure(1, [this] { paint(); });
        std::printf("%-28s %7.2f ms (builds the summaries)\n", "fitted, first paint", first.best);
        report("fitted", 16);

        // Zoom in until a few hundred events lie in the viewport's width.
        const Node& node = *viewNode.node;
        const double perNs = double(node.eventCount()) / double(root.endTime());
        while (chart->viewport()->width() / chart->scale() * perNs > 300 && chart->zoomIn()) {
        }
        chart->setHorizontalValue(chart->contentWidth() / 2);
        report("zoomed in", 5);

        QRandomGenerator random(7);
        const double end = double(root.endTime());
        int hits = 0;
        const Timing lookups = measure(1, [&] {
            for (int i = 0; i < hitTests; ++i)
                hits += chart->eventAt(viewNode, random.generateDouble() * end, -1) >= 0;
        });
        std::printf("%-28s %7.3f us per look-up (%d of %d hit a bar)\n", "hit test (binary search)",
                    lookups.best * 1000 / hitTests, hits, hitTests);
    }

private:
    ChartStage stage;
    ViewRoot& root;
    EventChart* chart;
    QImage image;
};

bool benchChart(qint64 events, Tracer& tracer, ViewerPrompt& prompt, const TraceTables& tables)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("node1.trace");
    SyntheticTrace::Options options;
    options.eventCount = events;
    options.taskCount = 8;
    std::printf("writing and reading a trace of %lld events ...\n", static_cast<long long>(events));
    std::fflush(stdout);
    if (!writeTrace(path, options))
        return false;
    std::unique_ptr<Node> node = loadNode(path, tables);
    if (!node)
        return false;
    QFile::remove(path);
    ChartBench(tracer, prompt, node.get()).run();
    return true;
}

std::unique_ptr<Node> loadRuns(const TaskRunTrace::Options& options, std::vector<TaskRunTrace::Run>& runs,
                               const TraceTables& tables)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("runs.trace");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !TaskRunTrace::write(file, options, runs))
        return nullptr;
    file.close();
    return loadNode(path, tables);
}

struct FrameTally {
    int frames = 0;
    int wrong = 0;
    BarTruth::Count columns;

    void count(const BarTruth& truth, const QString& what)
    {
        const BarTruth::Count found = truth.paintAndCount();
        ++frames;
        columns.add(found);
        if (found.missing == 0 && found.spurious == 0)
            return;
        if (++wrong <= 20)
            std::printf("  wrong: %s, %s\n", qPrintable(what), qPrintable(truth.describe(found)));
    }

    void report(const char* what) const
    {
        std::printf("%-28s %d frames, %d wrong; columns %lld, missing %lld, spurious %lld\n", what, frames, wrong,
                    static_cast<long long>(columns.expected), static_cast<long long>(columns.missing),
                    static_cast<long long>(columns.spurious));
    }
};

bool benchBusyStart(qint64 busyEvents, Tracer& tracer, ViewerPrompt& prompt, const TraceTables& tables)
{
    constexpr qint64 window = 16000000;
    TaskRunTrace::Options options;
    options.taskCount = 2;
    options.stretches = {{busyEvents, 20, 20, 400000}, {2000, 100000000, 100000000, 0}};
    std::vector<TaskRunTrace::Run> runs;
    std::printf("busy start of %lld events 20 ns apart, then 2,000 events 100 ms apart ...\n",
                static_cast<long long>(busyEvents));
    std::fflush(stdout);
    std::unique_ptr<Node> node = loadRuns(options, runs, tables);
    if (!node)
        return false;
    ChartBench bench(tracer, prompt, node.get());
    EventChart& chart = bench.view();
    const BarTruth truth(chart, bench.node(), runs);
    while (chart.zoomOut()) {
    }
    const int width = chart.viewport()->width() - chart.headerOffset();
    while (width / chart.scale() > window && chart.zoomIn()) {
    }
    const double middle = double(busyEvents / 2 * 20);
    chart.setHorizontalValue(static_cast<qint64>(middle * chart.scale()) - width / 2);
    std::printf("window %.2f ms, %.3f us per pixel\n", width / chart.scale() / 1e6, 1e-3 / chart.scale());
    bench.report("busy start, 16 ms window", 16);
    FrameTally tally;
    tally.count(truth, "16 ms window");
    tally.report("busy start, 16 ms window");
    // Frames inside the busy part, which the random frames of a trace with a long idle
    // tail seldom show.
    QRandomGenerator random(17);
    FrameTally busy;
    for (const bool linear : {true, false}) {
        chart.setLinearMode(linear);
        for (int frame = 0; frame < 20; ++frame) {
            while (chart.zoomOut()) {
            }
            const int steps = 20 + int(random.bounded(linear ? 80 : 60));
            for (int step = 0; step < steps && chart.zoomIn(); ++step) {
            }
            const int event = int(random.bounded(int(busyEvents)));
            const double at = linear ? double(node->relTs(event)) : double(node->events.at(event).logPos);
            chart.setHorizontalValue(std::max<qint64>(0, static_cast<qint64>(at * chart.scale()) - width / 2));
            busy.count(truth, QString("busy part"));
        }
    }
    busy.report("busy start, random frames");
    return true;
}

bool benchFamily(int members, qint64 mostEvents, Tracer& tracer, ViewerPrompt& prompt, const TraceTables& tables)
{
    constexpr int framesPerAxis = 40;
    FrameTally tally;
    qint64 events = 0;
    for (int member = 1; member <= members; ++member) {
        QRandomGenerator sizes{quint32(member)};
        const qint64 wanted = static_cast<qint64>(std::exp(std::log(1000.0) + sizes.generateDouble()
                                                                 * (std::log(double(mostEvents)) - std::log(1000.0))));
        const TaskRunTrace::Options options = TaskRunTrace::random(quint32(member), wanted);
        std::vector<TaskRunTrace::Run> runs;
        std::unique_ptr<Node> node = loadRuns(options, runs, tables);
        if (!node)
            return false;
        events += node->eventCount();
        ChartBench bench(tracer, prompt, node.get());
        const BarTruth truth(bench.view(), bench.node(), runs);
        QRandomGenerator random{quint32(member)};
        for (const bool linear : {true, false}) {
            bench.view().setLinearMode(linear);
            for (int frame = 0; frame < framesPerAxis; ++frame) {
                truth.pickFrame(random);
                tally.count(truth, QString("member %1 (%2 events, %3 tasks)")
                                       .arg(member)
                                       .arg(node->eventCount())
                                       .arg(options.taskCount));
            }
        }
    }
    std::printf("family of %d traces, %lld events\n", members, static_cast<long long>(events));
    tally.report("family");
    return true;
}

// Events per node that give about this many packet events pairs per node: a tenth of
// the generator's steps carry a packet of which a node of 8 takes part in 3, and a
// step writes 1.25 events on average.
qint64 eventsForPackets(qint64 packets)
{
    return packets * 50 / 3;
}

bool benchAlignment(qint64 packets, const TraceTables& tables)
{
    constexpr int nodeCount = 8;
    QTemporaryDir folder;
    const QStringList paths = SyntheticTrace::writeProject(folder.path(), nodeCount, eventsForPackets(packets));
    std::vector<std::unique_ptr<Node>> nodes;
    qint64 packetEvents = 0;
    for (const QString& path : paths) {
        nodes.push_back(loadNode(path, tables));
        if (!nodes.back())
            return false;
        for (int i = 0; i < nodes.back()->eventCount(); ++i)
            packetEvents += isPacketEvent(nodes.back()->events.at(i).type);
    }
    SilentPrompt prompt;
    ViewRoot root(prompt);
    const Timing adding = measure(1, [&] {
        for (const auto& node : nodes)
            root.addNode(node.get());
    });
    const Timing again = measure(3, [&] { root.synchronizeClocks(); });
    std::printf("8 nodes, %7lld packets per node: adding them %8.1f ms (goal < 1000 ms: %s), aligning again %7.1f ms\n",
                static_cast<long long>(packetEvents / 2 / nodeCount), adding.best,
                adding.best < 1000 ? "met" : "MISSED", again.median);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    initVesprinResources();
    qint64 events = 10000000;
    qint64 busyEvents = 1000000;
    int familyMembers = 0;
    qint64 familyEvents = 200000;
    QList<qint64> packetCounts;
    const QStringList arguments = application.arguments().mid(1);
    for (int i = 0; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == "--events")
            events = arguments[i + 1].toLongLong();
        else if (arguments[i] == "--packets")
            packetCounts << arguments[i + 1].toLongLong();
        else if (arguments[i] == "--busy-start")
            busyEvents = arguments[i + 1].toLongLong();
        else if (arguments[i] == "--family")
            familyMembers = arguments[i + 1].toInt();
        else if (arguments[i] == "--family-events")
            familyEvents = arguments[i + 1].toLongLong();
    }
    if (packetCounts.isEmpty())
        packetCounts = {25000, 50000, 100000};

    SilentPrompt prompt;
    Tracer tracer(prompt);
    tracer.buildTables();
    const TraceTables tables = TraceTables::builtIn();
    if (events > 0 && !benchChart(events, tracer, prompt, tables))
        return 1;
    if (busyEvents > 0 && !benchBusyStart(busyEvents, tracer, prompt, tables))
        return 1;
    if (familyMembers > 0 && !benchFamily(familyMembers, familyEvents, tracer, prompt, tables))
        return 1;
    for (qint64 packets : packetCounts) {
        if (!benchAlignment(packets, tables))
            return 1;
    }
    return 0;
}
