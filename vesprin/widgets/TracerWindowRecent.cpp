// The main window's recent trace files and projects: kept in the settings store, bounded
// by the viewer settings, and opened again from their menus.
#include "widgets/TracerWindow.h"

#include "model/Tracer.h"
#include "widgets/RecentList.h"
#include "widgets/ViewerPrompt.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

// Each list is tied to its menu and its settings key, and is loaded with the bound the tracer
// holds at this moment.
void TracerWindow::createRecentLists()
{
    recentNodeList = std::make_unique<RecentList>(recentNodesMenu, this, "application/recent_nodes", "node",
                                                  QIcon(":/interface/resources/node_16.png"));
    recentProjectList = std::make_unique<RecentList>(recentProjectsMenu, this, "application/recent_projects", "project",
                                                     QIcon(":/interface/resources/node_area_16.png"));
    recentNodeList->load(tracer.recentNodesMaxCount());
    recentProjectList->load(tracer.recentProjectsMaxCount());
    // Connected once both lists exist, because on_settingsUpdatingNotify uses them without a
    // check.
    connect(&tracer, &Tracer::settingsUpdatingNotify, this, &TracerWindow::on_settingsUpdatingNotify);
    connect(recentNodesMenu, &QMenu::triggered, this, &TracerWindow::on_menu_RecentNodes_triggered);
    connect(recentProjectsMenu, &QMenu::triggered, this, &TracerWindow::on_menu_RecentProjects_triggered);
    connect(actions[RecentNodes], &QAction::triggered, this, &TracerWindow::on_action_ResentNodes_triggered);
    connect(actions[RecentProjects], &QAction::triggered, this, &TracerWindow::on_action_ResentProjects_triggered);
}

// One opened file feeds both lists: "/data/run/a.bin" goes into the node list as given, and its
// directory "/data/run" into the project list. A relative path stays relative in the first but is
// made absolute in the second.
void TracerWindow::addToRecentLists(const QString& path)
{
    recentNodeList->add(path, tracer.recentNodesMaxCount());
    recentProjectList->add(QFileInfo(path).absolutePath(), tracer.recentProjectsMaxCount());
}

// The signal brings only the key; the new bound is read from the tracer. Other keys leave both
// lists alone.
void TracerWindow::on_settingsUpdatingNotify(const QString& key)
{
    if (key == "recent_nodes_max_count")
        recentNodeList->reload(tracer.recentNodesMaxCount());
    else if (key == "recent_projects_max_count")
        recentProjectList->reload(tracer.recentProjectsMaxCount());
}

// The entry's text is itself the path to open, so the menu entries must show the bare path, with
// no numbering or shortened form.
void TracerWindow::on_menu_RecentNodes_triggered(QAction* action)
{
    if (action)
        openTracefiles({action->text()}, FROM_TRACER);
}

// A recent project is a directory: its text becomes the place where the file dialog starts, and
// nothing is opened until the user picks files.
void TracerWindow::on_menu_RecentProjects_triggered(QAction* action)
{
    if (action)
        openTracefilesDialog(action->text());
}

// Going through the prompt instead of the menu itself lets a run without a user skip the pop-up.
void TracerWindow::on_action_ResentNodes_triggered()
{
    prompt.popUpMenu(recentNodesMenu, dropDownPosition(FileSection, RecentNodes, 0, 1, 20));
}

void TracerWindow::on_action_ResentProjects_triggered()
{
    prompt.popUpMenu(recentProjectsMenu, dropDownPosition(FileSection, RecentProjects, 0, 1, 20));
}
