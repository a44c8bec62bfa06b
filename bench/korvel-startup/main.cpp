// Time from process start to the painted main window with a project open.
//   korvel-startup-bench [runs [project.tnx]]
// Each run starts this program again as a fresh process that starts exactly as the
// designer does (same start-up code, the project as its one argument) and reports
// when the main window has been painted; the time is taken from just before the
// process is started to that report. Each run uses its own empty settings folder.
// For comparison the same is timed for an empty Qt main window of the same size,
// which is what the platform alone costs (loading Qt, reaching the display).
#include "KorvelMain.h"
#include "workbench/MainWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

const char childVariable[] = "KORVEL_STARTUP_BENCH_CHILD";
const char designerChild[] = "designer";
const char emptyChild[] = "empty";

// Reports the first paint of the main window, once it has been drawn, and ends the loop.
class PaintWatch : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                std::printf("painted\n");
                std::fflush(stdout);
                QApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

int runChild(int argc, char **argv)
{
    PaintWatch watch;
    if (qgetenv(childVariable) == emptyChild) {
        QApplication application(argc, argv);
        QMainWindow window;
        window.resize(1180, 760);
        window.installEventFilter(&watch);
        window.show();
        return QApplication::exec();
    }
    return korvelMain(argc, argv, [&watch](MainWindow &window) {
        if (!window.project())
            std::fprintf(stderr, "the project did not open\n");
        window.installEventFilter(&watch);
    });
}

// Milliseconds from starting each child to its report, sorted; empty on a failure.
QList<double> timeRuns(int runs, const char *kind, const QString &project)
{
    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir settings;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(childVariable), QLatin1String(kind));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.path());
        QProcess child;
        child.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {project});
        if (!child.waitForStarted() || !child.waitForReadyRead(30000)
            || !child.readLine().startsWith("painted")) {
            std::fprintf(stderr, "%s, run %d: the window was not painted\n%s", kind, run + 1,
                         child.readAllStandardError().constData());
            return {};
        }
        times << clock.nsecsElapsed() / 1e6;
        child.waitForFinished(30000);
    }
    std::sort(times.begin(), times.end());
    return times;
}

void report(const char *what, const QList<double> &times)
{
    std::printf("%s: min %.0f ms, median %.0f ms, max %.0f ms\n", what, times.first(), times.at(times.size() / 2),
                times.last());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(childVariable))
        return runChild(argc, argv);

    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int runs = arguments.size() > 1 ? arguments.at(1).toInt() : 10;
    QTemporaryDir scratch;
    QString project = arguments.size() > 2 ? arguments.at(2) : QString();
    if (project.isEmpty()) {
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral(SAMPLE_PROJECTS_DIR "/sample"),
                                                 scratch.filePath("sample")});
        project = scratch.filePath("sample/sample.tnx");
    }
    if (runs < 1 || !QFile::exists(project)) {
        std::fprintf(stderr, "usage: korvel-startup-bench [runs [project.tnx]]\n");
        return 1;
    }
    const QList<double> designer = timeRuns(runs, designerChild, project);
    const QList<double> empty = timeRuns(runs, emptyChild, project);
    if (designer.isEmpty() || empty.isEmpty())
        return 1;
    std::printf("start to painted main window, %d runs each\n", runs);
    report("  Korvel with the project open", designer);
    report("  an empty Qt main window (the platform alone)", empty);
    return 0;
}
