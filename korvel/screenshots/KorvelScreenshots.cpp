// Writes pictures of the designer's main window on a copy of the sample project into
// a folder:
//   korvel_screenshots <output folder>
// korvel-mainwindow.png      the window with the project, a source page and its system description
// korvel-readonly-page.png   the system description's read-only page
// korvel-output-dock.png     the Output dock slid in over the pages
// korvel-build-output.png    the Output dock after a build that failed in the generator
// korvel-error-list.png      the Error List of that build
// It needs a display (use Xvfb) and starts like the designer itself.
#include "BuildOutput.h"
#include "KorvelMain.h"
#include "MainWindow.h"
#include "TabDockWidget.h"
#include "project/PXProject.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

QString g_folder;
int g_failures = 0;

void grab(MainWindow &window, const char *name)
{
    const QString path = g_folder + QLatin1Char('/') + QLatin1String(name);
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "korvel_screenshots: cannot write %s\n", qPrintable(path));
        ++g_failures;
    }
}

// Runs the steps one after another, each after the window has settled.
void runSteps(MainWindow &window, const QList<std::function<void()>> &steps, int index = 0)
{
    if (index == steps.size()) {
        QApplication::exit(g_failures ? 1 : 0);
        return;
    }
    QTimer::singleShot(400, &window, [&window, steps, index] {
        steps.at(index)();
        runSteps(window, steps, index + 1);
    });
}

// Puts a typo into the system description on disk (a root element "netlink"
// for "netLink"), so that the configuration generator refuses it, and builds.
void startFailingBuild(MainWindow &window, const QString &folder)
{
    QFile system(folder + QStringLiteral("/Configuration/sample.system"));
    if (!system.open(QIODevice::ReadWrite)) {
        ++g_failures;
        return;
    }
    QByteArray text = system.readAll();
    text.replace("<bodies>", "<netlink source=\"Gateway\" target=\"Monitor\"/>\n    <bodies>");
    system.resize(0);
    system.write(text);
    system.close();
    window.action(MainWindow::Build)->trigger();
}

// Lets the window work until the build has ended and its output is shown.
void waitForBuild(MainWindow &window)
{
    QElapsedTimer waited;
    waited.start();
    while ((!window.action(MainWindow::Build)->isEnabled() || window.buildOutput()->hasPending())
           && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The Output dock and the Error List after a build that failed.
QList<std::function<void()>> buildSteps(MainWindow &window, const QString &folder)
{
    return {
        [&window, folder] {
            startFailingBuild(window, folder);
            waitForBuild(window);
        },
        [&window] { grab(window, "korvel-build-output.png"); },
        [&window] { window.showDock(window.dock(MainWindow::ErrorsDock)); },
        [&window] { grab(window, "korvel-error-list.png"); },
    };
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvel_screenshots <output folder>\n");
        return 1;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_folder);
    // The designer opens the project, and may write to its folder: a copy it is.
    QTemporaryDir scratch;
    const QString sample = scratch.filePath(QStringLiteral("sample"));
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral(SAMPLE_PROJECTS_DIR "/sample"),
                                                 sample}) != 0) {
        std::fprintf(stderr, "korvel_screenshots: cannot copy the sample project\n");
        return 1;
    }
    // The designer takes the project as its one argument.
    QByteArray project = QFile::encodeName(sample + QStringLiteral("/sample.tnx"));
    char *designerArguments[] = {argv[0], project.data(), nullptr};
    int designerCount = 2;
    return korvelMain(designerCount, designerArguments, [](MainWindow &window) {
        if (!window.project()) {
            std::fprintf(stderr, "korvel_screenshots: the project did not open\n");
            QTimer::singleShot(0, [] { QApplication::exit(1); });
            return;
        }
        window.resize(1180, 760);
        const QString folder = window.project()->projectDirectory();
        runSteps(window, QList<std::function<void()>>{
            [&window, folder] {
                window.openFile(folder + QStringLiteral("/Configuration/sample.system"));
                window.openFile(folder + QStringLiteral("/Source/Board/controller.c"));
            },
            [&window] { grab(window, "korvel-mainwindow.png"); },
            [&window, folder] { window.openFile(folder + QStringLiteral("/Configuration/sample.system")); },
            [&window] { grab(window, "korvel-readonly-page.png"); },
            [&window] { window.showDock(window.dock(MainWindow::OutputDock)); },
            [&window] { grab(window, "korvel-output-dock.png"); },
        } + buildSteps(window, folder));
    });
}
