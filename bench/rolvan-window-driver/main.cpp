// Runs the Rolvan demo's window driver over many seeds and prints each seed's outcome,
// with the log of every run that found a fault. The 3-D view needs an X display:
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/rolvan-window-driver-bench
//       [--seeds=<n>] [--first=<seed>] [--steps=<actions a run>] [--ports=<state>,<steering>]
//       [--model-dir=<folder>] [--trace] [--timeout=<seconds a run>]
//
// --ports=3030,3040 runs on the demo's own ports (the default lets the system choose,
// so that several benches can run at once). --trace prints each action as it is drawn,
// to see where a run that crashes or hangs got to. A run that takes longer than the
// timeout is taken to hang: its seed is printed and the bench ends with code 3.

#include "windowdriver/rolvanwindowdriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

struct BenchOptions {
    int seeds = 100;
    quint64 first = 1;
    int steps = 300;
    int timeoutSeconds = 300;
    RolvanWindowDriver::Options driver{QStringLiteral(ROLVAN_MODEL_DIR)};
};

bool parse(const QStringList &arguments, BenchOptions &options)
{
    for (const QString &argument : arguments.mid(1)) {
        const QString name = argument.section('=', 0, 0);
        const QString value = argument.section('=', 1);
        bool ok = true;
        if (name == QLatin1String("--seeds"))
            options.seeds = value.toInt(&ok);
        else if (name == QLatin1String("--first"))
            options.first = value.toULongLong(&ok);
        else if (name == QLatin1String("--steps"))
            options.steps = value.toInt(&ok);
        else if (name == QLatin1String("--timeout"))
            options.timeoutSeconds = value.toInt(&ok);
        else if (name == QLatin1String("--model-dir"))
            options.driver.shippedModelFolder = value;
        else if (name == QLatin1String("--trace"))
            options.driver.trace = true;
        else if (name == QLatin1String("--ports")) {
            bool second = true;
            options.driver.ports = LinkPorts{quint16(value.section(',', 0, 0).toUShort(&ok)),
                                             quint16(value.section(',', 1).toUShort(&second))};
            ok = ok && second;
        } else
            return false;
        if (!ok)
            return false;
    }
    return true;
}

// Ends the bench when one run takes longer than the timeout.
class Watchdog {
public:
    explicit Watchdog(int timeoutSeconds)
        : m_thread([this, timeoutSeconds] {
            while (!m_done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                const qint64 started = m_runStarted;
                if (started > 0 && now() - started > timeoutSeconds * 1000LL) {
                    std::fprintf(stderr, "seed %llu: HUNG (no end after %d s)\n",
                                 static_cast<unsigned long long>(m_seed.load()), timeoutSeconds);
                    std::fflush(stderr);
                    _exit(3);
                }
            }
        })
    {
    }
    ~Watchdog()
    {
        m_done = true;
        m_thread.join();
    }
    void runStarts(quint64 seed)
    {
        m_seed = seed;
        m_runStarted = now();
    }

private:
    static qint64 now()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::atomic<bool> m_done{false};
    std::atomic<quint64> m_seed{0};
    std::atomic<qint64> m_runStarted{0};
    std::thread m_thread;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    BenchOptions options;
    if (!parse(QApplication::arguments(), options)) {
        QTextStream(stderr) << "Usage: rolvan-window-driver-bench [--seeds=<n>] [--first=<seed>] [--steps=<n>]"
                               " [--ports=<state>,<steering>] [--model-dir=<folder>] [--trace] [--timeout=<s>]\n";
        return 2;
    }
    QTextStream out(stdout);
    Watchdog watchdog(options.timeoutSeconds);
    int faulty = 0;
    QElapsedTimer total;
    total.start();
    for (quint64 seed = options.first; seed < options.first + quint64(options.seeds); ++seed) {
        watchdog.runStarts(seed);
        QElapsedTimer clock;
        clock.start();
        RolvanWindowDriver driver(seed, options.driver);
        const QStringList faults = driver.run(options.steps);
        if (faults.isEmpty()) {
            out << "seed " << seed << ": ok, " << clock.elapsed() << " ms" << Qt::endl;
            continue;
        }
        ++faulty;
        out << "seed " << seed << ": FAULT: " << faults.join(QStringLiteral("; ")) << '\n'
            << driver.logText() << '\n' << Qt::endl;
    }
    out << options.seeds << " runs of " << options.steps << " actions (" << qint64(options.seeds) * options.steps
        << " actions), " << faulty << " with faults, " << total.elapsed() / 1000 << " s" << Qt::endl;
    return faulty == 0 ? 0 : 1;
}
