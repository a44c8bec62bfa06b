// The event list of a node view over a big node, in the shown main window:
//
//   vesprin-list-bench [--events N]      (default 10,000,000)
//
// It writes one node of a synthetic trace with 8 tasks (node 1) and a small node of the
// same folder (node 2), opens both into the project's node view, maximised in a
// 1600 x 1000 main window, and zooms the chart in to a few hundred events, so that it
// follows every scroll of the list. It runs offscreen unless QT_QPA_PLATFORM says
// otherwise (under Xvfb: QT_QPA_PLATFORM=xcb xvfb-run -a ...). It measures:
//  - data(): the CPU time of one call (all columns, the roles a paint asks for) on the
//    first rows and on the last ones: the same at any row;
//  - switching the view to the big node (its list gets the model of all its rows), time
//    and resident memory: the list's row height is fixed before any model arrives;
//  - a repaint of the list's and of the chart's viewport at random places;
//  - frames: one step, then the window's events processed until it has painted. Steps:
//    scrolling a page down, dragging the scroll bar's handle to random places, and
//    clicking a row of the list (selecting its event: the chart paints the selection
//    and the property browser shows the event). Every frame must paint the list and the
//    chart once, and the chart must show the selected event;
//  - the widths of the list's number, time, second-argument and delta columns on the big
//    node, against the widest text each can show for it and the texts of its last rows:
//    none may be cut;
//  - keys typed into the list, one a frame, each its own search (the list goes to the
//    next row of its current column whose text starts with what was typed): letters, which
//    no row shows, and digits into the number, time and delta columns, with the cost of
//    the model's search alone beside the frame's (which moves the list and the chart as a
//    drag of the scroll bar does, and selects the row); then event numbers typed whole, at
//    a typist's pace, and the row the list reached for each.
// Each figure is given in wall-clock time and in the thread's CPU time, the latter
// undisturbed by other load on the machine; goal for every frame: under 16 ms.
#include "ThreadClock.h"
#include "model/Node.h"
#include "model/Project.h"
#include "model/Tracer.h"
#include "resources/VesprinResources.h"
#include "tracegen/SyntheticTrace.h"
#include "widgets/NodeViewWindow.h"
#include "widgets/TracerWindow.h"
#include "widgets/ViewerPrompt.h"
#include "widgets/chart/ChartScene.h"
#include "widgets/chart/EventChart.h"
#include "widgets/view/EventListModel.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QStyle>
#include <QMdiArea>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <time.h>
#include <unistd.h>

namespace {

constexpr double frameMs = 16.0;
constexpr int framesPerKind = 200;
constexpr int dataCalls = 200000;
constexpr int keysPerKind = 20;
constexpr int numbersTyped = 10;

// Tells nobody anything: the two nodes' clocks are aligned without a box.
class SilentPrompt : public ConsolePrompt
{
public:
    void information(const QString&, const QString&) override {}
};

double residentMegabytes()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0) : 0;
}

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

struct Summary {
    double median = 0;
    double p99 = 0;
    double worst = 0;
    int over = 0;
};

Summary summarize(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    Summary summary;
    summary.median = ms[ms.size() / 2];
    summary.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    summary.worst = ms.back();
    summary.over = int(std::count_if(ms.begin(), ms.end(), [](double t) { return t >= frameMs; }));
    return summary;
}

class Stopwatch
{
public:
    Stopwatch()
        : cpuStart(threadMilliseconds())
    {
        timer.start();
    }
    double wallMs() const { return timer.nsecsElapsed() / 1e6; }
    double cpuMs() const { return threadMilliseconds() - cpuStart; }

private:
    QElapsedTimer timer;
    double cpuStart;
};

struct Samples {
    void add(const Stopwatch& stopwatch)
    {
        wall.push_back(stopwatch.wallMs());
        cpu.push_back(stopwatch.cpuMs());
    }
    std::vector<double> wall;
    std::vector<double> cpu;
};

bool writeTrace(const QString& path, int nodeId, qint64 events)
{
    QFile file(path);
    SyntheticTrace::Options options;
    options.nodeId = nodeId;
    options.nodeCount = 2;
    options.eventCount = events;
    options.taskCount = 8;
    return file.open(QIODevice::WriteOnly) && SyntheticTrace::write(file, options);
}

class ListBench
{
public:
    ListBench(NodeViewWindow& view, Node& big, Node& small)
        : view(view)
        , big(big)
        , small(small)
        , list(*view.eventList())
        , bar(*list.verticalScrollBar())
        , chart(*view.chart())
        , listPaints(list.viewport())
        , chartPaints(chart.viewport())
    {
    }

    void run()
    {
        dataCost();
        switchingNodes();
        columnWidths();
        zoomChartTo(300);
        paintAtRandom("paint the list", list.viewport());
        paintAtRandom("paint the chart", chart.viewport());
        frames("scroll a page down", [this](int) { bar.triggerAction(QAbstractSlider::SliderPageStepAdd); });
        bar.setSliderDown(true);
        frames("drag to a random place", [this](int) { bar.setSliderPosition(randomRow()); });
        bar.setSliderDown(false);
        settle();
        selections();
        typing();
        typingEventNumbers();
    }

private:
    int randomRow() { return random.bounded(big.eventCount()); }

    void settle()
    {
        for (int round = 0; round < 3; ++round)
            QApplication::processEvents();
    }

    void dataCost()
    {
        const EventListModel model(&big);
        const int roles[] = {Qt::DisplayRole, Qt::DecorationRole, Qt::TextAlignmentRole, Qt::BackgroundRole,
                             Qt::ForegroundRole, Qt::FontRole, Qt::CheckStateRole};
        // The best of five rounds: the machine's other load only ever adds.
        auto perCall = [&](int firstRow) {
            double best = 0;
            for (int round = 0; round < 5; ++round) {
                const Stopwatch stopwatch;
                int calls = 0;
                for (int i = 0; calls < dataCalls; ++i) {
                    const QModelIndex index = model.index(firstRow + i % 1000, i % EventListModel::ColumnCount);
                    for (int role : roles)
                        calls += model.data(index, role).isValid() || true;
                }
                const double us = stopwatch.cpuMs() * 1000.0 / calls;
                best = round == 0 ? us : std::min(best, us);
            }
            return best;
        };
        const double first = perCall(0);
        const double last = perCall(big.eventCount() - 1000);
        std::printf("%-26s %6.3f us CPU per call on the first rows, %6.3f us on the last rows (%s)\n", "data()", first, last,
                    last < 1.5 * first + 0.05 ? "constant" : "GROWS");
    }

    // The list gets the model of all the big node's rows.
    void switchingNodes()
    {
        QComboBox& selector = *view.nodeSelector();
        const int bigEntry = selector.findData(big.fileName);
        const int smallEntry = selector.findData(small.fileName);
        Samples samples;
        double grown = 0;
        for (int round = 0; round < 5; ++round) {
            selector.setCurrentIndex(smallEntry);
            settle();
            const double before = residentMegabytes();
            const Stopwatch stopwatch;
            selector.setCurrentIndex(bigEntry);
            QApplication::processEvents();
            samples.add(stopwatch);
            grown = std::max(grown, residentMegabytes() - before);
        }
        std::printf("%-26s wall: median %5.2f ms | CPU: median %5.2f ms | resident memory grew by %.0f MB at most (%d rows)\n",
                    "switch to the big node", summarize(samples.wall).median, summarize(samples.cpu).median, grown,
                    list.model()->rowCount());
    }

    // A few hundred of the big node's events across the chart.
    void zoomChartTo(double events)
    {
        const double perNs = double(big.eventCount()) / double(big.totalTime);
        auto inView = [&] { return chart.viewport()->width() / chart.scale() * perNs; };
        while (inView() < events && chart.zoomOut()) {
        }
        while (inView() > events && chart.zoomIn()) {
        }
        bar.setValue(randomRow());
        settle();
        std::printf("list %dx%d px (%d rows), chart %dx%d px at %.3g px/ns (about %.0f events across)\n",
                    list.viewport()->width(), list.viewport()->height(), list.viewport()->height() / list.rowHeight(0),
                    chart.viewport()->width(), chart.viewport()->height(), chart.scale(), inView());
    }

    // A repaint of the widget at random places of the list.
    void paintAtRandom(const char* what, QWidget* widget)
    {
        Samples samples;
        for (int i = 0; i < framesPerKind; ++i) {
            bar.setValue(randomRow());
            settle();
            const Stopwatch stopwatch;
            widget->repaint();
            samples.add(stopwatch);
        }
        report(what, samples, true);
    }

    // One step a frame; the frame ends when the window's events are processed.
    void frames(const char* what, const std::function<void(int)>& step, const std::function<void()>& before = {})
    {
        Samples samples;
        int framesPainted = 0;
        int listPainted = 0;
        int chartPainted = 0;
        for (int i = 0; i < framesPerKind; ++i) {
            if (before)
                before();
            const int lists = listPaints.count;
            const int charts = chartPaints.count;
            const Stopwatch stopwatch;
            step(i);
            QApplication::processEvents();
            samples.add(stopwatch);
            framesPainted += listPaints.count > lists && chartPaints.count > charts;
            listPainted += listPaints.count - lists;
            chartPainted += chartPaints.count - charts;
        }
        report(what, samples, framesPainted == framesPerKind);
        std::printf("%-26s paints a frame: list %.2f, chart %.2f\n", "", double(listPainted) / framesPerKind,
                    double(chartPainted) / framesPerKind);
    }

    void report(const char* what, const Samples& samples, bool painted)
    {
        const Summary wall = summarize(samples.wall);
        const Summary cpu = summarize(samples.cpu);
        std::printf("%-26s wall: median %5.2f p99 %6.2f worst %6.2f ms | CPU: median %5.2f p99 %5.2f worst %5.2f ms"
                    " | %d of %d frames at %.0f ms or more CPU (%s)%s\n",
                    what, wall.median, wall.p99, wall.worst, cpu.median, cpu.p99, cpu.worst, cpu.over, int(samples.cpu.size()),
                    frameMs, cpu.over == 0 ? "met" : "MISSED", painted ? "" : " - NOT EVERY FRAME PAINTED");
        std::fflush(stdout);
    }

    void click(QWidget* widget, const QPoint& at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }

    // A column is wide enough for a text when the text fits between the cell's margins.
    void columnWidths()
    {
        const auto* model = qobject_cast<const EventListModel*>(list.model());
        const int margins = 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
        const auto fits = [&](int column, const QString& text) {
            return list.fontMetrics().horizontalAdvance(text) + margins <= list.columnWidth(column);
        };
        bool allFit = true;
        for (const int column : {EventListModel::NumberColumn, EventListModel::TimestampColumn,
                                 EventListModel::Argument2Column, EventListModel::DeltaColumn}) {
            const QString widest = model->widestText(column);
            bool fit = fits(column, widest);
            for (int row = big.eventCount() - 100; row < big.eventCount(); ++row)
                fit = fits(column, model->index(row, column).data().toString()) && fit;
            std::printf("%-30s column %d: %d px for \"%s\"%s\n", "", column, list.columnWidth(column),
                        qPrintable(widest), fit ? "" : " (cut)");
            allFit = allFit && fit;
        }
        std::printf("%-30s %s\n", "column widths", allFit ? "met: no number cut" : "MISSED: numbers cut");
        std::fflush(stdout);
    }

    // A click on the middle row of the list at a random place selects its event; the
    // chart must show the selected event's bar.
    void selections()
    {
        int shown = 0;
        int selected = 0;
        const ViewNode& viewNode = *static_cast<ViewNode*>(view.root()->childById(big.id));
        frames(
            "click a row (select)",
            [&](int) {
                const int row = list.rowAt(list.viewport()->height() / 2);
                click(list.viewport(), QPoint(list.columnViewportPosition(1) + 5, list.rowViewportPosition(row) + 5));
                const NodeViewState state = view.nodeStates().value(big.fileName);
                selected += state.selectionFirst == row && state.selectionLast == row;
                const ChartFrame frame = chart.scene().frame;
                const qint64 x = frame.paintedX(frame.axisPosition(viewNode, row));
                shown += x >= 0 && x < frame.viewport.width() - frame.header;
            },
            [this] {
                bar.setValue(randomRow());
                settle();
            });
        std::printf("%-30s %d of %d selections reached the chart, %d of %d selected events in the chart's view\n", "",
                    selected, framesPerKind, shown, framesPerKind);
    }

    void type(QChar character)
    {
        const int key = character.toUpper().unicode(); // Qt::Key_0 to Qt::Key_9, Qt::Key_A to Qt::Key_Z
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
        QApplication::sendEvent(&list, &press);
        QApplication::sendEvent(&list, &release);
    }

    // Waits until the list takes the next key as the start of a new search.
    void pauseTyping()
    {
        QThread::msleep(QApplication::keyboardInputInterval() + 50);
        settle();
    }

    // One key a frame, each the start of a new search in the current column.
    void typing()
    {
        struct Kind {
            const char* what;
            int column;
            QString keys;
        };
        const Kind kinds[] = {{"type letters (time)", EventListModel::TimestampColumn, "abcdefghijklmnopqrstuvwxyz"},
                              {"type digits (number)", EventListModel::NumberColumn, "123456789"},
                              {"type digits (time)", EventListModel::TimestampColumn, "0123456789"},
                              {"type digits (delta)", EventListModel::DeltaColumn, "0123456789"}};
        list.setFocus();
        QAbstractItemModel& model = *list.model();
        for (const Kind& kind : kinds) {
            Samples samples;
            Samples searches;
            int moved = 0;
            for (int i = 0; i < keysPerKind; ++i) {
                list.setCurrentIndex(model.index(randomRow(), kind.column));
                pauseTyping();
                const int before = list.currentIndex().row();
                const QChar key = kind.keys.at(random.bounded(kind.keys.size()));
                // The search alone, as the list asks it for a key that starts a search:
                // from the row after the current one.
                const Stopwatch search;
                model.match(model.index((before + 1) % model.rowCount(), kind.column), Qt::DisplayRole, QString(key));
                searches.add(search);
                const Stopwatch stopwatch;
                type(key);
                QApplication::processEvents();
                samples.add(stopwatch);
                moved += list.currentIndex().row() != before;
            }
            report(kind.what, samples, true);
            const Summary search = summarize(searches.cpu);
            std::printf("%-26s the list moved on %d of %d keys; the search alone: CPU median %.2f worst %.2f ms\n", "",
                        moved, keysPerKind, search.median, search.worst);
        }
    }

    // Event numbers typed whole, 100 ms a key: the list must stand on each number's row.
    void typingEventNumbers()
    {
        int reached = 0;
        const Stopwatch stopwatch;
        for (int i = 0; i < numbersTyped; ++i) {
            list.setCurrentIndex(list.model()->index(randomRow(), EventListModel::NumberColumn));
            pauseTyping();
            const int row = randomRow();
            for (const QChar digit : QString::number(row + 1)) {
                type(digit);
                QApplication::processEvents();
                QThread::msleep(100);
            }
            reached += list.currentIndex().row() == row;
        }
        std::printf("%-26s %d of %d event numbers typed whole reached their row (%.1f s)\n", "type event numbers",
                    reached, numbersTyped, stopwatch.wallMs() / 1000);
        std::fflush(stdout);
    }

    NodeViewWindow& view;
    Node& big;
    Node& small;
    QTableView& list;
    QScrollBar& bar;
    EventChart& chart;
    PaintCounter listPaints;
    PaintCounter chartPaints;
    QRandomGenerator random{7};
};

int run(qint64 events)
{
    QTemporaryDir folder;
    const QString bigPath = folder.filePath("node1.trace");
    const QString smallPath = folder.filePath("node2.trace");
    std::printf("writing and reading a trace of %lld events ...\n", static_cast<long long>(events));
    std::fflush(stdout);
    if (!writeTrace(bigPath, 1, events) || !writeTrace(smallPath, 2, 1000))
        return 1;
    SilentPrompt prompt;
    Tracer tracer(prompt);
    tracer.buildTables();
    int result = 1;
    {
        TracerWindow window(tracer, prompt, nullptr);
        window.resize(1600, 1000);
        window.show();
        QApplication::processEvents();
        QElapsedTimer opening;
        opening.start();
        window.openNodeTracefile(bigPath, FROM_CMDLINE);
        window.openNodeTracefile(smallPath, FROM_CMDLINE);
        QApplication::processEvents();
        std::printf("opened in %.1f s, resident %.0f MB\n", opening.nsecsElapsed() / 1e9, residentMegabytes());
        QFile::remove(bigPath);
        QFile::remove(smallPath);
        const QList<NodeViewWindow*> views = window.nodeViews();
        if (views.size() == 1 && views.first()->project()->nodes.size() == 2) {
            NodeViewWindow& view = *views.first();
            view.showMaximized();
            QApplication::processEvents();
            Project& project = *view.project();
            ListBench(view, *project.nodeById(1), *project.nodeById(2)).run();
            result = 0;
        }
    }
    for (const auto& project : tracer.projects().values())
        tracer.removeProject(project.data());
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    initVesprinResources();
    qint64 events = 10000000;
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() == 2 && arguments[0] == "--events")
        events = arguments[1].toLongLong();
    std::printf("platform %s\n", qPrintable(QApplication::platformName()));
    return run(events);
}
