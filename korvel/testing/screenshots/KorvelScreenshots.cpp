// Writes pictures of the designer's main window on a copy of the sample project into
// a folder:
//   korvel_screenshots <output folder>
// korvel-mainwindow.png      the window with the project, a source page and its system description
// korvel-readonly-page.png   the system description's read-only page
// korvel-output-dock.png     the Output dock slid in over the pages
// korvel-build-output.png    the Output dock after a build that failed in the generator
// korvel-error-list.png      the Error List of that build
// korvel-nodes-dock.png      the Nodes dock brought forward, its tree expanded
// korvel-entities-dock.png   the Entities dock, expanded
// korvel-bodies-dock.png     the Bodies dock with the parsed functions, expanded
// korvel-memgroups-dock.png  the Mem-Groups dock, expanded
// korvel-files-dock.png      the Files dock over the project folder, expanded
// korvel-topology-page.png   the topology diagram's page with its tool bars
// korvel-application-page.png the application diagram's page with its tool bars
// korvel-help-page.png       a context help page of the sample installation
// korvel-new-file.png, korvel-options.png, korvel-about.png   the dialogs
// korvel-options-build.png   the Options dialog on its Compile/Build System page
// korvel-project-settings.png the Project Settings dialog
// korvel-encoding-notice.png a source page of a file that is not UTF-8, with its notice
// and the pictures of the property views (screenshots/PropertyPictures.h).
// It needs a display (use Xvfb) and starts like the designer itself.
#include "workbench/BuildOutput.h"
#include "workbench/DockTreeView.h"
#include "workbench/HelpPage.h"
#include "KorvelMain.h"
#include "dialog/AboutDialog.h"
#include "dialog/NewFileWizard.h"
#include "dialog/OptionsDialog.h"
#include "dialog/ProjectSettingsDialog.h"
#include "workbench/MainWindow.h"
#include "workbench/TabDockWidget.h"
#include "project/PXProject.h"
#include "screenshots/PropertyPictures.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeView>
#include <QWebFrame>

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

// Brings the dock forward: its tab made current where its area is pinned, else
// slid in; with every row of its tree shown.
void showExpanded(MainWindow &window, MainWindow::Dock which)
{
    TabDockWidget *dock = window.dock(which);
    QTabWidget *tabs = nullptr;
    for (QWidget *ancestor = dock->parentWidget(); ancestor && !tabs; ancestor = ancestor->parentWidget())
        tabs = qobject_cast<QTabWidget *>(ancestor);
    for (int tab = 0; tabs && tab < tabs->count(); ++tab) {
        if (tabs->widget(tab) == dock || tabs->widget(tab)->isAncestorOf(dock))
            tabs->setCurrentIndex(tab);
    }
    if (!tabs)
        window.showDock(dock);
    if (auto *view = qobject_cast<DockTreeView *>(dock->widget()))
        view->treeView()->expandAll();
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

// The Options dialog showing its last page.
QDialog *optionsOnLastPage(QWidget *parent)
{
    auto *dialog = new OptionsDialog(parent);
    auto *pages = dialog->findChild<QTreeWidget *>();
    pages->setCurrentItem(pages->topLevelItem(pages->topLevelItemCount() - 1));
    return dialog;
}

// A source file in Latin-1, which the source page reads with a notice; its path.
QString writeLatin1Source(const QString &folder)
{
    const QString path = folder + QStringLiteral("/Source/Board/legacy.c");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("/* Caf\xe9 board */\nint legacy;\n") < 0)
        ++g_failures;
    return path;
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

// Shows the help on the keyword and lets the window work until its page has
// loaded; a page that shows nothing is a failure.
void showHelpPage(MainWindow &window, const QString &keyword)
{
    window.showHelpPage(keyword, keyword);
    auto *page = qobject_cast<HelpPage *>(window.currentPage());
    if (page) {
        QEventLoop loop;
        QObject::connect(page->browser(), &QWebView::loadFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!page || page->browser()->page()->mainFrame()->toPlainText().trimmed().isEmpty()) {
        std::fprintf(stderr, "korvel_screenshots: the help page on %s shows nothing\n", qPrintable(keyword));
        ++g_failures;
    }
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
            [&window] { showExpanded(window, MainWindow::NodesDock); },
            [&window] { grab(window, "korvel-nodes-dock.png"); },
            [&window] { showExpanded(window, MainWindow::EntitiesDock); },
            [&window] { grab(window, "korvel-entities-dock.png"); },
            [&window] { showExpanded(window, MainWindow::BodiesDock); },
            [&window] { grab(window, "korvel-bodies-dock.png"); },
            [&window] { showExpanded(window, MainWindow::GroupsDock); },
            [&window] { grab(window, "korvel-memgroups-dock.png"); },
            [&window] { showExpanded(window, MainWindow::FilesDock); },
            [&window] { grab(window, "korvel-files-dock.png"); },
            [&window] { window.showDock(window.dock(MainWindow::OutputDock)); },
            [&window] { grab(window, "korvel-output-dock.png"); },
            [&window] { window.activateTopologyDiagram(); },
            [&window] { grab(window, "korvel-topology-page.png"); },
            [&window] { window.activateApplicationDiagram(); },
            [&window] { grab(window, "korvel-application-page.png"); },
            [&window] { showHelpPage(window, QStringLiteral("task")); },
            [&window] { grab(window, "korvel-help-page.png"); },
            [&window] { grabDialog(new NewFileWizard(window.project(), &window), "korvel-new-file.png"); },
            [&window] { grabDialog(new OptionsDialog(&window), "korvel-options.png"); },
            [&window] { grabDialog(optionsOnLastPage(&window), "korvel-options-build.png"); },
            [&window] {
                grabDialog(new ProjectSettingsDialog(window.project()->system(), &window),
                           "korvel-project-settings.png");
            },
            [&window, folder] { window.openFile(writeLatin1Source(folder)); },
            [&window] { grab(window, "korvel-encoding-notice.png"); },
            [&window] { grabDialog(new AboutDialog(&window), "korvel-about.png"); },
            [&window] { g_failures += takePropertyPictures(window, g_folder); },
        } + buildSteps(window, folder));
    });
}
