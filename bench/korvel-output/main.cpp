// Whether the Output pane keeps up with a build that prints a lot. The "make" of
// a shown main window with a small project open is this program itself, which
// prints a build log at the pace of a real make (200,000 lines in 2.4 s by
// default); Build (F8) runs it through the build runner into the Output pane and
// the Error List, as a user's build does.
//
//   korvel-output-bench [lines ...]      (default: 200000 1000000)
//   korvel-output-bench --produce <lines> <lines per ms>    (the stand-in make)
//
// For each size it prints the producer's own time (its output read and thrown
// away), the time until the pane shows the last line ("Build succeeded"), their
// ratio, and how long the event loop was busy at a time meanwhile (the
// median, the 99th percentile and the longest, by the wall clock and by the
// processor time of the window's thread). Goal: the pane within 1.5 times the
// producer's time, and no turn over one frame (16 ms).
#include "ThreadClock.h"
#include "workbench/BuildOutput.h"
#include "workbench/MainWindow.h"
#include "ProjectFiles.h"
#include "project/PXSettings.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

// The pace of the make run the figures are compared with.
constexpr double makeLinesPerMillisecond = 200000 / 2400.0;

// A make log: compiler command lines, every 20th line an error of a source.
QByteArray buildLog(int lines)
{
    QByteArray log;
    for (int i = 0; i < lines; ++i) {
        if (i % 20 == 0)
            log += QStringLiteral("/home/u/my project/Source/Node%1/task%2.c:%3:%4: error: 'counter%2' undeclared "
                                  "(first use in this function)\n")
                       .arg(i % 97).arg(i).arg(i % 4000 + 1).arg(i % 80 + 1).toUtf8();
        else
            log += QStringLiteral("gcc -c -O2 -Wall -IInclude -IInclude/Nodes -IOutput/include Source/Node%1/task%2.c "
                                  "-o Output/Node%1/task%2.o\n").arg(i % 97).arg(i).toUtf8();
    }
    return log;
}

// The stand-in make: writes the log, each millisecond the lines due by then.
int produce(int lines, double linesPerMillisecond)
{
    const QByteArray log = buildLog(lines);
    std::vector<int> lineEnds;
    for (int at = log.indexOf('\n'); at >= 0; at = log.indexOf('\n', at + 1))
        lineEnds.push_back(at + 1);
    QElapsedTimer clock;
    clock.start();
    int written = 0;
    int line = 0;
    while (line < lines) {
        line = std::min<int>(lines, int((clock.nsecsElapsed() / 1e6 + 1) * linesPerMillisecond));
        const int end = lineEnds[line - 1];
        for (int at = written; at < end;) {
            const ssize_t n = ::write(1, log.constData() + at, size_t(end - at));
            if (n <= 0)
                return 1;
            at += int(n);
        }
        written = end;
        QThread::usleep(1000);
    }
    return 0;
}

double percentile(std::vector<double> times, double share)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times.at(std::min(times.size() - 1, size_t(share * times.size())));
}

QStringList producerArguments(int lines)
{
    return {QStringLiteral("--produce"), QString::number(lines), QString::number(makeLinesPerMillisecond)};
}

// The producer's time with its output read and dropped at once.
double producerSeconds(int lines)
{
    QProcess producer;
    QObject::connect(&producer, &QProcess::readyReadStandardOutput, [&] { producer.readAllStandardOutput(); });
    QElapsedTimer clock;
    clock.start();
    producer.start(QCoreApplication::applicationFilePath(), producerArguments(lines));
    QEventLoop loop;
    QObject::connect(&producer, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    loop.exec();
    return clock.nsecsElapsed() / 1e9;
}

// How long the event loop is busy at a time: a timer due every millisecond
// fires late by as long as the turn that held it up; the gaps between its
// firings, less its interval, are the lengths of those turns. Beside the wall
// clock, the thread's processor time over each gap tells the loop's own work
// from the time the machine gave to others.
class TurnClock : public QObject
{
public:
    TurnClock()
    {
        m_probe.setTimerType(Qt::PreciseTimer);
        m_probe.setInterval(1);
        connect(&m_probe, &QTimer::timeout, this, [this] {
            const double cpu = threadMilliseconds();
            if (m_since.isValid()) {
                wall.push_back(std::max(0.0, m_since.nsecsElapsed() / 1e6 - 1));
                processor.push_back(cpu - m_cpuSince);
            }
            m_since.start();
            m_cpuSince = cpu;
        });
        m_probe.start();
    }
    std::vector<double> wall;
    std::vector<double> processor;

private:
    QTimer m_probe;
    QElapsedTimer m_since;
    double m_cpuSince = 0;
};

void measure(MainWindow &window, int lines)
{
    const double producer = producerSeconds(lines);
    PXSettings::instance()->setMake(QCoreApplication::applicationFilePath() + QLatin1Char(' ')
                                    + producerArguments(lines).join(QLatin1Char(' ')));
    TurnClock clock;
    QElapsedTimer total;
    total.start();
    double shown = 0;
    QEventLoop loop;
    // Checked once per turn, after the turn's work.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
        if (window.action(MainWindow::Build)->isEnabled() && !window.buildOutput()->hasPending() && shown == 0) {
            shown = total.nsecsElapsed() / 1e9;
            loop.quit();
        }
    });
    window.action(MainWindow::Build)->trigger();
    loop.exec();
    const bool ended = window.outputPane()->toPlainText().endsWith(QLatin1String("Build succeeded\n"));
    std::printf("%8d lines | producer %6.2f s | pane %6.2f s (%.2fx)%s | busy wall median %5.2f p99 %6.2f max %6.2f ms,"
                " processor p99 %6.2f max %6.2f ms | pane keeps %d lines, %d error rows\n",
                lines, producer, shown, shown / producer, ended ? "" : " NOT ENDED", percentile(clock.wall, 0.5),
                percentile(clock.wall, 0.99), percentile(clock.wall, 1), percentile(clock.processor, 0.99),
                percentile(clock.processor, 1), window.outputPane()->document()->blockCount() - 1,
                window.errorModel()->rowCount());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // As make, it is given the target too ("all"), which it ignores.
    if (argc >= 4 && QByteArray(argv[1]) == "--produce")
        return produce(std::max(1, std::atoi(argv[2])), std::max(0.001, std::atof(argv[3])));
    QApplication application(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::max(1, std::atoi(argv[i])));
    if (sizes.empty())
        sizes = {200000, 1000000};

    QTemporaryDir work;
    SyntheticSystem::Shape shape;
    shape.nodes = 2;
    shape.links = {{0, 1}};
    shape.rtosDir = SAMPLE_RTOS_DIR;
    if (!work.isValid() || !ProjectFiles::write(work.path(), shape)) {
        std::fprintf(stderr, "cannot write the project\n");
        return 1;
    }
    PXSettings::instance()->setBuildDontAsk(1);
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    if (!QMetaObject::invokeMethod(&window, "openProject", Q_ARG(QString, work.path() + "/bench.tnx"))
        || !window.project()) {
        std::fprintf(stderr, "cannot open the project\n");
        return 1;
    }
    QCoreApplication::processEvents();
    std::printf("A build printing at %.0f lines per second into the shown Output pane and Error List\n",
                makeLinesPerMillisecond * 1000);
    for (int lines : sizes)
        measure(window, lines);
    return 0;
}
