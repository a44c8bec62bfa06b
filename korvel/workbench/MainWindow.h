#pragma once

#include "workbench/TabMainWindow.h"

#include <QHash>
#include <QModelIndex>
#include <QPointer>
#include <QVector>

#include <memory>

class BlockedCloseRequests;
class Builder;
class BuildOutput;
class MainWindow;
class MainWindowPage;
class NodesModel;
class PXObject;
class PXProject;
class PXSystem;
class QLabel;
class QMenu;
class QSignalMapper;
class QStandardItemModel;
class QTableView;
class QPlainTextEdit;
class QToolBar;

// Builds the page of a file: (main window, open project or null, canonical path,
// extra text) to a new page, or null when none can be made.
using PageFactory = MainWindowPage *(*)(MainWindow *, PXProject *, const QString &, const QString &);
// Builds one of the two diagram pages of the open project's system, as the
// diagram pages' constructors take it: (system, main window).
using DiagramPageFactory = MainWindowPage *(*)(PXSystem *, MainWindow *);

// The one main window of the designer: the actions, menus, tool bars and status
// label; the eight docks; the pages of files chosen by suffix, one per canonical
// path; the open project; the start-up project and the window geometry kept
// between runs. It implements PXWorkbench for the model and installs it.
//
// The parts built in the layers above this one plug in from the program: the
// dock views (setWidget on dock()), the source page (setPageFactory), the two
// diagram pages (setDiagramPageFactories) and the find bars (installFindBars).
// Later commands arrive as the empty slots below, each connected to its action.
class MainWindow : public TabMainWindow
{
    Q_OBJECT
public:
    // Every action of the window, in the order the constructor creates them (the
    // five recent-project actions come between CloseProject and Exit).
    enum Action {
        NewFile, NewProject, OpenProject, Save, SaveProjectAs, SaveAll, Close, CloseProject, Exit,
        Undo, Redo, Cut, Copy, Paste, Delete, SelectAll, FindReplace, FindNext, FindPrevious,
        ProjectSearch, ProjectSettings, ShowNodeDiagram, ShowApplicationDiagram, Build, Run, Stop,
        Options, Clean, Cancel, Help, About, ContextHelp, ActionCount
    };
    // The docks, in the order the constructor creates them.
    enum Dock { FilesDock, NodesDock, EntitiesDock, BodiesDock, GroupsDock, OutputDock, ErrorsDock, PropertiesDock,
                DockCount };
    static constexpr int recentProjectCount = 5;

    MainWindow();
    ~MainWindow() override;

    // The one main window, set when it is built.
    static MainWindow *instance;
    // Makes the window's icons and pictures available; the constructor does it too.
    static void initResources();

    QAction *action(Action which) const { return m_actions[which]; }
    QAction *recentProjectAction(int index) const { return m_recentActions[index]; }
    TabDockWidget *dock(Dock which) const { return m_docks[which]; }
    QLabel *statusLabel() const { return m_statusLabel; }
    QToolBar *standardToolBar() const { return m_standardToolBar; }
    QToolBar *buildToolBar() const { return m_buildToolBar; }
    QPlainTextEdit *outputPane() const { return m_outputPane; }
    QTableView *errorTable() const { return m_errorTable; }
    QStandardItemModel *errorModel() const { return m_errorModel; }
    PXProject *project() const { return m_project; }
    // The build runner of the open project, null without one.
    Builder *builder() const { return m_builder.get(); }
    // What shows the runner's output in the Output pane and the Error List.
    BuildOutput *buildOutput() const { return m_buildOutput.get(); }
    // The model of the Nodes dock while a project is open, else null; others ask
    // it which entities are mapped to a node. The Nodes view sets it.
    NodesModel *nodesModel() const { return m_nodesModel; }
    void setNodesModel(NodesModel *model) { m_nodesModel = model; }

    // Where the window opens while no geometry of the user's is stored: four fifths
    // of the screen's available area each way, in its middle.
    static QRect firstGeometry(const QRect &available);

    // The project named on the command line, or else the most recent one when the
    // start-up action says so; empty for none.
    static QString startupProjectPath(const QStringList &arguments, int startupAction,
                                      const QStringList &recentProjects);
    // Opens that project for this process's arguments and settings.
    void openStartupProject();

    // Files and pages.
    static QStringList sourceSuffixes();
    static QStringList readOnlySuffixes();
    void setPageFactory(const QString &suffix, PageFactory factory);
    PageFactory pageFactory(const QString &suffix) const { return m_pageFactories.value(suffix); }
    void setDiagramPageFactories(DiagramPageFactory topology, DiagramPageFactory application);
    MainWindowPage *openFile(const QString &path, bool activate = true, const QString &extra = QString());
    void closeFilePage(const QString &path);
    MainWindowPage *filePage(const QString &canonicalPath) const { return m_filePages.value(canonicalPath); }
    // Takes a closing file page out of the table of open file pages.
    void forgetFilePage(MainWindowPage *page);
    void activateTopologyDiagram();
    void activateApplicationDiagram();
    MainWindowPage *topologyDiagram() const { return m_topologyDiagram; }
    MainWindowPage *applicationDiagram() const { return m_applicationDiagram; }

    // Makes the help page of that title current, or opens one on the keyword
    // from the open system's help collection.
    void showHelpPage(const QString &title, const QString &keyword);

    // Draws a widget's plain frame in the palette's dark colour.
    static void drawFrameDark(QWidget *framed);

    // Settles every edit still open in a dock (an in-place property editor), so
    // that save questions, saves, builds, runs and closing see it. The project
    // and build commands call it first, however they were chosen.
    void commitPendingEdits();

signals:
    void objectSelected(PXObject *o);
    // The project has been loaded and the window follows it; the docks bind to it.
    void projectOpened(PXProject *project);
    // The project is about to be deleted; the docks let go of it.
    void projectClosing(PXProject *project);
    // Every view with an open edit commits and closes it now.
    void pendingEditsRequested();

public slots:
    void selectObject(PXObject *o);
    void output(QString message);
    void saveAll() override;

    // No context menu on the tool-bar area or the dock titles.
    QMenu *createPopupMenu() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void updateActions() override;

private slots:
    void newProject();
    void newFile();
    void openProject();
    void openProject(QString path);
    bool closeProject();
    void closeFile();
    void saveFile();
    void saveProjectAs();
    void showTopologyDiagram();
    void showApplicationDiagram();
    void buildProject();
    void runProject();
    void optionsDialog();
    void cleanProject();
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void deleteSelected();
    void selectAll();
    void openFindReplaceToolbar();
    void findNext();
    void findPrevious();
    void replace();
    void findOverProject();
    void help();
    void about();
    void errorsTableDoubleClick(QModelIndex index);
    void displayProperties(PXObject *o);
    void projectSettings();
    // Once the system is saved naming another RTOS folder than the one it was
    // loaded against (a save after Project Settings' own save failed), loads it
    // again against the meta-model of that folder.
    void reloadForSavedRtosDir();
    void contextHelp();

private:
    class Workbench;

    void createActions();
    void createMenus();
    QMenu *createRecentProjectsMenu(QMenu *parent);
    void createToolBars();
    void createStatusBar();
    void createDocks();
    void createOutputPane();
    void createErrorTable();
    // The stored layouts of the error list's columns and of the window, each
    // when it fits; the Output pane tells of one that did not and is reset.
    void restoreLayouts();
    void updateRecentProjects();
    void setProjectActionsEnabled(bool open);
    // Opening and closing a project, inside a project operation that runs: the
    // open (false when it did not happen; keepOutput for the same project
    // loaded again), the close (false when the user cancelled), the load of a
    // new one (a failure is shown through the prompt), the end of the open one
    // (a build that still runs is stopped and says so), and the binding of a
    // loaded one.
    bool openProjectNow(const QString &path, bool keepOutput);
    bool closeProjectNow();
    PXProject *loadProject(const QString &path);
    void releaseProject(bool keepOutput);
    void adoptProject(PXProject *project, const QString &path);
    // The Project Settings, offered again while the RTOS folder chosen there
    // holds no installation; false, the values before put back, when they were
    // cancelled.
    bool editProjectSettings(PXSystem *system, const QHash<QString, QString> &before);
    // Why the RTOS folder that the system names now, unless it is the one of
    // before, holds no installation; empty when it does.
    static QString rtosDirRefusal(const PXSystem *system, const QHash<QString, QString> &before);
    // Whether the system was saved naming another RTOS folder than the one it
    // was loaded against, so that the project must be loaded again.
    bool reloadIsDue() const;
    // Loads the project again, keeping the Output pane; while a build runs,
    // once it has ended instead. True when the project is loaded again now.
    bool reloadProject();
    // The build runner of the project just opened, connected to the build actions.
    void createBuilder();
    // Build and Run: the question, the make files, the saved pages, then the command.
    void startBuild(void (Builder::*command)());
    // Makes sure environment.mk and the top Makefile are there.
    bool writeMakeFiles();
    MainWindowPage *showDiagram(DiagramPageFactory factory, QPointer<MainWindowPage> &page, Action show);
    // A file of the open project that cannot start a program goes to the desktop's
    // default application at once; any other only when the user says Yes.
    void handToDesktop(const QString &canonicalPath);
    // Runs the edit command on the active view, when there is one.
    void forwardToActiveView(void (MainWindowView::*operation)());

    QVector<QAction *> m_actions;
    QVector<QAction *> m_recentActions;
    QSignalMapper *m_recentMapper = nullptr;
    QMenu *m_recentMenu = nullptr;
    QMenu *m_toolBarsMenu = nullptr;
    QToolBar *m_standardToolBar = nullptr;
    QToolBar *m_buildToolBar = nullptr;
    QLabel *m_statusLabel = nullptr;
    QVector<TabDockWidget *> m_docks;
    QPlainTextEdit *m_outputPane = nullptr;
    QTableView *m_errorTable = nullptr;
    QStandardItemModel *m_errorModel = nullptr;
    PXProject *m_project = nullptr;
    // The RTOS folder whose meta-model the open project was loaded against.
    QString m_loadedRtosDir;
    // A reload waits for the end of the build that runs.
    bool m_reloadAfterBuild = false;
    NodesModel *m_nodesModel = nullptr;
    QHash<QString, PageFactory> m_pageFactories;
    QHash<QString, MainWindowPage *> m_filePages;
    DiagramPageFactory m_topologyFactory = nullptr;
    DiagramPageFactory m_applicationFactory = nullptr;
    QPointer<MainWindowPage> m_topologyDiagram;
    QPointer<MainWindowPage> m_applicationDiagram;
    std::unique_ptr<Workbench> m_workbench;
    std::unique_ptr<Builder> m_builder;
    std::unique_ptr<BuildOutput> m_buildOutput;
    // The window manager's close requests that Qt would keep from this window.
    std::unique_ptr<BlockedCloseRequests> m_blockedCloses;
};
