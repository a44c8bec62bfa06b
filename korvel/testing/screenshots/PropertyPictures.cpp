/*
 * Puts one project object after another into the Properties dock, then opens a dialog on the same
 * node, and saves a picture of each state. Every change is followed by a timed run of the event
 * loop, since a picture taken at once could show a layout or a slide half done. Failures are added
 * up and returned, so one unwritten picture does not stop the next.
 */
#include "screenshots/PropertyPictures.h"

#include "workbench/MainWindow.h"
#include "workbench/TabDockWidget.h"
#include "dialog/NodeConfigurationDialog.h"
#include "dialog/NodePartsPage.h"
#include "project/PXEntity.h"
#include "project/PXNode.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTabWidget>

#include <cstdio>

namespace {

// Lets the window settle (layouts, a dock sliding in) for the given time.
void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The body runs before the time is checked, so even a wait of 0 handles pending events once.
    do
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (timer.elapsed() < milliseconds);
}

// 0 when the picture was written, 1 when not.
int save(QWidget *widget, const QString &folder, const char *name)
{
    const QString path = QDir(folder).filePath(QLatin1String(name));
    if (widget->grab().save(path)) {
        std::printf("%s\n", qPrintable(path));
        return 0;
    }
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return 1;
}

} // namespace

int takePropertyPictures(MainWindow &window, const QString &folder)
{
    PXSystem *system = window.project()->system();
    PXNode *gateway = system->node(QStringLiteral("Gateway"));
    if (!gateway) {
        std::fprintf(stderr, "the sample project has no node Gateway\n");
        return 2;
    }
    QDir().mkpath(folder);
    int failures = 0;

    window.openFile(window.project()->projectDirectory() + QStringLiteral("/Source/Gateway/Gateway.c"));
    window.selectObject(gateway);
    window.showDock(window.dock(MainWindow::PropertiesDock));
    // Waits 300 ms longer than the dock's slide lasts, so that the picture does not catch it on
    // its way in.
    settle(TabDockWidget::slideDuration + 300);
    failures += save(&window, folder, "korvel-properties-dock.png");

    if (PXEntity *dispatcher = system->entity(QStringLiteral("Dispatcher"))) {
        window.selectObject(dispatcher);
        settle(200);
        failures += save(&window, folder, "korvel-properties-dock-task.png");
    } else {
        std::fprintf(stderr, "the sample project has no task Dispatcher\n");
        ++failures;
    }

    // Shown with show() instead of exec(), the dialog leaves control here, where the picture is
    // taken.
    NodeConfigurationDialog dialog(gateway, &window);
    dialog.tabs()->setCurrentWidget(dialog.linkPortsPage());
    dialog.resize(440, 400);
    dialog.show();
    settle(200);
    failures += save(&dialog, folder, "korvel-node-configuration.png");
    dialog.reject();
    return failures;
}
