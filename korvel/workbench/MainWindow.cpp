/*
 * Builds the main window and carries the open project through its life: open, save, reload, build
 * and close. Projects come in through openProjectNow, which loads the new one before
 * releaseProject drops the old one and adoptProject connects the new one to the window. Project
 * commands hold a PXProjectOperations::Operation while they run, and an open, reload or close that
 * arrives meanwhile is put off until it has ended. Files and diagrams become tab pages made by
 * registered factories, with file pages found again by canonical path.
 */
#include "workbench/MainWindow.h"

#include "workbench/BlockedCloseRequests.h"
#include "workbench/BuildOutput.h"
#include "workbench/HelpPage.h"
#include "workbench/LayoutChecks.h"
#include "workbench/MainWindowFilePage.h"
#include "workbench/NewProjectFiles.h"
#include "workbench/ProjectCopy.h"
#include "workbench/ProjectLocation.h"
#include "workbench/ProjectSettingsChange.h"
#include "workbench/PageFindBars.h"
#include "workbench/PlainSourcePage.h"
#include "workbench/ProgramFile.h"
#include "workbench/ReadOnly.h"
#include "workbench/TabDockWidget.h"
#include "workbench/DockTreeView.h"
#include "build/BuildQuestion.h"
#include "build/Builder.h"
#include "project/PXLog.h"
#include "project/PXMakefileText.h"
#include "project/PXProject.h"
#include "project/PXProjectOperations.h"
#include "project/PXPrompt.h"
#include "project/PXSettings.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"
#include "project/PXWorkbench.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEngineCore>
#include <QTabWidget>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSignalMapper>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTextCursor>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QToolBar>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>

#include <functional>

// Outside every namespace, as the resource macro needs.
static void initKorvelResources()
{
    Q_INIT_RESOURCE(korvel);
}

namespace {

// The menu bar takes the keyboard when one of its menus is closed with Escape,
// so that the arrows go on through its menus: the keyboard goes back to the
// widget that had it before, where the user was typing.
class MenuBarKeyboardReturn : public QObject
{
public:
    // The object is a child of the bar and goes with it, which is why createMenus keeps no pointer
    // to the one it makes.
    explicit MenuBarKeyboardReturn(QMenuBar *bar)
        : QObject(bar)
        , m_bar(bar)
    {
        bar->installEventFilter(this);
        // Remembers the last widget of the bar's own window that had the keyboard. Menus, the bar
        // itself, other windows and the moment when nothing has the focus are passed over, so none
        // of them replaces the place where the user was typing.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (now && now != m_bar && !qobject_cast<QMenu *>(now) && now->window() == m_bar->window())
                m_typedInto = now;
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sees the event before the bar does, so the decision is put off until the bar
        // has handled it. By then an open menu shows as an active popup and keeps the keyboard; if
        // the bar has it with no menu open, the focus goes back.
        if (watched == m_bar && event->type() == QEvent::FocusIn
            && static_cast<QFocusEvent *>(event)->reason() == Qt::MenuBarFocusReason)
            QTimer::singleShot(0, this, [this] {
                if (m_bar->hasFocus() && !QApplication::activePopupWidget() && m_typedInto && m_typedInto->isVisible())
                    m_typedInto->setFocus(Qt::PopupFocusReason);
            });
        return QObject::eventFilter(watched, event);
    }

private:
    QMenuBar *m_bar;
    // Becomes null when the remembered widget is deleted, for example with its page, so the
    // delayed call cannot reach a widget that is gone.
    QPointer<QWidget> m_typedInto;
};

// Marked for translation here but translated with tr() where it is used, because a static array is
// set up before a translator can be installed. The same holds for the texts in the tables below.
const char programTitle[] = QT_TRANSLATE_NOOP("MainWindow", "Korvel-1.6.9.0");

// Off creates the action visible but disabled; Hidden creates it enabled but invisible, so that
// showing it later is enough to make it usable.
enum InitialState { On, Off, Hidden };

// One line of the action table. A null icon, shortcut or slot means that the action gets none.
struct ActionRow
{
    MainWindow::Action action;
    const char *text;
    const char *icon;
    const char *shortcut;
    InitialState state;
    // The text made by SLOT(), which Qt looks up when connecting: a misspelt slot compiles and
    // gives just a warning at run time, with an action that does nothing.
    const char *slot;
};

// Every action with its text, icon, shortcut, state at creation and slot, in the
// order of creation. Stop and Cancel are connected to the build runner of the
// open project.
const ActionRow actionRows[] = {
    {MainWindow::NewFile, QT_TRANSLATE_NOOP("MainWindow", "New File"), "newFile", QT_TRANSLATE_NOOP("MainWindow", "Ctrl+N"), Off, SLOT(newFile())},
    {MainWindow::NewProject, QT_TRANSLATE_NOOP("MainWindow", "New Project"), "newProject", nullptr, On, SLOT(newProject())},
    {MainWindow::OpenProject, QT_TRANSLATE_NOOP("MainWindow", "Open Project"), "openProject", QT_TRANSLATE_NOOP("MainWindow", "Ctrl+O"), On, SLOT(openProject())},
    {MainWindow::Save, QT_TRANSLATE_NOOP("MainWindow", "Save"), "save", QT_TRANSLATE_NOOP("MainWindow", "Ctrl+S"), Off, SLOT(saveFile())},
    {MainWindow::SaveProjectAs, QT_TRANSLATE_NOOP("MainWindow", "Save Project As"), nullptr, nullptr, Off, SLOT(saveProjectAs())},
    {MainWindow::SaveAll, QT_TRANSLATE_NOOP("MainWindow", "Save All"), "saveall", QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+S"), Off, SLOT(saveAll())},
    {MainWindow::Close, QT_TRANSLATE_NOOP("MainWindow", "Close"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Ctrl+F4"), Off, SLOT(closeFile())},
    {MainWindow::CloseProject, QT_TRANSLATE_NOOP("MainWindow", "Close Project"), "closeProject", nullptr, Off, SLOT(closeProject())},
    {MainWindow::Exit, QT_TRANSLATE_NOOP("MainWindow", "Exit"), nullptr, nullptr, On, SLOT(close())},
    {MainWindow::Undo, QT_TRANSLATE_NOOP("MainWindow", "Undo"), "undo", QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Z"), Off, SLOT(undo())},
    {MainWindow::Redo, QT_TRANSLATE_NOOP("MainWindow", "Redo"), "redo", QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Y"), Off, SLOT(redo())},
    {MainWindow::Cut, QT_TRANSLATE_NOOP("MainWindow", "Cut"), "cut", QT_TRANSLATE_NOOP("MainWindow", "Ctrl+X"), Off, SLOT(cut())},
    {MainWindow::Copy, QT_TRANSLATE_NOOP("MainWindow", "Copy"), "copy", QT_TRANSLATE_NOOP("MainWindow", "Ctrl+C"), Off, SLOT(copy())},
    {MainWindow::Paste, QT_TRANSLATE_NOOP("MainWindow", "Paste"), "paste", QT_TRANSLATE_NOOP("MainWindow", "Ctrl+V"), Off, SLOT(paste())},
    {MainWindow::Delete, QT_TRANSLATE_NOOP("MainWindow", "Delete"), "delete", QT_TRANSLATE_NOOP("MainWindow", "Del"), Off, SLOT(deleteSelected())},
    {MainWindow::SelectAll, QT_TRANSLATE_NOOP("MainWindow", "Select All"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Ctrl+A"), Off, SLOT(selectAll())},
    {MainWindow::FindReplace, QT_TRANSLATE_NOOP("MainWindow", "Find / Replace"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Ctrl+F"), Off, SLOT(openFindReplaceToolbar())},
    {MainWindow::FindNext, QT_TRANSLATE_NOOP("MainWindow", "Find Next"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "F3"), Off, SLOT(findNext())},
    {MainWindow::FindPrevious, QT_TRANSLATE_NOOP("MainWindow", "Find Prev"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Shift+F3"), Off, SLOT(findPrevious())},
    {MainWindow::ProjectSearch, QT_TRANSLATE_NOOP("MainWindow", "Project wide search"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+F"), Off, SLOT(findOverProject())},
    {MainWindow::ProjectSettings, QT_TRANSLATE_NOOP("MainWindow", "Project Settings"), nullptr, nullptr, Off, SLOT(projectSettings())},
    {MainWindow::ShowNodeDiagram, QT_TRANSLATE_NOOP("MainWindow", "Show Node Diagram"), nullptr, nullptr, Off, SLOT(showTopologyDiagram())},
    {MainWindow::ShowApplicationDiagram, QT_TRANSLATE_NOOP("MainWindow", "Show Application Diagram"), nullptr, nullptr, Off, SLOT(showApplicationDiagram())},
    {MainWindow::Build, QT_TRANSLATE_NOOP("MainWindow", "Build"), "build", QT_TRANSLATE_NOOP("MainWindow", "F8"), Off, SLOT(buildProject())},
    {MainWindow::Run, QT_TRANSLATE_NOOP("MainWindow", "Run"), "run", QT_TRANSLATE_NOOP("MainWindow", "F9"), Off, SLOT(runProject())},
    {MainWindow::Stop, QT_TRANSLATE_NOOP("MainWindow", "Stop"), "stop", nullptr, Off, nullptr},
    {MainWindow::Options, QT_TRANSLATE_NOOP("MainWindow", "Options..."), nullptr, nullptr, On, SLOT(optionsDialog())},
    {MainWindow::Clean, QT_TRANSLATE_NOOP("MainWindow", "Clean"), nullptr, nullptr, Off, SLOT(cleanProject())},
    {MainWindow::Cancel, QT_TRANSLATE_NOOP("MainWindow", "Cancel"), nullptr, nullptr, Hidden, nullptr},
    {MainWindow::Help, QT_TRANSLATE_NOOP("MainWindow", "Help"), "help", QT_TRANSLATE_NOOP("MainWindow", "F1"), On, SLOT(help())},
    {MainWindow::About, QT_TRANSLATE_NOOP("MainWindow", "About ..."), nullptr, nullptr, On, SLOT(about())},
    {MainWindow::ContextHelp, QT_TRANSLATE_NOOP("MainWindow", "Context Help"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Ctrl+F1"), On, SLOT(contextHelp())},
};

// One line of the dock table, in which title is translated when the dock is created and objectName
// is used as it stands.
struct DockRow
{
    const char *title;
    const char *objectName;
    Qt::DockWidgetArea area;
};

// createDocks uses the dock's enumerator as the index into this table, so the rows have to stand
// in the order of the enumerators. A row out of place would give a dock the title and area of
// another.
const DockRow dockRows[] = {
    {QT_TRANSLATE_NOOP("MainWindow", "Files"), "filesDock", Qt::LeftDockWidgetArea},
    {QT_TRANSLATE_NOOP("MainWindow", "Nodes"), "nodesDock", Qt::LeftDockWidgetArea},
    {QT_TRANSLATE_NOOP("MainWindow", "Entities"), "entitiesDock", Qt::LeftDockWidgetArea},
    {QT_TRANSLATE_NOOP("MainWindow", "Bodies"), "Bodies_Dock", Qt::LeftDockWidgetArea},
    {QT_TRANSLATE_NOOP("MainWindow", "Mem-Groups"), "Groups_Dock", Qt::LeftDockWidgetArea},
    {QT_TRANSLATE_NOOP("MainWindow", "Output"), "outputDock", Qt::BottomDockWidgetArea},
    {QT_TRANSLATE_NOOP("MainWindow", "Error List"), "errorsDock", Qt::BottomDockWidgetArea},
    {QT_TRANSLATE_NOOP("MainWindow", "Properties"), "propertyDock", Qt::RightDockWidgetArea},
};

// The kinds of project work that wait for the running project operation.
const QByteArray openWork = QByteArrayLiteral("open");
// Waiting reloads are queued under this key from several places, and reloadProject drops what
// waits under it once it has done the work itself.
const QByteArray reloadWork = QByteArrayLiteral("reload");
const QByteArray closeWork = QByteArrayLiteral("close");
const QByteArray closeWindowWork = QByteArrayLiteral("close window");

// The destructor writes the two layouts under these keys and restoreLayouts reads them back at the
// next start; a renamed key would lose what users have stored.
const char geometryKey[] = "MainWindowGeometry";
const char errorTableKey[] = "ErrorTableState";
const char recentKey[] = "recentProjectList";

QString canonicalFolder(const QString &folder)
{
    return QFileInfo(folder).canonicalFilePath();
}

// Both paths must be canonical, since this compares text. The added slash keeps a sibling out:
// /work/app holds /work/app/main.c but not /work/application/main.c. Without the test for an empty
// folder the prefix would be "/" alone, which begins every absolute path.
bool liesInside(const QString &canonicalPath, const QString &canonicalFolderPath)
{
    return !canonicalFolderPath.isEmpty() && canonicalPath.startsWith(canonicalFolderPath + QLatin1Char('/'));
}

// The layout stored under the key, when its check accepts it. A damaged one is
// taken out of the store, so that the window keeps its default layout now and
// at the next start, and what it was is noted.
QByteArray checkedLayout(const char *key, const std::function<bool(const QByteArray &)> &fits,
                         const QString &description, QStringList &reset)
{
    PXSettings *settings = PXSettings::instance();
    const QByteArray layout = settings->value(QLatin1String(key)).toByteArray();
    // Nothing stored, as at a first start, gives an empty array. That is no damage, so it goes
    // back without a check and without a line in reset.
    if (layout.isEmpty() || fits(layout))
        return layout;
    settings->remove(QLatin1String(key));
    reset << description;
    return QByteArray();
}

} // namespace

// What the model asks of the window, answered by it.
class MainWindow::Workbench : public PXWorkbench
{
public:
    // Passes the calls on to the window that owns it and keeps no state beyond the pointer to that
    // window.
    explicit Workbench(MainWindow *window)
        : m_window(window)
    {
    }

    QPlainTextEdit *openFile(const QString &path, bool makeCurrent, const QString &extra) override
    {
        // The result is null when no page opened, when the page is not a file page, and when the
        // file page has no source editor; callers must expect each of these.
        auto *page = qobject_cast<MainWindowFilePage *>(m_window->openFile(path, makeCurrent, extra));
        return page ? page->sourceEditor() : nullptr;
    }
    QPlainTextEdit *shownEditor(const QString &path) const override
    {
        // Looks among the open pages and opens nothing, unlike openFile. The path is made
        // canonical first because that is how open pages are keyed.
        auto *page = qobject_cast<MainWindowFilePage *>(m_window->filePage(QFileInfo(path).canonicalFilePath()));
        return page ? page->sourceEditor() : nullptr;
    }
    void closeFilePage(const QString &path) override { m_window->closeFilePage(path); }
    void showHelpPage(const QString &title, const QString &keyword) override { m_window->showHelpPage(title, keyword); }
    void showPropertiesDock() override { m_window->showDock(m_window->dock(PropertiesDock)); }

private:
    MainWindow *m_window;
};

// Set at the end of the constructor and cleared by the destructor of the window it points to, so
// it is null before the first window is complete and after the last has gone.
MainWindow *MainWindow::instance = nullptr;

void MainWindow::initResources()
{
    initKorvelResources();
}

MainWindow::MainWindow()
    : m_workbench(std::make_unique<Workbench>(this))
{
    initResources();
    setAttribute(Qt::WA_StyledBackground);
    setWindowTitle(tr(programTitle));

    // The order of these calls matters. Menus and tool bars take their entries from m_actions, and
    // createToolBars adds to the Toolbars menu that createMenus made.
    createActions();
    createMenus();
    createToolBars();
    createStatusBar();
    createDocks();
    // Needs the pane and the error model that createDocks has just made, and must itself exist
    // before restoreLayouts, which may report a reset layout through output().
    m_buildOutput = std::make_unique<BuildOutput>(m_outputPane, m_errorModel);
    layout()->activate();
    setCurrentDock(m_docks[FilesDock]);
    toggleAutoHide(Qt::LeftDockWidgetArea);

    restoreLayouts();
    setAnimated(false);

    for (const QString &suffix : sourceSuffixes())
        setPageFactory(suffix, PlainSourcePage::create);
    for (const QString &suffix : readOnlySuffixes())
        setPageFactory(suffix, ReadOnly::create);

    m_blockedCloses = std::make_unique<BlockedCloseRequests>(this);
    instance = this;
    // The window is handed out to the model last, when its docks, page factories and build output
    // are in place.
    PXWorkbench::install(m_workbench.get());
}

// Four fifths of the available area, centred in it. On a screen of 1920 x 1080 at the origin that
// is 1536 x 864 with its top left corner at 192, 108. Multiplying before dividing keeps the
// fraction from being lost.
QRect MainWindow::firstGeometry(const QRect &available)
{
    QRect geometry(QPoint(), available.size() * 4 / 5);
    geometry.moveCenter(available.center());
    return geometry;
}

void MainWindow::restoreLayouts()
{
    QStringList reset;
    // The error table's columns must be set up by now: the check compares the stored state with
    // the number of sections and the orientation of this header.
    QHeaderView *header = m_errorTable->horizontalHeader();
    const QByteArray state = checkedLayout(
        errorTableKey, [header](const QByteArray &bytes) { return HeaderStateCheck::fits(bytes, header); },
        tr("layout of the Error List's columns"), reset);
    if (!state.isEmpty())
        header->restoreState(state);
    // restoreGeometry returns false for an empty array, so a first start and a refused geometry
    // both end in the default size and place.
    if (!restoreGeometry(checkedLayout(geometryKey, GeometryCheck::fits, tr("size and place of the window"), reset)))
        setGeometry(firstGeometry(QGuiApplication::primaryScreen()->availableGeometry()));
    for (const QString &layout : qAsConst(reset))
        output(tr("The stored %1 could not be restored and is back at its default; no other setting and nothing "
                  "of a project is lost.\n").arg(layout));
}

MainWindow::~MainWindow()
{
    // The layouts are read here, in the destructor's body, because the child widgets they come
    // from are destroyed after it.
    PXSettings *settings = PXSettings::instance();
    settings->setValue(QLatin1String(geometryKey), saveGeometry());
    settings->setValue(QLatin1String(errorTableKey), m_errorTable->horizontalHeader()->saveState());
    settings->sync();
    // Withdraws the workbench before m_workbench deletes it, so the model is not left with a
    // dangling pointer. If another one has been installed since, that one stays.
    if (PXWorkbench::instance() == m_workbench.get())
        PXWorkbench::install(nullptr);
    if (instance == this)
        instance = nullptr;
    // The dock views go while this is still the main window they may call.
    for (TabDockWidget *dock : qAsConst(m_docks))
        delete dock->widget();
}

// Fills m_actions by enumerator rather than by position in the table, so rows can be moved freely,
// but an enumerator without a row leaves a null entry behind. The recent-project actions are made
// on the way, right after Close Project.
void MainWindow::createActions()
{
    m_actions.resize(ActionCount);
    for (const ActionRow &row : actionRows) {
        auto *action = new QAction(tr(row.text), this);
        if (row.icon)
            action->setIcon(QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(row.icon))));
        if (row.shortcut)
            action->setShortcut(QKeySequence(tr(row.shortcut)));
        action->setEnabled(row.state != Off);
        action->setVisible(row.state != Hidden);
        if (row.slot)
            connect(action, SIGNAL(triggered()), this, row.slot);
        m_actions[row.action] = action;
        if (row.action == CloseProject) {
            // Turns the plain triggered() of a recent-project action into mapped(path), which
            // calls openProject with that path. The paths are not known yet; updateRecentProjects
            // assigns them.
            m_recentMapper = new QSignalMapper(this);
            for (int i = 0; i < recentProjectCount; ++i) {
                auto *recent = new QAction(this);
                connect(recent, SIGNAL(triggered()), m_recentMapper, SLOT(map()));
                m_recentActions << recent;
            }
            connect(m_recentMapper, SIGNAL(mapped(QString)), this, SLOT(openProject(QString)));
        }
    }
    // The enabled state of Save All thus follows the pages, and startBuild reads it to decide
    // whether to ask before saving.
    connect(this, &TabMainWindow::canSaveAll, m_actions[SaveAll], &QAction::setEnabled);
}

void MainWindow::createMenus()
{
    auto *bar = new QMenuBar(this);
    setMenuBar(bar);
    new MenuBarKeyboardReturn(bar);

    QMenu *file = bar->addMenu(tr("File"));
    QMenu *newMenu = file->addMenu(tr("New"));
    newMenu->addActions({m_actions[NewFile], m_actions[NewProject]});
    file->addAction(m_actions[OpenProject]);
    file->addSeparator();
    file->addActions({m_actions[Save], m_actions[SaveProjectAs], m_actions[SaveAll]});
    file->addSeparator();
    file->addActions({m_actions[Close], m_actions[CloseProject]});
    file->addSeparator();
    file->addMenu(createRecentProjectsMenu(file));
    file->addSeparator();
    file->addAction(m_actions[Exit]);

    QMenu *edit = bar->addMenu(tr("Edit"));
    edit->addActions({m_actions[Undo], m_actions[Redo]});
    edit->addSeparator();
    edit->addActions({m_actions[Cut], m_actions[Copy], m_actions[Paste], m_actions[Delete]});
    edit->addSeparator();
    edit->addAction(m_actions[SelectAll]);
    edit->addSeparator();
    edit->addActions({m_actions[FindReplace], m_actions[FindNext], m_actions[FindPrevious], m_actions[ProjectSearch]});
    edit->addSeparator();
    edit->addAction(m_actions[ProjectSettings]);

    QMenu *view = bar->addMenu(tr("View"));
    view->addActions({m_actions[ShowNodeDiagram], m_actions[ShowApplicationDiagram]});
    view->addSeparator();
    // Left empty here and kept as a member, because the entries come from tool bars that do not
    // exist yet.
    m_toolBarsMenu = view->addMenu(tr("Toolbars"));

    QMenu *build = bar->addMenu(tr("Build"));
    build->addActions({m_actions[Build], m_actions[Run], m_actions[Stop], m_actions[Clean], m_actions[Cancel]});
    build->addSeparator();

    QMenu *tools = bar->addMenu(tr("Tools"));
    tools->addAction(m_actions[Options]);

    QMenu *help = bar->addMenu(tr("Help"));
    help->addActions({m_actions[Help], m_actions[ContextHelp], m_actions[About]});
}

// Puts all the recent-project actions into the menu once. Later changes to the list alter their
// texts and visibility and leave the menu's contents alone, so createActions must have run before
// this.
QMenu *MainWindow::createRecentProjectsMenu(QMenu *parent)
{
    m_recentMenu = new QMenu(tr("Recent Projects"), parent);
    m_recentMenu->addActions(m_recentActions.toList());
    updateRecentProjects();
    return m_recentMenu;
}

void MainWindow::createToolBars()
{
    m_standardToolBar = new QToolBar(tr("Standard"), this);
    m_standardToolBar->setObjectName(QStringLiteral("ToolBarStandard"));
    m_standardToolBar->setIconSize(QSize(16, 16));
    m_standardToolBar->addActions({m_actions[NewProject], m_actions[NewFile], m_actions[OpenProject],
                                   m_actions[Save], m_actions[SaveAll]});
    m_standardToolBar->addSeparator();
    m_standardToolBar->addActions({m_actions[Cut], m_actions[Copy], m_actions[Paste]});
    m_standardToolBar->addSeparator();
    m_standardToolBar->addActions({m_actions[Undo], m_actions[Redo]});
    addToolBar(Qt::TopToolBarArea, m_standardToolBar);

    m_buildToolBar = new QToolBar(tr("Build"), this);
    m_buildToolBar->setObjectName(QStringLiteral("ToolBarBuild"));
    m_buildToolBar->setIconSize(QSize(16, 16));
    m_buildToolBar->setOrientation(Qt::Horizontal);
    m_buildToolBar->addActions({m_actions[Build], m_actions[Run], m_actions[Stop]});
    addToolBar(Qt::TopToolBarArea, m_buildToolBar);

    // A tool bar's toggle action shows and hides the bar and keeps its check mark in step when the
    // bar is closed some other way.
    m_toolBarsMenu->addActions({m_standardToolBar->toggleViewAction(), m_buildToolBar->toggleViewAction()});
    m_toolBarsMenu->addSeparator();
}

void MainWindow::createStatusBar()
{
    m_statusLabel = new QLabel(this);
    // A permanent widget stays in sight while temporary messages such as "Ready" come and go
    // beside it.
    statusBar()->addPermanentWidget(m_statusLabel, 0);
    statusBar()->showMessage(tr("Ready"));
    statusBar()->setMinimumHeight(23);
}

void MainWindow::createDocks()
{
    m_docks.resize(DockCount);
    // Both widgets must exist before the loop, which hands them to their docks. The pane is made
    // without a parent and gets one from setWidget.
    createOutputPane();
    createErrorTable();
    for (int which = 0; which < DockCount; ++which) {
        const DockRow &row = dockRows[which];
        auto *dock = new TabDockWidget(tr(row.title), this);
        dock->setObjectName(QLatin1String(row.objectName));
        dock->setWindowIcon(which == OutputDock ? QIcon(QStringLiteral(":/icons/output.png")) : QIcon());
        if (which == OutputDock)
            dock->setWidget(m_outputPane);
        else if (which == ErrorsDock)
            dock->setWidget(m_errorTable);
        else
            dock->setWidget(new DockTreeView(this, dock));
        addDock(row.area, dock);
        m_docks[which] = dock;
    }
}

// A plain QFrame draws its line in the WindowText colour, while the text inside an editor or a
// table uses QPalette::Text. Changing WindowText therefore darkens the frame and leaves the
// contents as they are. All three groups are set, so the frame looks the same when the window is
// inactive or the widget disabled.
void MainWindow::drawFrameDark(QWidget *framed)
{
    QPalette palette = framed->palette();
    const QBrush dark = palette.brush(QPalette::Active, QPalette::Dark);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::WindowText, dark);
    framed->setPalette(palette);
}

void MainWindow::createOutputPane()
{
    // A plain-text pane: its layout takes lines added at the end and dropped
    // at the start without laying out the rest again.
    m_outputPane = new QPlainTextEdit;
    // Lines reach the pane through BuildOutput, not through the keyboard; text can still be
    // selected and copied.
    m_outputPane->setReadOnly(true);
    m_outputPane->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A log: no undo history grows beside it.
    m_outputPane->setUndoRedoEnabled(false);
    QFont font(QStringLiteral("Courier"));
    font.setPointSize(8);
    m_outputPane->setFont(font);
    m_outputPane->setFrameShape(QFrame::Box);
    m_outputPane->setFrameShadow(QFrame::Plain);
    drawFrameDark(m_outputPane);
}

void MainWindow::createErrorTable()
{
    m_errorTable = new QTableView(this);
    // errorsTableDoubleClick reads the file from column 1 and the line from column 2, so the order
    // is fixed. A different number of columns would also make HeaderStateCheck refuse the layouts
    // already stored.
    m_errorModel = new QStandardItemModel(0, 3, m_errorTable);
    m_errorModel->setHorizontalHeaderLabels({tr("Description"), tr("File"), tr("Line")});
    m_errorTable->setModel(m_errorModel);
    m_errorTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_errorTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_errorTable->verticalHeader()->hide();
    // The hidden vertical header still decides the height of the rows, here 16 pixels each.
    m_errorTable->verticalHeader()->setDefaultSectionSize(16);
    QHeaderView *header = m_errorTable->horizontalHeader();
    header->setHighlightSections(false);
    header->setFixedHeight(20);
    // The message takes the room the file and the line number leave.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Interactive);
    header->setSectionResizeMode(2, QHeaderView::Interactive);
    m_errorTable->setColumnWidth(1, 320);
    // Room for a six-digit line number; measuring the rows would cost a pass
    // over them at each new row.
    m_errorTable->setColumnWidth(2, m_errorTable->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 8);
    // A long path loses its middle, so that the file's name stays in sight.
    m_errorTable->setWordWrap(false);
    m_errorTable->setTextElideMode(Qt::ElideMiddle);
    m_errorTable->setFrameShape(QFrame::Box);
    m_errorTable->setFrameShadow(QFrame::Plain);
    drawFrameDark(m_errorTable);
    connect(m_errorTable, &QTableView::doubleClicked, this, &MainWindow::errorsTableDoubleClick);
}

// Start-up -----------------------------------------------------------------

QString MainWindow::startupProjectPath(const QStringList &arguments, int startupAction,
                                       const QStringList &recentProjects)
{
    // The first argument is the program itself, so two mean exactly one path given by the user.
    // With none or with several, the startup setting decides: 1 reopens the most recent project,
    // and any other value opens nothing.
    if (arguments.size() == 2)
        return arguments.at(1);
    if (startupAction == 1 && !recentProjects.isEmpty())
        return recentProjects.first();
    return QString();
}

void MainWindow::openStartupProject()
{
    PXSettings *settings = PXSettings::instance();
    const QString path = startupProjectPath(QCoreApplication::arguments(), settings->startupAction(),
                                            settings->value(QLatin1String(recentKey)).toStringList());
    // Goes through the slot that waits its turn, so a project named at start-up is handled like
    // one chosen from the recent list.
    if (!path.isEmpty())
        openProject(path);
}

// Projects -----------------------------------------------------------------

void MainWindow::openProject()
{
    // Taken before the dialog opens, so that an open, reload or close asked for while the user is
    // choosing waits until this one has finished.
    PXProjectOperations::Operation opening;
    PXSettings *settings = PXSettings::instance();
    const QString path = PXPrompt::instance()->file(tr("Open Project"), settings->lastProjectDirectory(),
                                                    tr("Korvel Project (*.tnx);;All Files (*)"));
    if (path.isEmpty())
        return;
    settings->setLastProjectDirectory(QFileInfo(path).absoluteFilePath());
    openProjectNow(path, false);
}

void MainWindow::openProject(QString path)
{
    // An open that arrives while another project operation runs (from inside
    // its question) waits until that has ended.
    PXProjectOperations::whenIdle(this, openWork, [this, path] {
        // The put-off work becomes an operation of its own, so that its questions in turn hold
        // back whatever arrives during them. The path is captured by value because the caller's
        // string may be gone when this runs.
        PXProjectOperations::Operation opening;
        openProjectNow(path, false);
    });
}

// Replaces the open project or leaves it as it was. False comes back when the user declines to
// save, when the new project does not load, or when a page refuses to close; in each case
// m_project is still the old one. Callers hold an Operation. keepOutput leaves the Output pane's
// text in place, which a reload wants.
bool MainWindow::openProjectNow(const QString &path, bool keepOutput)
{
    // The open project stays open until the new one has loaded.
    if (m_project && !m_project->maybeSave())
        return false;
    PXProject *project = loadProject(path);
    if (!project)
        return false;
    if (m_project) {
        if (!closeAllPages()) {
            // The new project was loaded but never adopted, so nothing else refers to it and it
            // can be deleted at once.
            delete project;
            return false;
        }
        releaseProject(keepOutput);
    }
    adoptProject(project, path);
    return true;
}

// Gives a loaded project, or null with the half-loaded one already deleted. Until adoptProject
// takes it, m_project does not change.
PXProject *MainWindow::loadProject(const QString &path)
{
    auto *project = new PXProject(this);
    if (project->load(path))
        return project;
    delete project;
    return nullptr;
}

void MainWindow::adoptProject(PXProject *project, const QString &path)
{
    m_project = project;
    PXSettings *settings = PXSettings::instance();
    QStringList recent = settings->value(QLatin1String(recentKey)).toStringList();
    // Moves the path to the front without a duplicate: with a, b, c stored, opening c gives c, a,
    // b. Paths are compared as text, so two spellings of one file count as two entries.
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > recentProjectCount)
        recent.removeLast();
    settings->setValue(QLatin1String(recentKey), recent);

    createBuilder();
    // The folder this load was made with. reloadIsDue compares the project's present value with it
    // to see whether a saved change calls for another load.
    m_loadedRtosDir = m_project->system()->rtosDirValue();
    // After the save that made it clean, whatever page or command saved it,
    // once that command has ended.
    connect(m_project->system()->undoStack(), &QUndoStack::cleanChanged, this, [this](bool clean) {
        if (clean)
            PXProjectOperations::later(this, reloadWork, [this] { reloadForSavedRtosDir(); });
    });
    // This runs for each project opened in the same window, and without UniqueConnection a second
    // project would make displayProperties run twice for a selection.
    connect(this, &MainWindow::objectSelected, this, &MainWindow::displayProperties, Qt::UniqueConnection);
    emit projectOpened(m_project);
    updateRecentProjects();
    setProjectActionsEnabled(true);
    showTopologyDiagram();
    showApplicationDiagram();
    // The application diagram was shown last and lies in front; this brings the node diagram
    // forward again.
    if (m_topologyDiagram)
        setCurrentPage(m_topologyDiagram);
    setWindowTitle(tr("%1 - Korvel-1.6.9.0").arg(m_project->fileName()));
}

// False means that the project is not closed when this returns: either the user held it back, or
// the closing was put off because another operation is running. The result of the put-off call
// goes to nobody.
bool MainWindow::closeProject()
{
    // Not inside another project operation's question: once it has ended.
    if (PXProjectOperations::isRunning()) {
        PXProjectOperations::later(this, closeWork, [this] { closeProject(); });
        return false;
    }
    PXProjectOperations::Operation closing;
    return closeProjectNow();
}

// The part without the check for a running operation, for callers that already hold one. With no
// project open there is nothing to do and the answer is true.
bool MainWindow::closeProjectNow()
{
    if (!m_project)
        return true;
    // Comes before maybeSave, so that a value still being typed counts as a change and is part of
    // what the user is asked about.
    commitPendingEdits();
    if (!m_project->maybeSave() || !closeAllPages())
        return false;
    releaseProject(false);
    return true;
}

// Takes down the open project without asking anything. Callers have settled the saving and closed
// the pages before, since pages work on the project that is deleted here.
void MainWindow::releaseProject(bool keepOutput)
{
    if (!keepOutput)
        m_buildOutput->clearPane();
    // A reload that waited for the build goes with the project, before the build's
    // end can ask for it.
    m_reloadAfterBuild = false;
    // A command that still runs ends, with everything it started, and says so.
    if (m_builder)
        m_builder->stopNow(QStringLiteral("because the project was closed"));
    // Sent while the project is still whole, so that receivers can let go of what they hold of it
    // before the delete.
    emit projectClosing(m_project);
    delete m_project;
    m_project = nullptr;
    m_builder.reset();
    // With the builder gone, its signals no longer reach the window, so the states they control,
    // the kept Output dock and the visible Cancel, are put back by hand.
    m_docks[OutputDock]->setKept(false);
    m_actions[Cancel]->setVisible(false);
    setProjectActionsEnabled(false);
    setWindowTitle(tr(programTitle));
}

void MainWindow::setProjectActionsEnabled(bool open)
{
    for (Action which : {NewFile, SaveProjectAs, CloseProject, ShowNodeDiagram, ShowApplicationDiagram, Build, Run,
                         Clean, ProjectSettings, FindReplace, ProjectSearch})
        m_actions[which]->setEnabled(open);
    // Stop belongs to the builder, which enables it through canStop once there is something to
    // stop.
    m_actions[Stop]->setEnabled(false);
    m_actions[Options]->setEnabled(true);
    if (open) {
        m_actions[FindNext]->setEnabled(true);
        m_actions[FindPrevious]->setEnabled(true);
    } else {
        // On opening, Save All is left alone, since canSaveAll drives it. Here it is switched off
        // outright, as there is no project left to save.
        m_actions[SaveAll]->setEnabled(false);
    }
}

void MainWindow::updateRecentProjects()
{
    const QStringList recent = PXSettings::instance()->value(QLatin1String(recentKey)).toStringList();
    // The stored list may be longer than the number of actions, or empty, so both bounds are
    // applied before the loop indexes it.
    const int shown = qMin(recent.size(), int(recentProjectCount));
    for (int i = 0; i < recentProjectCount; ++i) {
        QAction *action = m_recentActions[i];
        if (i < shown) {
            action->setText(recent.at(i));
            // Setting a mapping again replaces the action's earlier one, so it stands for the path
            // it shows now. Actions past the end of the list keep their old mapping but are
            // hidden.
            m_recentMapper->setMapping(action, recent.at(i));
        }
        action->setVisible(i < shown);
    }
    m_recentMenu->menuAction()->setEnabled(shown > 0);
}

void MainWindow::newProject()
{
    // While this is held, closeProject would put itself off and return false; that is why
    // closeProjectNow is called below.
    PXProjectOperations::Operation creating;
    const std::optional<PXNewProject> location = PXPrompt::instance()->newProject();
    if (!location)
        return;
    // Nothing that is there is replaced, and the open project stays open.
    if (!ProjectLocation::accepts(QFileInfo(location->projectPath).absolutePath()) || !closeProjectNow()
        || !NewProjectFiles::write(location->projectPath, location->rtosDir))
        return;
    // Reached once the new files are written. The condition above goes from left to right: a
    // refused place is found before the open project is closed, and that project is closed before
    // anything is written.
    PXSettings::instance()->setLastRtosDir(location->rtosDir);
    openProjectNow(location->projectPath, false);
}

void MainWindow::saveProjectAs()
{
    if (!m_project)
        return;
    PXProjectOperations::Operation copying;
    const QString path = PXPrompt::instance()->saveProjectAs(m_project->projectDirectory());
    if (path.isNull())
        return;
    // The edits in the pages must be on disk before the project is copied. When the copy succeeds
    // the window moves on to it, and otherwise the original stays open.
    saveAll();
    if (ProjectCopy::saveAs(m_project, path))
        openProjectNow(path, false);
}

void MainWindow::projectSettings()
{
    if (!m_project)
        return;
    PXProjectOperations::Operation changing;
    PXSystem *system = m_project->system();
    // The dialog edits the system directly, so the old values are taken first, both to find out
    // what changed and to be able to put them back.
    const ProjectSettingsChange::Values before = ProjectSettingsChange::valuesOf(system);
    if (!editProjectSettings(system, before))
        return;
    const ProjectSettingsChange::Values after = ProjectSettingsChange::valuesOf(system);
    if (after == before)
        return;
    // QUndoStack::push calls redo() at once, at a time when the system already holds the after
    // values. The undo step is thus added behind the edit rather than carrying it out.
    system->undoStack()->push(new ProjectSettingsChange(system, before, after));
    const QString rtosDir = QStringLiteral("rtosDir");
    // Other settings remain an ordinary unsaved change that can be undone. A new RTOS folder goes
    // further: it is saved and the project is loaded again.
    if (after.value(rtosDir) == before.value(rtosDir))
        return;
    // The system is loaded again against the meta-model of the new folder, and
    // the build's environment names the new folder.
    PXLog::warning(QStringLiteral("rtosTopDir changed, reloading project"));
    // The reload reads the project from disk, so a failed save must stop here, or the old folder
    // would simply be loaded again.
    if (!system->saveSystem(true))
        return;
    saveAll();
    reloadProject();
}

bool MainWindow::editProjectSettings(PXSystem *system, const QHash<QString, QString> &before)
{
    PXPrompt *prompt = PXPrompt::instance();
    bool accepted = prompt->editProjectSettings(system);
    // A folder that holds no installation is refused before anything is saved,
    // and the settings are offered again.
    for (QString refusal; accepted && !(refusal = rtosDirRefusal(system, before)).isEmpty();) {
        // Each turn explains the refusal and, on Yes, opens the settings again; the loop's
        // condition then checks the new folder. No, or a cancelled dialog, makes accepted false
        // and ends the loop without a further check.
        accepted = prompt->askYesNo(tr("Korvel"),
                                    tr("The RTOS folder was not changed.\n\n%1\n\nDo you want to choose another RTOS "
                                       "folder in the Project Settings?")
                                        .arg(refusal))
                == PXPrompt::Yes
            && prompt->editProjectSettings(system);
    }
    // The dialog may have changed the system by the time the user gives up, so the values from
    // before are written back and no undo step is made.
    if (!accepted)
        ProjectSettingsChange::apply(system, before);
    return accepted;
}

// Returns the reason for refusing the folder, or an empty string when it can be taken.
QString MainWindow::rtosDirRefusal(const PXSystem *system, const QHash<QString, QString> &before)
{
    const QString rtosDir = system->rtosDirValue();
    // An unchanged folder is not examined, so a project whose installation is missing on this
    // machine can still have its other settings edited.
    if (rtosDir == before.value(QStringLiteral("rtosDir")))
        return QString();
    if (rtosDir.isEmpty())
        return tr("No RTOS folder is given.");
    // The text as entered is checked first, and its resolved form is then searched for an
    // installation.
    if (!PXMakefileText::isSafePath(rtosDir))
        return PXMakefileText::rtosDirRefusal(rtosDir);
    return PXSystemMetamodel::missingInstallation(system->resolvedRtosDir());
}

// Due when the saved folder differs from the loaded one. Loaded with /opt/a and saved with /opt/b,
// a reload is due; changed back to /opt/a and saved, it is not. While the system is modified the
// answer is no, because the file on disk may still name the old folder.
bool MainWindow::reloadIsDue() const
{
    return m_project && !m_project->system()->isModified() && m_project->system()->rtosDirValue() != m_loadedRtosDir;
}

void MainWindow::reloadForSavedRtosDir()
{
    // Not inside another project operation: once it has ended, and only when it
    // is still due then.
    if (PXProjectOperations::isRunning()) {
        PXProjectOperations::later(this, reloadWork, [this] { reloadForSavedRtosDir(); });
        return;
    }
    // Asked again at this point because the project may have been closed, changed or already
    // reloaded since the call was queued.
    if (!reloadIsDue())
        return;
    PXProjectOperations::Operation reloading;
    saveAll();
    reloadProject();
}

// Loads the open project again from its own file and keeps the Output pane. There must be an open
// project, and the caller holds an Operation. False means that the reload failed, was declined, or
// waits for the running build; startBuild therefore does not start a build after it.
bool MainWindow::reloadProject()
{
    // A reload would end the project's build: it waits for the build's end.
    if (m_builder && m_builder->isWorking()) {
        m_reloadAfterBuild = true;
        PXProjectOperations::drop(this, reloadWork);
        return false;
    }
    // The path is a new string, so it stays valid when openProjectNow deletes the project it was
    // put together from.
    const bool reloaded = openProjectNow(m_project->projectDirectory() + QLatin1Char('/') + m_project->fileName(), true);
    // Done, or tried: the reload that the saves on the way asked for too.
    PXProjectOperations::drop(this, reloadWork);
    return reloaded;
}

// Files and pages ----------------------------------------------------------

QStringList MainWindow::sourceSuffixes()
{
    // Suffixes are given without the dot and compared with QFileInfo::suffix(), the part after the
    // last dot, case included: main.c matches and main.C does not.
    return {QStringLiteral("c"), QStringLiteral("cpp"), QStringLiteral("cxx"), QStringLiteral("adb"),
            QStringLiteral("ads"), QStringLiteral("xc"), QStringLiteral("h")};
}

QStringList MainWindow::readOnlySuffixes()
{
    return {QStringLiteral("tnx"), QStringLiteral("system"), QStringLiteral("sections"), QStringLiteral("xml"),
            QStringLiteral("ld"), QStringLiteral("cmake"), QStringLiteral("txt"), QString(QLatin1String(""))};
}

// A later registration for the same suffix replaces the earlier one. Pages already open are not
// affected.
void MainWindow::setPageFactory(const QString &suffix, PageFactory factory)
{
    m_pageFactories.insert(suffix, factory);
}

// These have to be set before a project is opened for its diagrams to appear: showDiagram does
// nothing while a factory is null.
void MainWindow::setDiagramPageFactories(DiagramPageFactory topology, DiagramPageFactory application)
{
    m_topologyFactory = topology;
    m_applicationFactory = application;
}

MainWindowPage *MainWindow::openFile(const QString &path, bool activate, const QString &extra)
{
    const QFileInfo info(path);
    // The canonical path is the key, so a file reached directly and through a symbolic link shares
    // one page. For a file that does not exist it is empty; no page is entered under that, since
    // the isFile test below comes first.
    const QString canonical = info.canonicalFilePath();
    if (MainWindowPage *open = m_filePages.value(canonical)) {
        if (activate)
            setCurrentPage(open);
        return open;
    }
    if (!info.isFile())
        return nullptr;
    const PageFactory factory = m_pageFactories.value(info.suffix());
    // No page type is registered for this suffix, so the file may go to the desktop's application.
    // The caller gets null either way, as the window has no page to return.
    if (!factory) {
        handToDesktop(canonical);
        return nullptr;
    }
    MainWindowPage *page = factory(this, m_project, canonical, extra);
    if (!page)
        return nullptr;
    m_filePages.insert(canonical, page);
    addPage(page, activate);
    m_actions[Close]->setEnabled(true);
    return page;
}

// The question is skipped when the file lies in the open project's folder and mayStartAProgram
// says no to it. With no project open, the folder is empty and liesInside is false, so the user is
// asked. Because the path is canonical, a link in the project that leads elsewhere counts as lying
// outside.
void MainWindow::handToDesktop(const QString &canonicalPath)
{
    const QString projectFolder = m_project ? canonicalFolder(m_project->projectDirectory()) : QString();
    const bool trusted = liesInside(canonicalPath, projectFolder) && !mayStartAProgram(canonicalPath);
    if (!trusted
        && PXPrompt::instance()->question(
               tr("Korvel"),
               tr("Korvel has no page for %1.\nOpen it with the desktop's default application?").arg(canonicalPath))
               != PXPrompt::Yes)
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(canonicalPath));
}

void MainWindow::closeFilePage(const QString &path)
{
    MainWindowPage *page = m_filePages.value(QFileInfo(path).canonicalFilePath());
    if (!page)
        return;
    // Saved before closing, so that the page's changes are in the file by the time it closes.
    page->save();
    page->close();
}

// Searches by page because the map is keyed by path. It returns right after the erase, which
// invalidates the iterator; openFile enters a page once, so there is no second entry to look for.
void MainWindow::forgetFilePage(MainWindowPage *page)
{
    for (auto entry = m_filePages.begin(); entry != m_filePages.end(); ++entry) {
        if (entry.value() == page) {
            m_filePages.erase(entry);
            return;
        }
    }
}

void MainWindow::saveFile()
{
    PXProjectOperations::Operation saving;
    // A property still being edited has to reach the model first, or the save would miss it.
    commitPendingEdits();
    if (MainWindowPage *page = currentPage())
        page->save();
}

void MainWindow::saveAll()
{
    // Several callers already hold an operation when they come here, so operations nest.
    PXProjectOperations::Operation saving;
    commitPendingEdits();
    TabMainWindow::saveAll();
}

void MainWindow::commitPendingEdits()
{
    // Callers read or save the project's state right after this returns, so receivers have to be
    // connected directly; a queued connection would deliver the edit too late.
    emit pendingEditsRequested();
}

void MainWindow::closeFile()
{
    if (MainWindowPage *page = currentPage())
        page->close();
}

void MainWindow::showTopologyDiagram()
{
    showDiagram(m_topologyFactory, m_topologyDiagram, ShowNodeDiagram);
}

void MainWindow::showApplicationDiagram()
{
    showDiagram(m_applicationFactory, m_applicationDiagram, ShowApplicationDiagram);
}

// page refers to the caller's member, which is set here and, being a QPointer, turns null when the
// page is deleted. Returns null when no project is open or no factory is set.
MainWindowPage *MainWindow::showDiagram(DiagramPageFactory factory, QPointer<MainWindowPage> &page, Action show)
{
    if (!m_project || !factory)
        return nullptr;
    // Each diagram is open at most once; asked again, its page comes to the front
    // (a closed page that waits for its deletion has left its tab and counts no more).
    if (page && pageTabs()->indexOf(page) >= 0) {
        setCurrentPage(page);
        return page;
    }
    page = factory(m_project->system(), this);
    addPage(page, true);
    m_actions[show]->setEnabled(false);
    m_actions[Close]->setEnabled(true);
    // The diagrams share the system's undo stack, so a page opened after an edit must start out
    // marked as modified.
    page->setUnModified(m_project->system()->undoStack()->isClean());
    return page;
}

// Brings the page to the front if there is one, but does not create it, unlike
// showTopologyDiagram.
void MainWindow::activateTopologyDiagram()
{
    if (m_topologyDiagram)
        setCurrentPage(m_topologyDiagram);
}

void MainWindow::activateApplicationDiagram()
{
    if (m_applicationDiagram)
        setCurrentPage(m_applicationDiagram);
}

// Find commands -------------------------------------------------------------

void MainWindow::openFindReplaceToolbar()
{
    PageFindBars *bars = findBars();
    if (!bars)
        return;
    bars->showFor();
    bars->replaceBar()->show();
    bars->findBar()->setFocus(Qt::OtherFocusReason);
}

void MainWindow::findNext()
{
    // With the find bar closed the key does nothing. isHidden tells whether the bar itself was
    // hidden, whatever the state of the widgets around it.
    if (PageFindBars *bars = findBars(); bars && !bars->findBar()->isHidden())
        bars->findNext();
}

void MainWindow::findPrevious()
{
    if (PageFindBars *bars = findBars(); bars && !bars->findBar()->isHidden())
        bars->findPrevious();
}

void MainWindow::replace() {}

void MainWindow::findOverProject()
{
    PageFindBars *bars = findBars();
    if (!bars)
        return;
    // Works as a switch: the first call shows the project bar with the scope button checked, the
    // next one clears the results and hides it again.
    if (bars->projectBar()->isHidden()) {
        bars->showFor();
        bars->scopeButton()->setChecked(true);
        bars->projectBar()->show();
    } else {
        bars->clearResults();
        bars->scopeButton()->setChecked(false);
        bars->projectBar()->hide();
    }
}

// Edit commands, for the active view ----------------------------------------

void MainWindow::forwardToActiveView(void (MainWindowView::*operation)())
{
    // A call through a member pointer is still virtual, so the view's own override runs. Without
    // an active view the command is dropped.
    if (MainWindowView *view = activeView())
        (view->*operation)();
}

void MainWindow::undo()
{
    forwardToActiveView(&MainWindowView::undo);
}

void MainWindow::redo()
{
    forwardToActiveView(&MainWindowView::redo);
}

void MainWindow::cut()
{
    forwardToActiveView(&MainWindowView::cut);
}

void MainWindow::copy()
{
    forwardToActiveView(&MainWindowView::copy);
}

void MainWindow::paste()
{
    forwardToActiveView(&MainWindowView::paste);
}

void MainWindow::deleteSelected()
{
    forwardToActiveView(&MainWindowView::deleteSelected);
}

void MainWindow::selectAll()
{
    forwardToActiveView(&MainWindowView::selectAll);
}

void MainWindow::contextHelp()
{
    if (MainWindowPage *page = currentPage())
        page->contextHelp();
}

// Selection ------------------------------------------------------------------

void MainWindow::selectObject(PXObject *o)
{
    // Part of the window listens to its own signal: adoptProject connects it to displayProperties.
    emit objectSelected(o);
}

// A null object stands for an empty selection. The dock is sent away only when it is the current
// one.
void MainWindow::displayProperties(PXObject *o)
{
    // The Properties view shows the object itself; an empty Properties dock slides out.
    if (!o && currentDock() == m_docks[PropertiesDock])
        m_docks[PropertiesDock]->startHideTimer();
}

// Build, Run and Clean ------------------------------------------------------------

void MainWindow::createBuilder()
{
    // Assigning a new builder deletes any earlier one, and its connections go with it, so Stop and
    // Cancel reach just the builder of the open project.
    m_builder = std::make_unique<Builder>(m_project);
    connect(m_builder.get(), &Builder::output, this, &MainWindow::output);
    for (Action which : {Build, Run, Clean})
        connect(m_builder.get(), &Builder::canBuild, m_actions[which], &QAction::setEnabled);
    // The Output dock stays while the runner works.
    TabDockWidget *output = m_docks[OutputDock];
    // canBuild(false) announces that work has begun, so the dock is kept for as long as the value
    // is false.
    connect(m_builder.get(), &Builder::canBuild, output, [output](bool idle) { output->setKept(!idle); });
    connect(m_builder.get(), &Builder::canStop, m_actions[Stop], &QAction::setEnabled);
    connect(m_builder.get(), &Builder::canCancel, m_actions[Cancel], &QAction::setVisible);
    connect(m_actions[Stop], &QAction::triggered, m_builder.get(), &Builder::cancelBuild);
    connect(m_actions[Cancel], &QAction::triggered, m_builder.get(), &Builder::cancelBuild);
    // A reload that waited for the build comes once the build has told its end.
    connect(m_builder.get(), &Builder::canBuild, this, [this](bool idle) {
        if (!idle || !m_reloadAfterBuild)
            return;
        m_reloadAfterBuild = false;
        // Queued rather than called, because this runs inside a signal of the very builder that a
        // reload deletes.
        PXProjectOperations::later(this, reloadWork, [this] { reloadForSavedRtosDir(); });
    });
}

void MainWindow::buildProject()
{
    startBuild(&Builder::build);
}

void MainWindow::runProject()
{
    startBuild(&Builder::run);
}

// Commits edits, asks about unsaved pages, writes the make files, saves, reloads if the RTOS
// folder changed, and then starts the command. Each step relies on those before it, and a failure
// on the way leaves without building.
void MainWindow::startBuild(void (Builder::*command)())
{
    // A pending property edit is part of what gets built.
    commitPendingEdits();
    if (!m_project)
        return;
    PXProjectOperations::Operation building;
    // Save All is enabled when there is something to save, so the question is left out when all is
    // saved.
    if (m_actions[SaveAll]->isEnabled() && !BuildQuestion::goOn())
        return;
    if (!writeMakeFiles())
        return;
    saveAll();
    // A page that could not be saved has told why; its old file is not built.
    const bool saved = modifiedPageCount() == 0;
    // The build runs on the project as it stays: a save that named another RTOS
    // folder loads the project again first.
    const bool reloaded = !saved || !reloadIsDue() || reloadProject();
    // The saving and reloading are over by now, so clearing the pane here cannot wipe out the
    // messages written below.
    showDock(m_docks[OutputDock]);
    m_buildOutput->clearPane();
    m_buildOutput->clearErrors();
    if (!saved) {
        output(tr("Not every file could be saved; nothing was built.\n"));
        return;
    }
    // A successful reload has replaced both m_project and m_builder, which is why the builder is
    // fetched after this point and not at the top.
    if (!reloaded) {
        output(tr("The project could not be loaded again with the RTOS folder it names now; nothing was built.\n"));
        return;
    }
    (m_builder.get()->*command)();
}

// Unlike a build, this saves no pages and commits no pending edits; it writes the make files from
// the model as it stands.
void MainWindow::cleanProject()
{
    if (!m_project)
        return;
    PXProjectOperations::Operation cleaning;
    showDock(m_docks[OutputDock]);
    m_buildOutput->clearPane();
    m_buildOutput->clearErrors();
    if (writeMakeFiles())
        m_builder->clean();
}

bool MainWindow::writeMakeFiles()
{
    // The model tells what it could not write.
    return m_project->system()->writeEnvironment() && m_project->writeMakefile();
}

void MainWindow::output(QString message)
{
    m_buildOutput->append(message);
}

void MainWindow::errorsTableDoubleClick(QModelIndex index)
{
    if (!m_project || !index.isValid())
        return;
    // toInt gives 0 for a cell that holds no number, so a message without a line still opens its
    // file.
    const int line = m_errorModel->index(index.row(), 2).data().toString().toInt();
    const QString path = BuildOutput::errorFilePath(m_errorModel->index(index.row(), 1), m_project->projectDirectory());
    // The page is null when the file is missing or has gone to the desktop's application; nothing
    // more happens then.
    auto *page = qobject_cast<MainWindowFilePage *>(openFile(path, true, QString()));
    if (page && page->sourceEditor())
        BuildOutput::showLine(page->sourceEditor(), line);
    else if (page && page->editor())
        BuildOutput::showLine(page->editor(), line);
}

// Help ---------------------------------------------------------------------------

void MainWindow::help()
{
    PXSettings::instance()->launchAssistant();
}

void MainWindow::showHelpPage(const QString &title, const QString &keyword)
{
    const QString pageTitle = HelpPage::windowTitleFor(title);
    // An open page is recognised by its title, so asking again for the same title brings its tab
    // forward and does not load the keyword again.
    for (int i = 0; i < pageTabs()->count(); ++i) {
        auto *page = qobject_cast<MainWindowPage *>(pageTabs()->widget(i));
        if (page && page->windowTitle() == pageTitle) {
            setCurrentPage(page);
            return;
        }
    }
    // Without an installation's collection there is nothing to show.
    QHelpEngineCore *engine = m_project ? m_project->system()->helpEngine() : nullptr;
    if (!engine)
        return;
    // The page goes on using an engine that comes from the project's system. It therefore has to
    // be closed before the project is deleted, which the callers of releaseProject see to with
    // closeAllPages.
    auto *page = new HelpPage(this, engine, title);
    page->showKeyword(keyword);
    addPage(page, true);
}

namespace {

// Types the text at the editor's cursor, as the user would: false without an editor.
template <typename Editor>
bool insertAtCursor(Editor *editor, const QString &text)
{
    // A template because QPlainTextEdit and QTextEdit offer the same cursor functions without a
    // common base that declares them.
    if (!editor)
        return false;
    QTextCursor cursor = editor->textCursor();
    cursor.insertText(text);
    // textCursor() returned a copy, so the editor's own cursor is moved behind the new text by
    // setting it back.
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
    return true;
}

} // namespace

// New File, Options and About ---------------------------------------------------

void MainWindow::newFile()
{
    if (!m_project)
        return;
    const std::optional<PXNewFile> chosen = PXPrompt::instance()->newFile(m_project, this);
    if (!chosen)
        return;
    // A file that is already there is never emptied, wherever the user put it.
    QFile file(chosen->filePath);
    // NewOnly makes the test for an existing file and the creation one step, so a file that
    // appears in between is not overwritten either.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        PXPrompt::instance()->warning(tr("Korvel"), tr("Cannot create the file %1:\n%2")
                                                         .arg(QDir::toNativeSeparators(chosen->filePath), file.errorString()));
        return;
    }
    // The file stays empty on disk. It is closed so that the page can open it, and the chosen text
    // is then typed into the editor, where it can be undone and waits to be saved.
    file.close();
    auto *page = qobject_cast<MainWindowFilePage *>(openFile(chosen->filePath, true));
    // Source files open in the code editor, other files in the page's text editor.
    const bool inserted = page && (insertAtCursor(page->sourceEditor(), chosen->text)
                                   || insertAtCursor(page->editor(), chosen->text));
    if (!inserted)
        PXPrompt::instance()->warning(tr("Korvel"), tr("The file %1 was created, but Korvel has no editor for it.")
                                                         .arg(QDir::toNativeSeparators(chosen->filePath)));
}

void MainWindow::optionsDialog()
{
    PXPrompt::instance()->options(this);
}

void MainWindow::about()
{
    PXPrompt::instance()->about(this);
}

// The window ------------------------------------------------------------------

void MainWindow::updateActions()
{
    // Project-wide commands such as Build or Find / Replace are not in this list;
    // setProjectActionsEnabled looks after them.
    for (Action which : {Save, Close, Undo, Redo, Cut, Copy, Paste, Delete, SelectAll})
        m_actions[which]->setEnabled(false);
    m_statusLabel->setText(QString());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Not inside a project operation's question: the window closes once it has
    // ended, asking its own questions then. Closing does not wait for answers
    // that may never come: what the operation has open is cancelled, so that it
    // ends now.
    if (PXProjectOperations::isRunning()) {
        event->ignore();
        // Queued before the open prompt is cancelled, so that the close is already waiting when
        // the operation ends. The repeated close() comes back to this method and then gets past
        // the check.
        PXProjectOperations::later(this, closeWindowWork, [this] { close(); });
        PXPrompt::instance()->cancelOpen();
        return;
    }
    // True with no project open as well, so an empty window closes at once. If the user holds the
    // project back, the window stays.
    if (closeProject())
        event->accept();
    else
        event->ignore();
}

// QMainWindow shows this menu on a right click on its tool bars and docks; returning null turns it
// off, and the View menu remains the place to show or hide a tool bar.
QMenu *MainWindow::createPopupMenu()
{
    return nullptr;
}
