// How the shown main window takes a big build log: the log is cut into chunks as
// a pipe delivers them, each chunk goes through the runner's line buffer into
// the Output pane and the Error List, and the window then handles its events
// (layout, scroll bar, repaint). The time of each chunk is measured.
//
//   korvel-output-bench [lines]      (default: 100000)
//
// Each row is one way of cutting the log and one share of error lines; it
// prints the turns of the event loop it took, the median, 99th percentile and
// longest time of a turn (wall clock and this thread's CPU time), the total, and
// the rows the Error List holds at the end. Goal: every turn well under one
// frame (16 ms).
#include "ThreadClock.h"
#include "BuildOutput.h"
#include "MainWindow.h"
#include "TabDockWidget.h"
#include "build/OutputLineBuffer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTextBrowser>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A make log: compiler command lines, with every errorEvery-th line an error.
QByteArray buildLog(int lines, int errorEvery)
{
    QByteArray log;
    for (int i = 0; i < lines; ++i) {
        if (errorEvery > 0 && i % errorEvery == 0)
            log += QStringLiteral("Source/Node%1/task%2.c:%3:%4: error: 'counter%2' undeclared (first use in this "
                                  "function)\n").arg(i % 97).arg(i).arg(i % 4000 + 1).arg(i % 80 + 1).toUtf8();
        else
            log += QStringLiteral("gcc -c -O2 -Wall -IInclude -IInclude/Nodes -IOutput/include Source/Node%1/task%2.c "
                                  "-o Output/Node%1/task%2.o\n").arg(i % 97).arg(i).toUtf8();
    }
    return log;
}

double percentile(std::vector<double> times, double share)
{
    std::sort(times.begin(), times.end());
    return times.at(std::min(times.size() - 1, size_t(share * times.size())));
}

void measure(MainWindow &window, const QByteArray &log, int chunkBytes, const char *kind)
{
    window.outputPane()->clear();
    window.errorModel()->removeRows(0, window.errorModel()->rowCount());
    QCoreApplication::processEvents();
    OutputLineBuffer lines;
    std::vector<double> wall;
    std::vector<double> cpu;
    QElapsedTimer total;
    total.start();
    // One turn of the event loop: the chunk handed to the window (first turn),
    // or the lines of it that were left for a later turn, with what the window
    // then does (layout, scroll bar, repaint).
    const auto turn = [&](const QString &whole) {
        QElapsedTimer watch;
        watch.start();
        const double cpuStart = threadMilliseconds();
        if (!whole.isEmpty())
            window.output(whole);
        QCoreApplication::processEvents();
        wall.push_back(watch.nsecsElapsed() / 1e6);
        cpu.push_back(threadMilliseconds() - cpuStart);
    };
    for (int at = 0; at < log.size(); at += chunkBytes) {
        turn(lines.take(log.mid(at, chunkBytes)));
        while (window.buildOutput()->hasPending())
            turn(QString());
    }
    std::printf("%-15s %5d B %5zu turns | wall median %5.2f p99 %6.2f max %6.2f ms | cpu median %5.2f p99 %6.2f "
                "max %6.2f ms | total %5.2f s, %d rows\n",
                kind, chunkBytes, wall.size(), percentile(wall, 0.5), percentile(wall, 0.99),
                *std::max_element(wall.begin(), wall.end()), percentile(cpu, 0.5), percentile(cpu, 0.99),
                *std::max_element(cpu.begin(), cpu.end()), total.nsecsElapsed() / 1e9, window.errorModel()->rowCount());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const int lineCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    window.showDock(window.dock(MainWindow::OutputDock));
    QCoreApplication::processEvents();
    std::printf("%d lines of build output into the shown Output pane and Error List\n", lineCount);
    const struct
    {
        const char *kind;
        int errorEvery;
    } logs[] = {{"1 in 20 errors", 20}, {"all errors", 1}};
    for (const auto &kind : logs) {
        const QByteArray log = buildLog(lineCount, kind.errorEvery);
        for (int chunkBytes : {4096, 65536})
            measure(window, log, chunkBytes, kind.kind);
    }
    return 0;
}
