// Runs the trace viewer's window driver over many seeds, each seed in a process of its
// own with its own settings, so that a crash or a sanitizer report ends only its seed.
// Prints per seed whether it passed and, for a failure, what failed and the log of the
// actions that led there; then the counts. With --desktop each seed runs where users run
// the program, on a desktop of its own (an X server with a window manager, see
// cmake/desktop-session.sh), and the window manager closes the program.
//
//   vesprin-window-driver-bench [--seeds N] [--first S] [--steps K] [--jobs J] [--timeout SECONDS] [--desktop]
#include "resources/VesprinResources.h"
#include "windowdriver/DesktopClose.h"
#include "windowdriver/SeedEnvironment.h"
#include "windowdriver/ViewerDriver.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <execinfo.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// A seed that crashes prints the stack of the thread that crashed on its error output,
// then ends by the signal as it would have. The sanitizer builds print their own reports.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
void printStackAndEnd(int signalNumber)
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    static const char header[] = "--- stack of the crashed thread\n";
    (void)!write(STDERR_FILENO, header, sizeof header - 1);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void printStackOnCrash()
{
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signalNumber, printStackAndEnd);
}
#else
void printStackOnCrash() {}
#endif

struct Options {
    quint64 first = 1;
    int seeds = 10;
    int steps = 300;
    int jobs = 2;
    int timeoutSeconds = 600;
    bool desktop = false;
};

// One seed in this process: the log goes to standard output line by line, so that the
// parent has it whatever becomes of the run.
int runSeed(quint64 seed, int steps, bool desktop)
{
    printStackOnCrash();
    initVesprinResources();
    ViewerDriver::Options options;
    options.seed = seed;
    options.steps = steps;
    options.fixturesDir = FIXTURES_DIR;
    options.vesprinProgram = VESPRIN_PROGRAM;
    options.onLog = [](const QString& line) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    };
    const ViewerDriver::Outcome outcome = ViewerDriver(options).run();
    std::printf("ACTIONS %d\n", outcome.actions);
    if (desktop && outcome.desktopCloses == 0) {
        std::printf("FAILED: the window manager closed nothing (a window manager on the display: %s)\n",
                    DesktopClose::available() ? "yes" : "no");
        return 1;
    }
    return outcome.failures.isEmpty() ? 0 : 1;
}

struct Child {
    quint64 seed = 0;
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<QProcess> process;
    QElapsedTimer clock;
};

void startChild(Child& child, const Options& options)
{
    child.home = std::make_unique<QTemporaryDir>();
    child.process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", child.home->path());
    environment.insert("XDG_CONFIG_HOME", child.home->path() + "/.config");
    addLeakSuppressions(environment);
    QStringList arguments{"--child", QString::number(child.seed), "--steps", QString::number(options.steps)};
    if (options.desktop) {
        leaveDisplayLeaksUnchecked(environment);
        arguments = QStringList{QCoreApplication::applicationFilePath()} + arguments + QStringList{"--desktop"};
    }
    child.process->setProcessEnvironment(environment);
    child.process->start(options.desktop ? QString(DESKTOP_SESSION) : QCoreApplication::applicationFilePath(),
                         arguments);
    child.clock.start();
}

// The outcome line of a finished seed; the log and the error output for a failure.
bool reportChild(Child& child, int* actions)
{
    const QString out = QString::fromLocal8Bit(child.process->readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(child.process->readAllStandardError());
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines)
        if (line.startsWith("ACTIONS "))
            *actions += line.mid(8).toInt();
    QString outcome;
    if (child.process->state() != QProcess::NotRunning)
        outcome = "hung";
    else if (child.process->exitStatus() == QProcess::CrashExit)
        outcome = "crashed";
    else if (child.process->exitCode() != 0)
        outcome = QString("failed (exit code %1)").arg(child.process->exitCode());
    const qint64 ms = child.clock.elapsed();
    if (outcome.isEmpty() && (err.contains("ERROR: AddressSanitizer") || err.contains("WARNING: ThreadSanitizer")))
        outcome = "sanitizer report";
    if (outcome.isEmpty()) {
        std::printf("seed %llu: passed, %lld ms\n", child.seed, ms);
        std::fflush(stdout);
        return true;
    }
    std::printf("seed %llu: %s after %lld ms\n--- log\n%s\n--- error output\n%s\n---\n", child.seed,
                qPrintable(outcome), ms, qPrintable(lines.join('\n')), qPrintable(err.right(20000)));
    std::fflush(stdout);
    return false;
}

int runSeeds(const Options& options)
{
    std::vector<std::unique_ptr<Child>> running;
    quint64 next = options.first;
    const quint64 end = options.first + quint64(options.seeds);
    int passed = 0;
    int failed = 0;
    int actions = 0;
    QElapsedTimer total;
    total.start();
    while (next < end || !running.empty()) {
        while (next < end && int(running.size()) < options.jobs) {
            auto child = std::make_unique<Child>();
            child->seed = next++;
            startChild(*child, options);
            running.push_back(std::move(child));
        }
        for (auto it = running.begin(); it != running.end();) {
            Child& child = **it;
            const bool done = child.process->waitForFinished(20);
            if (!done && child.clock.elapsed() < options.timeoutSeconds * 1000LL) {
                ++it;
                continue;
            }
            if (reportChild(child, &actions))
                ++passed;
            else
                ++failed;
            // A seed's desktop ends with the seed when told to.
            if (child.process->state() != QProcess::NotRunning) {
                child.process->terminate();
                if (!child.process->waitForFinished(5000)) {
                    child.process->kill();
                    child.process->waitForFinished();
                }
            }
            it = running.erase(it);
        }
    }
    std::printf("seeds %d (from %llu)%s, steps per run %d, actions %d: %d passed, %d failed, %lld s\n", options.seeds,
                options.first, options.desktop ? " on desktops" : "", options.steps, actions, passed, failed,
                total.elapsed() / 1000);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}

bool isSeedProcess(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--child") == 0)
            return true;
    }
    return false;
}

Options parseOptions(QCommandLineParser& parser, const QCoreApplication& application)
{
    parser.addHelpOption();
    parser.addOptions({{"seeds", "Number of seeds.", "N", "10"},
                       {"first", "First seed.", "S", "1"},
                       {"steps", "Actions per run.", "K", "300"},
                       {"jobs", "Seeds run at once.", "J", "2"},
                       {"timeout", "Seconds before a run counts as hung.", "SECONDS", "600"},
                       {"desktop", "Run each seed on a desktop of its own: an X server with a window manager."},
                       {"child", "Run this one seed here (used by the program itself).", "SEED"}});
    parser.process(application);
    Options options;
    options.seeds = parser.value("seeds").toInt();
    options.first = parser.value("first").toULongLong();
    options.steps = parser.value("steps").toInt();
    options.jobs = std::max(1, parser.value("jobs").toInt());
    options.timeoutSeconds = parser.value("timeout").toInt();
    options.desktop = parser.isSet("desktop");
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    QCommandLineParser parser;
    if (isSeedProcess(argc, argv)) {
        // The windows are driven, never seen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication application(argc, argv);
        const Options options = parseOptions(parser, application);
        return runSeed(parser.value("child").toULongLong(), options.steps, options.desktop);
    }
    // The seeds' parent shows nothing: it loads no platform, whose memory the sanitizer
    // build would report as leaked at its exit.
    QCoreApplication application(argc, argv);
    return runSeeds(parseOptions(parser, application));
}
