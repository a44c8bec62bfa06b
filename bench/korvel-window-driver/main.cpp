// Seeded random runs of the designer's main window, each ended by closing the
// window as Alt+F4 does (see korvel/tests/workbench/MainWindowDriver.h); run by
// hand for many seeds:
//   korvel-window-driver-bench [--seeds N] [--first S] [--steps K] [--jobs J] [--timeout SECONDS] [--desktop]
// Each seed runs in a process of its own, with its own settings folder and the
// offscreen platform unless QT_QPA_PLATFORM says otherwise, so that a crash, a
// hang or a sanitizer report ends only its seed. With --desktop each seed runs
// where users run the designer, on a desktop of its own (an X server with a
// window manager, cmake/desktop-session.sh), and the window manager closes it. One line per seed tells its
// outcome; a failing seed is followed by its failures and its log (every
// action with what it did), from which it can be replayed alone with
// --first S --seeds 1. The totals end the report; the exit code is 1 when a
// seed failed.
#include "MainWindowDriver.h"
#include "windowdriver/SeedEnvironment.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

const char childOption[] = "child";
// The last line of a seed's process: "outcome <passed> <actions> <make runs> <dialogs>".
const char outcomeMark[] = "outcome ";

int runChild(quint64 seed, int steps)
{
    QTextStream out(stdout);
    MainWindowDriver::Settings settings;
    settings.seed = seed;
    settings.steps = steps;
    settings.designerProgram = QStringLiteral(TOOLCHAIN_BIN_DIR "/Korvel");
    // Streamed, so that a seed that hangs or crashes shows how far it came.
    settings.logSink = [&out](const QString &line) { out << line << '\n' << Qt::flush; };
    const MainWindowDriver::Outcome outcome = MainWindowDriver::run(settings);
    for (const QString &failure : outcome.failures)
        out << "FAILED: " << failure << '\n';
    out << outcomeMark << (outcome.passed() ? 1 : 0) << ' ' << outcome.actions << ' ' << outcome.makeRuns << ' '
        << outcome.dialogs << '\n'
        << Qt::flush;
    return outcome.passed() ? 0 : 1;
}

struct Totals
{
    int seeds = 0;
    int failed = 0;
    qint64 actions = 0;
    qint64 makeRuns = 0;
    qint64 dialogs = 0;
};

// One seed's process, with a settings folder of its own.
struct SeedRun
{
    quint64 seed = 0;
    QTemporaryDir home;
    QProcess process;
    QElapsedTimer clock;
};

std::unique_ptr<SeedRun> startSeed(quint64 seed, int steps, bool desktop)
{
    auto run = std::make_unique<SeedRun>();
    run->seed = seed;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), run->home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), run->home.path());
    if (!desktop && !environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    addLeakSuppressions(environment);
    QStringList arguments{QStringLiteral("--%1").arg(QLatin1String(childOption)), QString::number(seed),
                          QStringLiteral("--steps"), QString::number(steps)};
    if (desktop) {
        leaveDisplayLeaksUnchecked(environment);
        arguments.prepend(QCoreApplication::applicationFilePath());
    }
    run->process.setProcessEnvironment(environment);
    run->process.setProcessChannelMode(QProcess::MergedChannels);
    run->process.start(desktop ? QStringLiteral(DESKTOP_SESSION) : QCoreApplication::applicationFilePath(), arguments);
    run->clock.start();
    return run;
}

// Reports a seed whose process has ended, or was ended for taking too long.
void report(SeedRun &run, bool timedOut, Totals &totals)
{
    const QString output = QString::fromLocal8Bit(run.process.readAll());
    const int mark = output.lastIndexOf(QLatin1String(outcomeMark));
    // The sanitizers' summaries may follow the outcome's line.
    const QStringList numbers = mark >= 0 ? output.mid(mark + int(qstrlen(outcomeMark))).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '))
                                          : QStringList();
    const bool passed = !timedOut && numbers.size() == 4 && numbers.at(0) == QLatin1String("1")
        && run.process.exitStatus() == QProcess::NormalExit && run.process.exitCode() == 0;
    ++totals.seeds;
    if (numbers.size() == 4) {
        totals.actions += numbers.at(1).toLongLong();
        totals.makeRuns += numbers.at(2).toLongLong();
        totals.dialogs += numbers.at(3).toLongLong();
    }
    QTextStream out(stdout);
    const QString how = timedOut ? QStringLiteral("hung, ended after %1 s").arg(run.clock.elapsed() / 1000)
        : run.process.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
        : passed ? QStringLiteral("closed")
                 : QStringLiteral("FAILED (exit code %1)").arg(run.process.exitCode());
    out << "seed " << run.seed << ": " << how;
    if (numbers.size() == 4)
        out << ", " << numbers.at(1) << " actions, " << numbers.at(2) << " make runs, " << numbers.at(3)
            << " dialogs";
    out << ", " << run.clock.elapsed() << " ms\n";
    if (!passed) {
        ++totals.failed;
        out << output << "\n";
    }
    out.flush();
}

int runSeeds(quint64 first, int count, int steps, int jobs, int timeoutSeconds, bool desktop)
{
    Totals totals;
    QList<std::shared_ptr<SeedRun>> running;
    quint64 next = first;
    while (next < first + quint64(count) || !running.isEmpty()) {
        while (running.size() < jobs && next < first + quint64(count))
            running << std::shared_ptr<SeedRun>(startSeed(next++, steps, desktop));
        for (auto it = running.begin(); it != running.end();) {
            SeedRun &run = **it;
            const bool ended = run.process.waitForFinished(20);
            const bool timedOut = !ended && run.clock.elapsed() > timeoutSeconds * 1000;
            if (!ended && !timedOut) {
                ++it;
                continue;
            }
            if (timedOut) {
                run.process.kill();
                run.process.waitForFinished();
            }
            report(run, timedOut, totals);
            it = running.erase(it);
        }
    }
    std::printf("%d seeds of %d actions at most: %d failed; %lld actions, %lld make runs, %lld dialogs\n",
                totals.seeds, steps, totals.failed, totals.actions, totals.makeRuns, totals.dialogs);
    return totals.failed == 0 ? 0 : 1;
}

// The options, for the seeds' parent and for each seed's process alike.
struct Options
{
    QCommandLineOption seeds{QStringLiteral("seeds"), QStringLiteral("How many seeds."), QStringLiteral("count"),
                             QStringLiteral("20")};
    QCommandLineOption first{QStringLiteral("first"), QStringLiteral("The first seed."), QStringLiteral("seed"),
                             QStringLiteral("1")};
    QCommandLineOption steps{QStringLiteral("steps"), QStringLiteral("Actions per seed."), QStringLiteral("count"),
                             QStringLiteral("300")};
    QCommandLineOption jobs{QStringLiteral("jobs"), QStringLiteral("Seeds run at once."), QStringLiteral("count"),
                            QStringLiteral("2")};
    QCommandLineOption timeout{QStringLiteral("timeout"), QStringLiteral("Seconds before a seed counts as hung."),
                               QStringLiteral("seconds"), QStringLiteral("300")};
    QCommandLineOption child{QLatin1String(childOption), QStringLiteral("Runs one seed in this process."),
                             QStringLiteral("seed")};
    QCommandLineOption desktop{QStringLiteral("desktop"),
                               QStringLiteral("Runs each seed on a desktop of its own: an X server with a window manager.")};

    void parse(QCommandLineParser &parser, const QCoreApplication &application) const
    {
        parser.addHelpOption();
        parser.addOptions({seeds, first, steps, jobs, timeout, child, desktop});
        parser.process(application);
    }
};

bool isSeedProcess(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--child") == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    const Options options;
    QCommandLineParser parser;
    if (isSeedProcess(argc, argv)) {
        QApplication application(argc, argv);
        options.parse(parser, application);
        return runChild(parser.value(options.child).toULongLong(), parser.value(options.steps).toInt());
    }
    // The seeds' parent shows nothing.
    QCoreApplication application(argc, argv);
    options.parse(parser, application);
    return runSeeds(parser.value(options.first).toULongLong(), parser.value(options.seeds).toInt(),
                    parser.value(options.steps).toInt(), qMax(1, parser.value(options.jobs).toInt()),
                    parser.value(options.timeout).toInt(), parser.isSet(options.desktop));
}
