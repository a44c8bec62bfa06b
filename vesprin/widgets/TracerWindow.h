#pragma once

#include "model/TraceSource.h"
#include "model/TracerItem.h"

#include <QMainWindow>
#include <QSharedPointer>
#include <QVector>

#include <memory>

class ItemTree;
class Node;
class Project;
class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;
class NodeViewWindow;
class QAction;
class QActionGroup;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QScrollArea;
class RecentList;
class QSplitter;
class QTableWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QLabel;
class QProgressBar;
class TraceLoad;
class SmartMenu;
class TraceFileReceiver;
class Tracer;
class ViewerPrompt;

// The one main window of the trace viewer: the item tree of open projects and nodes,
// the property browser and the task statistics on the left, the node views on the
// right, and every command, presented through the SmartMenu in the user's menu mode.
// It keeps its geometry between runs.
class TracerWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The commands, numbered as the window creates them.
    enum Command {
        OpenNode = 1, RecentNodes, RecentProjects,
        ToggleItemTree, TogglePropBrowser, ToggleTaskStats, Settings,
        MenuMode, MenuModeTabs, MenuModeToolbars, MenuModeMenus, MenuModeMenusAndToolbars,
        ViewList, TileViews, TileViewsVertically, CascadeViews, FitViews, CloseView, CloseAllViews,
        ViewNodes, CloseProject,
        ViewNode, ViewNodeApart, CloseNode,
        ScrollSynchronization, ChartMode, LinearMode, LogarithmicMode,
        HeaderMode, InternalHeader, ExternalHeader, VerticalLines, ZoomIn, ZoomOut,
        HelpContents,
        CommandCount = HelpContents
    };
    // The sections of the SmartMenu.
    enum Section { FileSection = 0, TracerSection, ViewsSection, ProjectSection, NodeSection, ViewSection, HelpSection };

    static const char* const title;
    static const char* const version;
    static const char* const helpCommand;

    // The receiver may be null; then no other start can hand files to this window.
    TracerWindow(Tracer& tracer, ViewerPrompt& prompt, TraceFileReceiver* receiver, QWidget* parent = nullptr);
    ~TracerWindow() override;

    // Opens one trace file into the project of its folder and shows it in the tree,
    // reading it before it returns.
    void openNodeTracefile(const QString& path, TraceSource source);
    // Opens trace files together, reading them while the window goes on (TraceLoad); the
    // nodes are shown once all are read, and the status bar shows how far the reading is.
    void openTracefiles(const QStringList& paths, TraceSource source);
    // Asks for trace files, starting in the folder given, and opens them.
    void openTracefilesDialog(const QString& startPath);
    // Puts the file at the top of the recent files and its folder at the top of the
    // recent projects.
    void addToRecentLists(const QString& path);
    RecentList& recentNodes() const { return *recentNodeList; }
    RecentList& recentProjects() const { return *recentProjectList; }
    // Shows the node in the first view of its project, or in a new view apart.
    void openNodeView(Node* node, bool apart);
    // Shows nodes of one project together in its first view, or in a new view apart:
    // the view aligns its clocks once for all of them.
    void openNodeViews(Project* project, const QList<Node*>& nodes, bool apart);
    // The node views, oldest first.
    QList<NodeViewWindow*> nodeViews() const;
    // The area's current sub-window when it is a node view.
    NodeViewWindow* currentView() const;
    // Brings the axis-mode commands in line with the view when it is the current one.
    void updateChartModeActions(NodeViewWindow* view);

    TraceLoad& traceLoad() const { return *load; }
    QAction* action(Command command) const { return actions.value(command); }
    SmartMenu* smartMenu() const { return menu; }
    ItemTree* itemTree() const { return tree; }
    QTreeWidgetItem* projectsRoot() const { return root.data(); }
    QTableWidget* propertyBrowser() const { return properties; }
    QScrollArea* taskStatsArea() const { return taskStats; }
    QVBoxLayout* taskStatsLayout() const { return taskStatsContent; }
    QMdiArea* viewArea() const { return views; }
    QSplitter* leftPane() const { return leftSplitter; }
    QMenu* menuModeMenu() const { return menuModes; }
    QMenu* viewListMenu() const { return viewList; }

signals:
    void curNode_Changed(Node* node, NodeViewWindow* view);

private slots:
    void on_action_Settings_triggered();
    void on_action_OpenNode_triggered();
    void on_action_ToggleItemTree_toggled(bool checked);
    void on_action_TogglePropBrowser_toggled(bool checked);
    void on_action_ToggleTaskStats_toggled(bool checked);
    void on_action_MenuMode_Select_triggered();
    void on_action_ViewList_triggered();
    void on_action_Manual_triggered();
    void on_action_MenuModesGroup_Select_triggered(QAction* action);
    void on_itemTree_currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void on_curTracerItem_Changed(TracerItem* tracerItem, TracerItem::TracerItemCategory category, int data1,
                                  int data2);
    void on_addNodeFromReceiver(QString traceFilePath);
    void on_settingsUpdatingNotify(const QString& key);
    void on_menu_RecentNodes_triggered(QAction* action);
    void on_menu_RecentProjects_triggered(QAction* action);
    void on_action_ResentNodes_triggered();
    void on_action_ResentProjects_triggered();
    void on_action_ViewNode_triggered();
    void on_action_ViewNodeApart_triggered();
    void on_action_ViewNodes_triggered();
    void on_action_CloseNode_triggered();
    void on_action_CloseProject_triggered();
    void on_itemTree_doubleClicked(QMouseEvent* event);
    void on_itemTree_keyPressed(QKeyEvent* event);
    void on_itemTree_contextMenu(QContextMenuEvent* event);
    void on_viewClosing(NodeViewWindow* view);
    void on_viewMustBeClosed(NodeViewWindow* view);
    void on_action_EventChart_LinMode();
    void on_action_EventChart_LogMode();
    void on_action_EventChart_ToggleMode();
    void on_action_EventChart_InternalHeader();
    void on_action_EventChart_ExternalHeader();
    void on_action_EventChart_ToggleHeader();
    void on_action_EventChart_VerticalLines();
    void on_action_EventChart_NoVerticalLines();
    void on_action_EventChart_ToggleVerticalLines();
    void on_action_EventChart_ZoomIn();
    void on_action_EventChart_ZoomOut();
    void on_action_EventChart_Synchro_toggled(bool checked);
    void on_action_TileViewsVertically();
    void on_action_UnwrapViews_triggered();
    void on_action_CloseView_triggered();
    void on_action_CloseAllViews_triggered();
    void on_subWindowActivated(QMdiSubWindow* window);
    void on_view_viewedNodesWasRecounted(NodeViewWindow* view);
    void on_viewStateChanged(int vsi);
    void on_load_nodesAdded(const QList<Node*>& nodes);
    void on_load_progress(qint64 bytesRead, qint64 totalBytes, const QString& fileName);

private:
    void readWindowSettings();
    void writeWindowSettings();
    void createActions();
    void createMenuModes();
    void fillSmartMenu();
    void createContextMenus();
    QWidget* createPanes();
    void createLoadBar();
    // Puts opened nodes into the recent lists and the tree's view, and shows them.
    void showOpenedNodes(const QList<Node*>& nodes);
    void connectParts(TraceFileReceiver* receiver);
    void setPaneVisible(QWidget* pane, bool visible);
    void createRecentLists();
    // Where a section's drop-down menu opens below its button, in screen coordinates.
    QPoint dropDownPosition(Section section, Command command, int tabsShift, int gap, int toolbarsLift) const;
    void clearPropertyBrowser();
    void connectViewCommands();
    void connectChartCommands();
    // The icon of the window's own resources named `name`.
    static QIcon interfaceIcon(const char* name);
    void setHeaderMode(bool external);
    void setViewSectionsEnabled(bool enabled);
    Node* currentNode() const;
    Project* currentProject() const;
    QList<NodeViewWindow*> viewsOf(const Project* project) const;

    Tracer& tracer;
    ViewerPrompt& prompt;
    QVector<QAction*> actions;
    QActionGroup* menuModeGroup = nullptr;
    QMenu* recentNodesMenu = nullptr;
    QMenu* recentProjectsMenu = nullptr;
    QMenu* menuModes = nullptr;
    QMenu* viewList = nullptr;
    QMenu* chartModeMenu = nullptr;
    QMenu* headerMenu = nullptr;
    QMenu* projectMenu = nullptr;
    QMenu* nodeMenu = nullptr;
    SmartMenu* menu = nullptr;
    QSplitter* leftSplitter = nullptr;
    ItemTree* tree = nullptr;
    QTableWidget* properties = nullptr;
    QScrollArea* taskStats = nullptr;
    QVBoxLayout* taskStatsContent = nullptr;
    QMdiArea* views = nullptr;
    QSharedPointer<QTreeWidgetItem> root;
    std::unique_ptr<RecentList> recentNodeList;
    std::unique_ptr<RecentList> recentProjectList;
    TraceLoad* load = nullptr;
    QLabel* loadLabel = nullptr;
    QProgressBar* loadProgress = nullptr;
};
