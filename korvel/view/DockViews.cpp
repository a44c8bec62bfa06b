/*
 * Replaces the widgets of five docks with their views and ties these to the window's project
 * signals. An opened project goes to the files view itself, while the other four views receive its
 * system. On closing, all five are given null.
 */
#include "view/DockViews.h"

#include "workbench/MainWindow.h"
#include "workbench/TabDockWidget.h"
#include "project/PXProject.h"
#include "view/BodiesView.h"
#include "view/EntitiesView.h"
#include "view/FilesView.h"
#include "view/MemoryGroupsView.h"
#include "view/NodesView.h"

namespace {

template <class View>
View *install(MainWindow &window, MainWindow::Dock which)
{
    TabDockWidget *dock = window.dock(which);
    auto *view = new View(&window, dock);
    // The dock's previous widget is deleted before the new view takes its place, so it does not
    // linger as a hidden child.
    delete dock->widget();
    dock->setWidget(view);
    return view;
}

} // namespace

void installDockViews(MainWindow &window)
{
    FilesView *files = install<FilesView>(window, MainWindow::FilesDock);
    const QList<SystemTreeView *> systemViews = {
        install<NodesView>(window, MainWindow::NodesDock),
        install<EntitiesView>(window, MainWindow::EntitiesDock),
        install<BodiesView>(window, MainWindow::BodiesDock),
        install<MemoryGroupsView>(window, MainWindow::GroupsDock),
    };
    // With files as the context object, both connections end when that view is destroyed.
    QObject::connect(&window, &MainWindow::projectOpened, files, [files, systemViews](PXProject *project) {
        files->setProject(project);
        for (SystemTreeView *view : systemViews)
            view->setSystem(project->system());
    });
    QObject::connect(&window, &MainWindow::projectClosing, files, [files, systemViews] {
        files->setProject(nullptr);
        for (SystemTreeView *view : systemViews)
            view->setSystem(nullptr);
    });
}
