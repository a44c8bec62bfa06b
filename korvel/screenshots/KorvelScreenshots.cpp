// Writes pictures of the designer's main window on a copy of the sample project into
// a folder:
//   korvel_screenshots <output folder>
// korvel-mainwindow.png      the window with the project, a source page and its system description
// korvel-readonly-page.png   the system description's read-only page
// korvel-output-dock.png     the Output dock slid in over the pages
// korvel-help-page.png       a context help page of the sample installation
// korvel-new-file.png, korvel-options.png, korvel-about.png   the dialogs
// and the pictures of the property views (screenshots/PropertyPictures.h).
// It needs a display (use Xvfb) and starts like the designer itself.
#include "KorvelMain.h"
#include "dialog/AboutDialog.h"
#include "dialog/NewFileWizard.h"
#include "dialog/OptionsDialog.h"
#include "MainWindow.h"
#include "TabDockWidget.h"
#include "project/PXProject.h"
#include "screenshots/PropertyPictures.h"

#include <QApplication>
#include <QDir>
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

// Shows a dialog without its modal loop, pictures it and closes it.
void grabDialog(QWidget *dialog, const char *name)
{
    dialog->show();
    QApplication::processEvents();
    const QString path = g_folder + QLatin1Char('/') + QLatin1String(name);
    if (!dialog->grab().save(path)) {
        std::fprintf(stderr, "korvel_screenshots: cannot write %s\n", qPrintable(path));
        ++g_failures;
    }
    delete dialog;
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
        runSteps(window, {
            [&window, folder] {
                window.openFile(folder + QStringLiteral("/Configuration/sample.system"));
                window.openFile(folder + QStringLiteral("/Source/Board/controller.c"));
            },
            [&window] { grab(window, "korvel-mainwindow.png"); },
            [&window, folder] { window.openFile(folder + QStringLiteral("/Configuration/sample.system")); },
            [&window] { grab(window, "korvel-readonly-page.png"); },
            [&window] { window.showDock(window.dock(MainWindow::OutputDock)); },
            [&window] { grab(window, "korvel-output-dock.png"); },
            [&window] { window.showHelpPage(QStringLiteral("task"), QStringLiteral("task.html")); },
            [&window] { grab(window, "korvel-help-page.png"); },
            [&window] { grabDialog(new NewFileWizard(window.project(), &window), "korvel-new-file.png"); },
            [&window] { grabDialog(new OptionsDialog(&window), "korvel-options.png"); },
            [&window] { grabDialog(new AboutDialog(&window), "korvel-about.png"); },
            [&window] { g_failures += takePropertyPictures(window, g_folder); },
        });
    });
}
