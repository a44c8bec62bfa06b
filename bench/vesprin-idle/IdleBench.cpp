// Whether a viewer left alone stays idle, with big traces open and after a user has
// worked in it:
//
//   vesprin-idle-bench [--events N] [--nodes N] [--seconds S] [--apart]
//
// (default 4 nodes of 2,500,000 events, 20 s). It writes the nodes' synthetic traces
// into one folder (one project: one node view of all nodes), or with --apart each into a
// folder of its own (a project and a node view each, tiled), and opens them all at once
// into a shown 1600 x 1000 main window, read on the worker thread as the program does.
// Then it plays the user: in every view it hovers across the list and the chart, shows
// an event's tooltip, selects a row, scrolls the list with the wheel and zooms the chart
// out; it resizes the window and back, and leaves the cursor on a bar of the last chart
// with its tooltip shown. After 2 s it measures S idle seconds: per thread of the
// process the CPU time (to the nanosecond from /proc/self/task/*/schedstat, and in clock
// ticks, utime + stime of .../stat) and the times it woke up, and the events the GUI
// thread delivered, by type, with the receivers of timer events. It runs offscreen
// unless QT_QPA_PLATFORM says otherwise; the X event thread exists under X only:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/vesprin-idle-bench
// Goal: all threads together under 0.1 % of a core, and no paint while idle.
#include "model/Project.h"
#include "model/Tracer.h"
#include "resources/VesprinResources.h"
#include "tracegen/SyntheticTrace.h"
#include "widgets/NodeViewWindow.h"
#include "widgets/TraceLoad.h"
#include "widgets/TracerWindow.h"
#include "widgets/ViewerPrompt.h"
#include "widgets/chart/EventChart.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMetaEnum>
#include <QMdiArea>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QtTest>

#include <cstdio>

#include <unistd.h>

namespace {

// What one thread of this process has used so far.
struct ThreadUse {
    QString name;
    qint64 ticks = 0; // utime + stime, in clock ticks
    qint64 runNs = 0; // time on a processor, to the nanosecond
    qint64 runs = 0; // times it was put on a processor: its wake-ups
};

QMap<int, ThreadUse> threadUses()
{
    QMap<int, ThreadUse> uses;
    const QDir tasks("/proc/self/task");
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(tid + "/stat"));
        QFile schedstat(tasks.filePath(tid + "/schedstat"));
        QFile comm(tasks.filePath(tid + "/comm"));
        if (!stat.open(QIODevice::ReadOnly) || !schedstat.open(QIODevice::ReadOnly) || !comm.open(QIODevice::ReadOnly))
            continue;
        ThreadUse use;
        use.name = QString::fromUtf8(comm.readAll().trimmed());
        // The fields after the name in parentheses start with the state, field 3: utime
        // and stime are fields 14 and 15.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            continue;
        use.ticks = fields[11].toLongLong() + fields[12].toLongLong();
        // schedstat: time on a processor (ns), time waiting for one (ns), times run.
        const QList<QByteArray> scheduled = schedstat.readAll().trimmed().split(' ');
        if (scheduled.size() < 3)
            continue;
        use.runNs = scheduled[0].toLongLong();
        use.runs = scheduled[2].toLongLong();
        uses.insert(tid.toInt(), use);
    }
    return uses;
}

// The events the GUI thread delivers while it counts: by type, and timer events by the
// class of their receiver.
class EventTally : public QObject
{
public:
    EventTally() { qApp->installEventFilter(this); }
    QMap<int, int> byType;
    QMap<QString, int> timersByReceiver;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        ++byType[event->type()];
        if (event->type() == QEvent::Timer)
            ++timersByReceiver[receiver->metaObject()->className()];
        return false;
    }
};

class SilentPrompt : public ConsolePrompt
{
public:
    void information(const QString&, const QString&) override {}
};

QPoint inWindow(QWidget* widget, const QPoint& at)
{
    return widget->mapTo(widget->window(), at);
}

void moveMouse(QWidget* widget, const QPoint& at)
{
    QTest::mouseMove(widget->window()->windowHandle(), inWindow(widget, at));
    QApplication::processEvents();
}

// The mouse glides across the widget from its top left to its bottom right.
void hoverAcross(QWidget* widget)
{
    constexpr int steps = 40;
    for (int step = 1; step < steps; ++step)
        moveMouse(widget, QPoint(widget->width() * step / steps, widget->height() * step / steps));
}

// Moves the mouse along the chart's rows until a tooltip shows; false when none does.
bool showChartToolTip(EventChart& chart)
{
    QWidget* canvas = chart.viewport();
    for (int y = 5; y < canvas->height(); y += 7)
        for (int x = canvas->width() / 2; x < canvas->width(); x += 25) {
            moveMouse(canvas, QPoint(x, y));
            if (QToolTip::isVisible())
                return true;
        }
    return false;
}

void wheel(QWidget* widget, int notches)
{
    const QPoint at(widget->width() / 2, widget->height() / 2);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    QApplication::processEvents();
}

// A user's few minutes in a view: hovering, a tooltip, a selection, scrolling, zooming.
void workIn(TracerWindow& window, NodeViewWindow& view)
{
    window.viewArea()->setActiveSubWindow(&view);
    QTableView& list = *view.eventList();
    EventChart& chart = *view.chart();
    hoverAcross(list.viewport());
    QTest::qWait(800); // the list's own tooltip wakes up
    hoverAcross(chart.viewport());
    showChartToolTip(chart);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow(list.viewport(), QPoint(60, 30)));
    wheel(list.viewport(), 3);
    for (int zoom = 0; zoom < 4; ++zoom)
        window.action(TracerWindow::ZoomOut)->trigger();
    QApplication::processEvents();
    hoverAcross(chart.viewport());
}

// Prints each thread's use between the two readings; the processor time of them all, in ns.
qint64 printUse(const QMap<int, ThreadUse>& before, const QMap<int, ThreadUse>& after, double seconds, int guiTid)
{
    qint64 totalNs = 0;
    for (auto it = after.begin(); it != after.end(); ++it) {
        const ThreadUse start = before.value(it.key(), ThreadUse());
        const qint64 ns = it->runNs - start.runNs;
        totalNs += ns;
        std::printf("  thread %-7d %-16s %8.3f ms CPU (%6.3f %% of a core, %3lld ticks)  %6.2f wake-ups/s%s\n",
                    it.key(), qPrintable(it->name), ns / 1e6, ns / 1e7 / seconds,
                    static_cast<long long>(it->ticks - start.ticks), (it->runs - start.runs) / seconds,
                    it.key() == guiTid ? "  (GUI thread)" : "");
    }
    return totalNs;
}

// Lets the GUI thread's event loop run for the seconds and tells what it cost.
bool measureIdle(double seconds)
{
    threadUses(); // the first reading costs more than the next ones
    const QMap<int, ThreadUse> before = threadUses();
    EventTally tally;
    QEventLoop idle;
    QTimer::singleShot(int(seconds * 1000), &idle, &QEventLoop::quit);
    idle.exec();
    const QMap<int, ThreadUse> after = threadUses();
    std::printf("idle for %.0f s:\n", seconds);
    const qint64 totalNs = printUse(before, after, seconds, int(gettid()));
    std::printf("  events delivered on the GUI thread:");
    const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
    for (auto it = tally.byType.begin(); it != tally.byType.end(); ++it)
        std::printf(" %s x%d", types.valueToKey(it.key()), it.value());
    std::printf("\n  timer events by receiver:");
    for (auto it = tally.timersByReceiver.begin(); it != tally.timersByReceiver.end(); ++it)
        std::printf(" %s x%d", qPrintable(it.key()), it.value());
    const double percent = totalNs / 1e7 / seconds;
    const int paints = tally.byType.value(QEvent::Paint) + tally.byType.value(QEvent::UpdateRequest);
    const bool met = percent < 0.1 && paints == 0;
    std::printf("\n%s  all threads %.3f %% of a core (goal under 0.1 %%), %d paints (goal none)\n",
                met ? "met    " : "MISSED ", percent, paints);
    return met;
}

QStringList writeTraces(const QString& folder, int nodes, qint64 events, bool apart)
{
    QStringList paths;
    for (int node = 1; node <= nodes; ++node) {
        const QString nodeFolder = apart ? folder + QString("/project%1").arg(node) : folder;
        QDir().mkpath(nodeFolder);
        QFile file(nodeFolder + QString("/node%1.trace").arg(node));
        SyntheticTrace::Options options;
        options.nodeId = node;
        options.nodeCount = nodes;
        options.eventCount = events;
        if (!file.open(QIODevice::WriteOnly) || !SyntheticTrace::write(file, options))
            return {};
        paths << file.fileName();
    }
    return paths;
}

int run(int nodes, qint64 events, double seconds, bool apart)
{
    QTemporaryDir folder;
    std::printf("writing %d traces of %lld events%s ...\n", nodes, static_cast<long long>(events),
                apart ? ", each in a folder of its own" : " into one folder");
    std::fflush(stdout);
    const QStringList paths = writeTraces(folder.path(), nodes, events, apart);
    if (paths.isEmpty())
        return 1;
    SilentPrompt prompt;
    Tracer tracer(prompt);
    tracer.buildTables();
    bool met = false;
    {
        TracerWindow window(tracer, prompt, nullptr);
        window.resize(1600, 1000);
        window.show();
        QElapsedTimer loading;
        loading.start();
        window.openTracefiles(paths, FROM_CMDLINE);
        if (!QTest::qWaitFor([&window] { return !window.traceLoad().isLoading(); }, 600000))
            return 1;
        std::printf("opened in %.1f s into %d node views\n", loading.nsecsElapsed() / 1e9, window.nodeViews().size());
        std::fflush(stdout);
        if (apart)
            window.action(TracerWindow::TileViews)->trigger();
        QApplication::processEvents();
        for (NodeViewWindow* view : window.nodeViews())
            workIn(window, *view);
        window.resize(1280, 800);
        QApplication::processEvents();
        window.resize(1600, 1000);
        QApplication::processEvents();
        const bool tip = showChartToolTip(*window.nodeViews().last()->chart());
        std::printf("the cursor rests in the last chart, %s\n", tip ? "its tooltip shown" : "WITHOUT a tooltip");
        std::fflush(stdout);
        QTest::qWait(2000);
        met = measureIdle(seconds);
    }
    for (const auto& project : tracer.projects().values())
        tracer.removeProject(project.data());
    return met ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window keeps its size and place in the settings: not in the user's own.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication application(argc, argv);
    initVesprinResources();
    int nodes = 4;
    qint64 events = 2500000;
    double seconds = 20;
    bool apart = false;
    const QStringList arguments = application.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        const bool hasValue = i + 1 < arguments.size();
        if (arguments[i] == "--nodes" && hasValue)
            nodes = arguments[++i].toInt();
        else if (arguments[i] == "--events" && hasValue)
            events = arguments[++i].toLongLong();
        else if (arguments[i] == "--seconds" && hasValue)
            seconds = arguments[++i].toDouble();
        else if (arguments[i] == "--apart")
            apart = true;
        else {
            std::fprintf(stderr, "usage: vesprin-idle-bench [--events N] [--nodes N] [--seconds S] [--apart]\n");
            return 1;
        }
    }
    if (nodes < 1 || events < 1 || seconds <= 0) {
        std::fprintf(stderr, "vesprin-idle-bench: nodes, events and seconds must be positive\n");
        return 1;
    }
    std::printf("platform %s\n", qPrintable(QApplication::platformName()));
    return run(nodes, events, seconds, apart);
}
