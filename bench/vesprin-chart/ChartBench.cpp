// The event chart painting a big trace into images, its hit test, and the clock
// alignment of many nodes, with the real model and chart:
//
//   vesprin_chart_bench [--events N] [--packets N ...]
//
// Chart (default 10,000,000 events): one node of a synthetic trace with 8 tasks, in a
// 1600 x 900 chart with the external header column. Each figure is the best and the
// median of 20 full repaints into a QImage:
//  - fitted: zoomed out as far as the chart goes (goal: under 16 ms); the first paint,
//    which builds the node's summaries, is reported apart;
//  - zoomed in until a few hundred events are in view (goal: under 5 ms);
// with the events and summary entries that one paint visited; then the time of one hit
// test (eventAt at random positions).
// Alignment (default 25,000, 50,000 and 100,000 packets per node): 8 nodes whose traces
// share packets; the time to add the 8 nodes to a view, which aligns after each one, and
// to align the 8 once more (goal at 100,000: under 1 s, growing no faster than n log n).
#include "chartstage/ChartStage.h"
#include "model/Node.h"
#include "model/Tracer.h"
#include "model/TracerMessages.h"
#include "resources/VesprinResources.h"
#include "tracegen/SyntheticTrace.h"
#include "widgets/ViewerPrompt.h"
#include "widgets/chart/EventChart.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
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
    QList<qint64> packetCounts;
    const QStringList arguments = application.arguments().mid(1);
    for (int i = 0; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == "--events")
            events = arguments[i + 1].toLongLong();
        else if (arguments[i] == "--packets")
            packetCounts << arguments[i + 1].toLongLong();
    }
    if (packetCounts.isEmpty())
        packetCounts = {25000, 50000, 100000};

    SilentPrompt prompt;
    Tracer tracer(prompt);
    tracer.buildTables();
    const TraceTables tables = TraceTables::builtIn();
    if (events > 0 && !benchChart(events, tracer, prompt, tables))
        return 1;
    for (qint64 packets : packetCounts) {
        if (!benchAlignment(packets, tables))
            return 1;
    }
    return 0;
}
