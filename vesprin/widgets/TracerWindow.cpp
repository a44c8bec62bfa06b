/*
 * Builds the trace viewer's main window from two tables, one of commands and one of menu sections,
 * and turns user input into calls on the tracer, the loader and the panes. Files to open go to the
 * loader in the background, and its finished nodes come back by signal to be listed as recent,
 * expanded in the tree and shown project by project. A choice in the tree goes to the tracer,
 * whose change signal then sets which menu sections are enabled and fills the property table. The
 * constructor's order matters, since later steps use the actions, menus and widgets made by
 * earlier ones.
 */
#include "widgets/TracerWindow.h"

#include "model/Node.h"
#include "model/Project.h"
#include "model/Tracer.h"
#include "widgets/ItemTree.h"
#include "widgets/NodeViewWindow.h"
#include "widgets/RecentList.h"
#include "widgets/SettingsWindow.h"
#include "widgets/SmartMenu.h"
#include "widgets/TaskStatChart.h"
#include "widgets/TraceFileReceiver.h"
#include "widgets/TraceLoad.h"
#include "widgets/ViewerPrompt.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

// Serves both as the first part of the window caption and as the text of the tree's root item.
const char* const TracerWindow::title = "Vesprin";
const char* const TracerWindow::version = "3.5.11.3";
// The closing newline is part of the command, because Qt Assistant's remote control takes its
// commands line by line.
const char* const TracerWindow::helpCommand = "setSource qthelp://morvane.oskarel/oskarel/index.html\n";

namespace {

// These keys are shared by readWindowSettings and writeWindowSettings; changing one makes the
// value a user has already stored fall back to its default.
const char* const widthKey = "application/main_window/width";
const char* const heightKey = "application/main_window/height";
const char* const leftKey = "application/main_window/left";
const char* const topKey = "application/main_window/top";
const char* const maximizedKey = "application/main_window/maximized";

// How one command is presented. Any of the three pointers after the text may be null, and
// createActions then leaves that property of the action unset; Qt derives a missing tool tip from
// the text.
struct CommandLook {
    const char* text;
    const char* toolTip;
    const char* shortcut;
    const char* icon;
    bool checkable;
};

// The commands in the order of TracerWindow::Command; checkable ones start checked,
// apart from the menu-mode entries, which the current mode checks.
const CommandLook commandLooks[TracerWindow::CommandCount] = {
    {"Open Node Tracefile", "Open Node Tracefile (Ctrl+N)", "Ctrl+N", "folder_24.png", false},
    {"Recent Node Tracefiles", nullptr, nullptr, "node_recent_24.png", false},
    {"Recent Projects", nullptr, nullptr, "node_area_recent_24.png", false},
    {"Toggle Node Tree", "Toggle Node Tree (F5)", "F5", "items_24.png", true},
    {"Toggle Property Browser", "Toggle Property Browser (F6)", "F6", "prop_browser_24.png", true},
    {"Toggle Task Stats", "Toggle Task Stats (F7)", "F7", "stats_24.png", true},
    {"Settings...", nullptr, nullptr, "settings_24.png", false},
    {"Menu Mode", nullptr, nullptr, "menu_modes.png", false},
    {"Tabs", nullptr, nullptr, nullptr, true},
    {"Toolbars", nullptr, nullptr, nullptr, true},
    {"Menus", nullptr, nullptr, nullptr, true},
    {"Menus + Toolbars", nullptr, nullptr, nullptr, true},
    {"View List", nullptr, nullptr, "views_24.png", false},
    {"Tile Views", nullptr, nullptr, "views_tiled_24.png", false},
    {"Tile Views Vertically", nullptr, nullptr, "views_tiled_vertically_24.png", false},
    {"Cascade Views", nullptr, nullptr, "views_cascaded_24.png", false},
    {"Fit Views", nullptr, nullptr, "view_unwrap_24.png", false},
    {"Close Active View", nullptr, nullptr, "view_close_24.png", false},
    {"Close All Views", nullptr, nullptr, "views_close_24.png", false},
    {"View All Project Nodes (Enter)", nullptr, nullptr, "nodes_view_24.png", false},
    {"Close Project", "Close Project (Shift+F4)", "Shift+F4", "node_area_close_24.png", false},
    {"View Node", "View Node (Enter)", nullptr, "node_view_24.png", false},
    {"View Node Apart", "View Node Apart (Ctrl+Enter)", nullptr, "node_view_apart_24.png", false},
    {"Close Node", "Close Node (Ctrl+F4)", "Ctrl+F4", "node_close_24.png", false},
    {"Scroll Synchronization", "Scroll Synchronization (F8)", "F8", "synchro_24.png", true},
    {"Linear Mode", "Linear Mode (F9)", "F9", "mode_lin.png", false},
    {"Linear Mode", nullptr, nullptr, "mode_lin.png", false},
    {"Logarithmic Mode", nullptr, nullptr, "mode_log.png", false},
    {"External Header", "External Header (F10)", "F10", "external_header.png", false},
    {"Internal Header", nullptr, nullptr, "internal_header.png", false},
    {"External Header", nullptr, nullptr, "external_header.png", false},
    {"Show/Hide Vertical Lines", "Show/Hide Vertical Lines (Ctrl+L)", "Ctrl+L", "vertical_noline_24.png", true},
    {"Zoom In", "Zoom In (+)", nullptr, "zoom_in_24.png", false},
    {"Zoom Out", "Zoom Out (-)", nullptr, "zoom_out_24.png", false},
    {"Help Contents", "Help Contents (F1)", "F1", "manual_24.png", false},
};

// One menu section and what it holds. Commands are stored as plain ints so that 0, which no
// command uses, can stand among them.
struct SectionLayout {
    TracerWindow::Section id;
    const char* title;
    const char* icon;
    // Commands in order; 0 stands for a separator.
    QVector<int> contents;
};

// fillSmartMenu adds the sections in this order. It matches the order of the Section enum, which
// dropDownPosition relies on when it adds up the widths of the sections to the left.
const SectionLayout sectionLayouts[] = {
    {TracerWindow::FileSection, "File", "node_16.png",
     {TracerWindow::OpenNode, 0, TracerWindow::RecentNodes, TracerWindow::RecentProjects}},
    {TracerWindow::TracerSection, "Tracer", "tracer_16.png",
     {TracerWindow::ToggleItemTree, TracerWindow::TogglePropBrowser, TracerWindow::ToggleTaskStats, 0,
      TracerWindow::MenuMode, 0, TracerWindow::Settings}},
    {TracerWindow::ViewsSection, "Views", "views_16.png",
     {TracerWindow::ViewList, 0, TracerWindow::TileViews, TracerWindow::TileViewsVertically,
      TracerWindow::CascadeViews, TracerWindow::FitViews, 0, TracerWindow::CloseView, TracerWindow::CloseAllViews}},
    {TracerWindow::ProjectSection, "Project", "node_area_16.png", {TracerWindow::ViewNodes, 0, TracerWindow::CloseProject}},
    {TracerWindow::NodeSection, "Node", "node_view_16.png",
     {TracerWindow::ViewNode, TracerWindow::ViewNodeApart, 0, TracerWindow::CloseNode}},
    {TracerWindow::ViewSection, "View", "view_16.png",
     {TracerWindow::ScrollSynchronization, TracerWindow::ChartMode, TracerWindow::HeaderMode, 0,
      TracerWindow::VerticalLines, 0, TracerWindow::ZoomIn, TracerWindow::ZoomOut}},
    {TracerWindow::HelpSection, "Help", "manual_24.png", {TracerWindow::HelpContents}},
};

} // namespace

// The name carries its file extension and is looked up in the resources compiled into the program,
// so a new icon must be added there as well.
QIcon TracerWindow::interfaceIcon(const char* name)
{
    return QIcon(QString(":/interface/resources/") + name);
}

// The panes and the loader both use the root item, so it is made in the initializer list. Signals
// are connected last, so the checked states set while the actions are built do not reach the
// toggle slots before the panes exist.
TracerWindow::TracerWindow(Tracer& tracer, ViewerPrompt& prompt, TraceFileReceiver* receiver, QWidget* parent)
    : QMainWindow(parent)
    , tracer(tracer)
    , prompt(prompt)
    , root(new QTreeWidgetItem)
{
    setWindowTitle(QString("%1 %2").arg(title, version));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(interfaceIcon("vsp_32.png"));
    readWindowSettings();
    // Made before the actions because createMenuModes asks it for the current mode and
    // fillSmartMenu fills it; createPanes later puts it into the layout.
    menu = new SmartMenu(this, this);
    createActions();
    createMenuModes();
    fillSmartMenu();
    createContextMenus();
    setCentralWidget(createPanes());
    // The loader gets the bare pointer to the root item, while the window keeps the ownership. It
    // must exist before createLoadBar, which connects to it.
    load = new TraceLoad(tracer, root.data(), this);
    createLoadBar();
    connectParts(receiver);
}

// While files load, the status bar names the file being read, shows how far the files
// are read and offers to cancel; it is hidden otherwise.
void TracerWindow::createLoadBar()
{
    loadLabel = new QLabel;
    loadProgress = new QProgressBar;
    // The bar counts in thousandths, not bytes, because its range is made of ints and the byte
    // totals are 64-bit.
    loadProgress->setRange(0, 1000);
    loadProgress->setMaximumWidth(240);
    auto* cancel = new QPushButton(tr("Cancel"));
    // The stretch of 1 gives the label the width left over by the bar and the button, which stay
    // at the right end as permanent widgets.
    statusBar()->addWidget(loadLabel, 1);
    statusBar()->addPermanentWidget(loadProgress);
    statusBar()->addPermanentWidget(cancel);
    statusBar()->hide();
    connect(cancel, &QPushButton::clicked, load, &TraceLoad::cancel);
    connect(load, &TraceLoad::started, statusBar(), &QWidget::show);
    connect(load, &TraceLoad::finished, statusBar(), &QWidget::hide);
    connect(load, &TraceLoad::progress, this, &TracerWindow::on_load_progress);
    connect(load, &TraceLoad::nodesAdded, this, &TracerWindow::on_load_nodesAdded);
}

// Progress covers the whole batch, while the name is that of the file being read.
void TracerWindow::on_load_progress(qint64 bytesRead, qint64 totalBytes, const QString& fileName)
{
    loadLabel->setText(tr("Loading '%1'").arg(fileName));
    // With 1,500,000 of 6,000,000 bytes read the value is 250, a quarter of the bar. A total of
    // zero, as with empty files, shows 0 instead of dividing by it, and the bound keeps the value
    // in range if the count passes the total.
    loadProgress->setValue(totalBytes > 0 ? int(qBound<qint64>(0, bytesRead * 1000 / totalBytes, 1000)) : 0);
}

// The list is empty when every file of the batch was refused; showOpenedNodes then does nothing.
void TracerWindow::on_load_nodesAdded(const QList<Node*>& nodes)
{
    showOpenedNodes(nodes);
}

// Saves what lasts between runs, then takes apart what the window shares with others, before Qt
// deletes the child widgets. That deletion happens after the members of this class are gone, so a
// signal from a view must not reach a slot here by then.
TracerWindow::~TracerWindow()
{
    writeWindowSettings();
    recentNodeList->save();
    recentProjectList->save();
    // The views and their area go with the window's children, after the window itself.
    disconnect(views, nullptr, this, nullptr);
    for (NodeViewWindow* view : nodeViews())
        disconnect(view, nullptr, this, nullptr);
    // The project items belong to their projects, which may outlive the window.
    root->takeChildren();
    // The tree would delete its top-level items itself. Deleting the root now, while the tree
    // still lives, takes it out of the tree and so prevents a second deletion.
    root.reset();
}

// Without stored settings the window opens 500 by 400 at the top left corner of the screen.
void TracerWindow::readWindowSettings()
{
    const QSettings settings("Morvane", "Vesprin");
    resize(settings.value(widthKey, 500).toInt(), settings.value(heightKey, 400).toInt());
    move(settings.value(leftKey, 0).toInt(), settings.value(topKey, 0).toInt());
    // Maximizing comes after the size and place are set, so that restoring the window returns it
    // to them.
    if (settings.value(maximizedKey, false).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
}

// The counterpart of readWindowSettings. The size is taken without the window frame and the
// position with it, which is how resize and move interpret them on the next start.
void TracerWindow::writeWindowSettings()
{
    QSettings settings("Morvane", "Vesprin");
    const bool maximized = windowState().testFlag(Qt::WindowMaximized);
    settings.setValue(maximizedKey, maximized);
    // A maximized window has the size of the screen, so only the flag is written and the normal
    // geometry stored earlier stays for the next restore.
    if (maximized)
        return;
    settings.setValue(heightKey, QString::number(geometry().height()));
    settings.setValue(widthKey, QString::number(geometry().width()));
    settings.setValue(leftKey, QString::number(pos().x()));
    settings.setValue(topKey, QString::number(pos().y()));
}

// Makes one action per command, owned by the window, then hangs drop-down menus on those that open
// a list. The other create and connect methods index into the result.
void TracerWindow::createActions()
{
    // Commands count from 1, so one extra slot is needed and slot 0 stays null.
    actions.resize(CommandCount + 1);
    for (int command = OpenNode; command <= CommandCount; ++command) {
        // The table counts from 0: OpenNode, which is 1, reads entry 0, and HelpContents, the last
        // at 35, reads entry 34. A command added to the enum needs its entry at the same place in
        // the table, or all later commands take the look of a neighbour.
        const CommandLook& look = commandLooks[command - 1];
        auto* action = new QAction(look.text, this);
        if (look.toolTip)
            action->setToolTip(look.toolTip);
        if (look.shortcut)
            action->setShortcut(QKeySequence(look.shortcut, QKeySequence::NativeText));
        if (look.icon)
            action->setIcon(interfaceIcon(look.icon));
        action->setCheckable(look.checkable);
        actions[command] = action;
    }
    // The menu-mode entries are checkable too, but createMenuModes checks the one in force.
    for (Command command : {ToggleItemTree, TogglePropBrowser, ToggleTaskStats, ScrollSynchronization, VerticalLines})
        actions[command]->setChecked(true);
    actions[ZoomIn]->setShortcut(QKeySequence(Qt::Key_Plus));
    actions[ZoomOut]->setShortcut(QKeySequence(Qt::Key_Minus));
    // Holding the key down goes on zooming.
    actions[ZoomIn]->setAutoRepeat(true);
    actions[ZoomOut]->setAutoRepeat(true);

    // The window owns the menu, since setMenu does not take it over; it is returned so that the
    // caller can keep and fill it.
    const auto hangMenu = [this](Command command) {
        auto* dropDown = new QMenu(this);
        actions[command]->setMenu(dropDown);
        return dropDown;
    };
    recentNodesMenu = hangMenu(RecentNodes);
    recentProjectsMenu = hangMenu(RecentProjects);
    createRecentLists();
    menuModes = hangMenu(MenuMode);
    viewList = hangMenu(ViewList);
    chartModeMenu = hangMenu(ChartMode);
    // These entries choose a mode directly, while the ChartMode action that carries the menu is a
    // command of its own with its own shortcut.
    chartModeMenu->addActions({actions[LinearMode], actions[LogarithmicMode]});
    headerMenu = hangMenu(HeaderMode);
    headerMenu->addActions({actions[InternalHeader], actions[ExternalHeader]});
}

// Puts the four modes into the drop-down and into an exclusive group, so that checking one
// unchecks the others.
void TracerWindow::createMenuModes()
{
    menuModeGroup = new QActionGroup(this);
    menuModeGroup->setExclusive(true);
    // The position in this array is compared with SmartMenu's mode number below, so the entries
    // must stay in the order in which SmartMenu numbers its modes.
    const Command entries[] = {MenuModeTabs, MenuModeToolbars, MenuModeMenus, MenuModeMenusAndToolbars};
    for (int mode = 0; mode < 4; ++mode) {
        menuModes->addAction(actions[entries[mode]]);
        menuModeGroup->addAction(actions[entries[mode]]);
        // Checking from code does not emit the group's triggered signal, so this does not set the
        // menu mode again.
        actions[entries[mode]]->setChecked(mode == menu->menuMode());
    }
}

// The same action objects also go into the context menus, so text, checked state and enabling of a
// command agree wherever it appears.
void TracerWindow::fillSmartMenu()
{
    for (const SectionLayout& section : sectionLayouts) {
        menu->addSection(section.id, interfaceIcon(section.icon), section.title);
        for (int command : section.contents) {
            if (command == 0)
                menu->addSeparator(section.id);
            else
                menu->addAction(section.id, actions[command]);
        }
    }
    // Nothing is open or selected yet. The project and node sections are enabled later by
    // on_curTracerItem_Changed, according to the kind of the current item.
    for (Section section : {ViewsSection, ProjectSection, NodeSection, ViewSection})
        menu->setSectionEnabled(section, false);
}

void TracerWindow::createContextMenus()
{
    projectMenu = new QMenu(this);
    projectMenu->addAction(actions[ViewNodes]);
    projectMenu->addSeparator();
    projectMenu->addAction(actions[CloseProject]);
    nodeMenu = new QMenu(this);
    nodeMenu->addActions({actions[ViewNode], actions[ViewNodeApart]});
    nodeMenu->addSeparator();
    nodeMenu->addAction(actions[CloseNode]);
}

// Lays the menu above a horizontal splitter with the left panes and the view area. A widget
// created with a splitter as its parent joins it at once, so the order of creation here is the
// order on screen.
QWidget* TracerWindow::createPanes()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* mainSplitter = new QSplitter(Qt::Horizontal, central);
    leftSplitter = new QSplitter(Qt::Vertical, mainSplitter);

    tree = new ItemTree(leftSplitter);
    tree->setHeaderLabel("Node Tree");
    root->setText(0, title);
    root->setIcon(0, interfaceIcon("node_view_16.png"));
    // The root stands for no tracer item: its null pointer, read back by
    // on_itemTree_currentItemChanged, leads to disabled sections and an empty property table. The
    // pointer is stored as void* because that is the type the reader asks for.
    root->setData(0, TracerItem::categoryRole, 0);
    root->setData(0, TracerItem::itemRole, QVariant::fromValue(static_cast<void*>(nullptr)));
    tree->addTopLevelItem(root.data());

    properties = new QTableWidget(0, 2, leftSplitter);
    properties->setHorizontalHeaderLabels({"Property", "Value"});
    // Clicking a property does not take the keyboard focus from the tree or a view.
    properties->setFocusPolicy(Qt::NoFocus);
    properties->horizontalHeader()->setStretchLastSection(true);
    properties->verticalHeader()->hide();

    taskStats = new QScrollArea(leftSplitter);
    taskStats->setWidgetResizable(true);
    auto* statsPage = new QWidget(taskStats);
    taskStatsContent = new QVBoxLayout(statsPage);
    taskStatsContent->setContentsMargins(0, 0, 0, 0);
    // The page already has its layout, so adding the chart also makes it a child of the page.
    taskStatsContent->addWidget(new TaskStatChart(tracer));
    taskStats->setWidget(statsPage);

    // Created after the left splitter, which makes it index 1 in the stretch factors and sizes
    // below.
    views = new QMdiArea(mainSplitter);
    views->setViewMode(QMdiArea::TabbedView);
    views->setBackground(QColor(0xDD, 0xE2, 0xE9));
    // When the window is widened, the extra width goes to the views and the left pane keeps its
    // own.
    mainSplitter->setStretchFactor(0, 0);
    mainSplitter->setStretchFactor(1, 1);
    // The sizes act as proportions when they do not add up to the space there is: 320 to 880 gives
    // the left pane about 27 percent of the width.
    mainSplitter->setSizes({320, 880});
    leftSplitter->setSizes({300, 260, 120});

    layout->addWidget(menu);
    layout->addWidget(mainSplitter);
    return central;
}

// Runs once, after the panes and actions exist. The commands for views and charts are connected by
// the two methods called at the end.
void TracerWindow::connectParts(TraceFileReceiver* receiver)
{
    connect(&tracer, &Tracer::curTracerItem_Changed, this, &TracerWindow::on_curTracerItem_Changed);
    if (receiver)
        connect(receiver, &TraceFileReceiver::addNodeFromReceiver, this, &TracerWindow::on_addNodeFromReceiver);
    // By signature: node views are known here only by name.
    connect(this, SIGNAL(curNode_Changed(Node*, NodeViewWindow*)), &tracer,
            SLOT(on_curNode_Changed(Node*, NodeViewWindow*)));
    connect(tree, &ItemTree::currentItemChanged, this, &TracerWindow::on_itemTree_currentItemChanged);
    // Listens to triggered, not toggled, so one choice gives one call even though two entries
    // change their checked state.
    connect(menuModeGroup, &QActionGroup::triggered, this, &TracerWindow::on_action_MenuModesGroup_Select_triggered);
    connect(actions[OpenNode], &QAction::triggered, this, &TracerWindow::on_action_OpenNode_triggered);
    connect(actions[ToggleItemTree], &QAction::toggled, this, &TracerWindow::on_action_ToggleItemTree_toggled);
    connect(actions[TogglePropBrowser], &QAction::toggled, this, &TracerWindow::on_action_TogglePropBrowser_toggled);
    connect(actions[ToggleTaskStats], &QAction::toggled, this, &TracerWindow::on_action_ToggleTaskStats_toggled);
    connect(actions[Settings], &QAction::triggered, this, &TracerWindow::on_action_Settings_triggered);
    connect(actions[MenuMode], &QAction::triggered, this, &TracerWindow::on_action_MenuMode_Select_triggered);
    connect(actions[ViewList], &QAction::triggered, this, &TracerWindow::on_action_ViewList_triggered);
    // Tiling and cascading need nothing from the window, so the actions drive the area's own
    // slots.
    connect(actions[TileViews], &QAction::triggered, views, &QMdiArea::tileSubWindows);
    connect(actions[CascadeViews], &QAction::triggered, views, &QMdiArea::cascadeSubWindows);
    connect(actions[HelpContents], &QAction::triggered, this, &TracerWindow::on_action_Manual_triggered);
    connectViewCommands();
    connectChartCommands();
}

// Blocks until the file is read. A null node means that nothing was opened, and the recent lists
// and views then stay as they are.
void TracerWindow::openNodeTracefile(const QString& path, TraceSource source)
{
    if (Node* node = tracer.openTracefile(path, root.data(), source))
        showOpenedNodes({node});
}

// Returns at once; the nodes arrive later through on_load_nodesAdded.
void TracerWindow::openTracefiles(const QStringList& paths, TraceSource source)
{
    load->load(paths, source);
}

// The nodes of one project go to its view together, in the order they were opened.
void TracerWindow::showOpenedNodes(const QList<Node*>& nodes)
{
    QList<Project*> projects;
    // The first pass notes every node as recent and gathers the distinct projects in order of
    // first appearance. As each file goes to the top of the recent list, the last one opened ends
    // up first.
    for (Node* node : nodes) {
        addToRecentLists(node->filePath());
        root->setExpanded(true);
        node->project->treeItem->setExpanded(true);
        if (!projects.contains(node->project))
            projects << node->project;
    }
    // The second pass makes one call per project. For nodes a1, b1, a2 of projects A and B, A gets
    // a1 and a2 together, then B gets b1.
    for (Project* project : projects) {
        QList<Node*> ofProject;
        for (Node* node : nodes) {
            if (node->project == project)
                ofProject << node;
        }
        openNodeViews(project, ofProject, false);
    }
}

void TracerWindow::openTracefilesDialog(const QString& startPath)
{
    const QStringList paths =
        prompt.openFileNames(this, tr("Open Tracefiles"), startPath, "Tracefiles (*.trace *.trace2)");
    openTracefiles(paths, FROM_TRACER);
}

void TracerWindow::on_action_OpenNode_triggered()
{
    // The dialog starts from the most recent file, whose path is the text of the first menu entry,
    // or from the program's folder when there is none.
    const QList<QAction*> recent = recentNodesMenu->actions();
    openTracefilesDialog(recent.isEmpty() ? QCoreApplication::applicationDirPath() : recent.first()->text());
}

// Each file handed over becomes a batch of its own, which waits its turn if another one is
// loading.
void TracerWindow::on_addNodeFromReceiver(QString traceFilePath)
{
    openTracefiles({traceFilePath}, FROM_RECEIVER);
}

void TracerWindow::on_action_Settings_triggered()
{
    // The dialog does not block the window and outlives this call, so it is made on the heap and
    // deletes itself when closed.
    auto* dialog = new SettingsWindow(tracer, prompt, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void TracerWindow::on_action_ToggleItemTree_toggled(bool checked)
{
    setPaneVisible(tree, checked);
}

void TracerWindow::on_action_TogglePropBrowser_toggled(bool checked)
{
    setPaneVisible(properties, checked);
}

void TracerWindow::on_action_ToggleTaskStats_toggled(bool checked)
{
    setPaneVisible(taskStats, checked);
}

// The left pane goes with its last visible part and comes back with any of them.
void TracerWindow::setPaneVisible(QWidget* pane, bool visible)
{
    pane->setVisible(visible);
    // The test uses isHidden, which tells whether a pane itself was hidden, and not isVisible,
    // which is also false for each pane while the splitter or the window is not shown.
    if (visible)
        leftSplitter->show();
    else if (tree->isHidden() && properties->isHidden() && taskStats->isHidden())
        leftSplitter->hide();
}

// Where a drop-down command pops its menu: below its button, in window coordinates
// made of the button's place on its tool bar and the widths of the tool bars of the
// sections before it.
QPoint TracerWindow::dropDownPosition(Section section, Command command, int tabsShift, int gap, int toolbarsLift) const
{
    QToolBar* toolBar = menu->sectionToolBar(section);
    QWidget* button = toolBar ? toolBar->widgetForAction(actions[command]) : nullptr;
    // Without a button to hang from, the menu opens at the window's top left corner.
    if (!button)
        return mapToGlobal(QPoint());
    const QRect place = button->geometry();
    int x = place.left();
    // The button's place is relative to its own tool bar. With a button at 4 and earlier tool bars
    // 150 and 200 wide, x becomes 354, or 366 in Tabs mode with a shift of 12.
    for (int before = FileSection; before < section; ++before)
        x += menu->sectionToolBar(before)->width();
    if (menu->menuMode() == SmartMenu::Tabs)
        x += tabsShift;
    // Goes down from the button's lower edge by about its height again, plus the gap. A button
    // from 2 to 31 with a gap of 3 gives 31 + 29 + 3 = 63, and 41 in Toolbars mode with a lift of
    // 22.
    int y = place.bottom() + (place.bottom() - place.top()) + gap;
    if (menu->menuMode() == SmartMenu::Toolbars)
        y -= toolbarsLift;
    return mapToGlobal(QPoint(x, y));
}

void TracerWindow::on_action_MenuMode_Select_triggered()
{
    // The shift of 10 counts only in Tabs mode and the lift of 22 only in Toolbars mode; the gap
    // of 3 applies in all modes.
    prompt.popUpMenu(menuModes, dropDownPosition(TracerSection, MenuMode, 10, 3, 22));
}

void TracerWindow::on_action_ViewList_triggered()
{
    prompt.popUpMenu(viewList, dropDownPosition(ViewsSection, ViewList, 12, 3, 22));
}

void TracerWindow::on_action_Manual_triggered()
{
    tracer.showHelp(helpCommand);
}

// The last branch takes any action that is not one of the first three, so a further mode needs its
// own test before it.
void TracerWindow::on_action_MenuModesGroup_Select_triggered(QAction* action)
{
    if (action == actions[MenuModeTabs])
        menu->setMenuMode(SmartMenu::Tabs);
    else if (action == actions[MenuModeToolbars])
        menu->setMenuMode(SmartMenu::Toolbars);
    else if (action == actions[MenuModeMenus])
        menu->setMenuMode(SmartMenu::Menus);
    else
        menu->setMenuMode(SmartMenu::MenusAndToolbars);
}

void TracerWindow::on_itemTree_currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem*)
{
    // There is no current item when the tree loses its last one; the tracer then keeps the item it
    // had.
    if (!current)
        return;
    // A void* can only be cast back to the type it was made from, so whoever fills itemRole must
    // store a TracerItem pointer and not one of a derived class.
    auto* item = static_cast<TracerItem*>(current->data(0, TracerItem::itemRole).value<void*>());
    const auto category =
        static_cast<TracerItem::TracerItemCategory>(current->data(0, TracerItem::categoryRole).toInt());
    tracer.setCurrentTracerItem(item, category, 0, 0);
}

// clearContents removes the cells but keeps the rows, so the row count is reset as well; the
// column headings stay.
void TracerWindow::clearPropertyBrowser()
{
    properties->clearContents();
    properties->setRowCount(0);
}

// Keeps the menu and the property table in line with the tracer's current item, wherever the
// change came from. The views and view sections are not touched here.
void TracerWindow::on_curTracerItem_Changed(TracerItem* tracerItem, TracerItem::TracerItemCategory category,
                                            int data1, int data2)
{
    // No item, as for the tree's root: there is neither a node nor a project for the commands to
    // act on.
    if (!tracerItem) {
        menu->setSectionEnabled(NodeSection, false);
        menu->setSectionEnabled(ProjectSection, false);
        clearPropertyBrowser();
        return;
    }
    switch (category) {
    // Tasks and hubs lie within a node, so both the node and its project can be acted on.
    case TracerItem::NODE:
    case TracerItem::TASKS:
    case TracerItem::HUBS:
    case TracerItem::TASK:
    case TracerItem::HUB:
        menu->setSectionEnabled(NodeSection, true);
        menu->setSectionEnabled(ProjectSection, true);
        break;
    case TracerItem::PROJECT:
        // A project alone names no single node, so the node commands are disabled.
        menu->setSectionEnabled(NodeSection, false);
        menu->setSectionEnabled(ProjectSection, true);
        break;
    // Other kinds leave both sections as the previous item set them.
    default:
        break;
    }
    // The table is emptied before the item writes its own rows, so none of the previous item's
    // remain.
    clearPropertyBrowser();
    tracerItem->showInfo(category, properties, data1, data2);
}
