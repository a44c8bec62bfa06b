/*
 * Drives a real main window with random user actions and collects what goes wrong as lines of
 * text. MainWindowDriver::run() makes one DriverRun, which prepares a scratch project and the
 * replacements for prompts, links and make, then runs sessions until the steps are used up or
 * something failed. In a session the window opens a project, drive() runs the actions inside the
 * event loop, and checkLeftovers() looks at what remains after the loop. The actions are
 * registered once and find the window through m_window, which each session replaces. m_projectFile
 * follows the project opened last and is shared by the dialogs, the second start and reopening.
 */
#include "MainWindowDriver.h"

#include "DriverDialogAnswers.h"
#include "FakeMake.h"
#include "ProjectDiskChanges.h"
#include "WorkbenchTestSupport.h"

#include "KorvelMain.h"
#include "dialog/DialogPrompt.h"
#include "files/AtomicFile.h"
#include "files/SaveJournal.h"
#include "project/PXProject.h"
#include "project/PXProjectOperations.h"
#include "project/PXSettings.h"
#include "windowdriver/DesktopClose.h"
#include "windowdriver/DialogDismisser.h"
#include "windowdriver/Leftovers.h"
#include "windowdriver/RandomActionDriver.h"
#include "workbench/MainWindowFilePage.h"
#include "workbench/TabDockWidget.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QWindow>

#include <QThread>

#include <csignal>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Takes the links that would go to the desktop's default application.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    int opened = 0;

public slots:
    void open(const QUrl &) { ++opened; }
};

// The files of saves that were never finished, under the folder.
QStringList temporaryFilesUnder(const QString &folder)
{
    QStringList found;
    // The journal's name is taken from the path the program itself builds, so the search follows
    // if that name changes.
    const QString journal = QFileInfo(SaveJournal::pathIn(folder)).fileName();
    // Hidden entries are asked for because names that start with a dot would be skipped otherwise.
    // Links to folders are not followed, so a link cannot send the walk round in circles.
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        if (AtomicFile::isTemporaryName(walk.fileName()) || walk.fileName() == journal)
            found << path;
    }
    return found;
}

// Lets the event loop run until the condition holds, for at most that long;
// whether it holds.
bool settleUntil(const std::function<bool()> &condition, int milliseconds)
{
    // The condition is tried before the first wait and once more after the last, so one that comes
    // true in the final turn still counts. It is called many times and must have no effects of its
    // own.
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < milliseconds)
        RandomActionDriver::settle(20);
    return condition();
}

// addWindowActions() makes one random action of each entry, so a command that is missing here is
// not drawn from the menu.
const MainWindow::Action menuCommands[] = {
    MainWindow::NewFile, MainWindow::NewProject, MainWindow::OpenProject, MainWindow::Save,
    MainWindow::SaveProjectAs, MainWindow::SaveAll, MainWindow::Close, MainWindow::CloseProject,
    MainWindow::Exit, MainWindow::Undo, MainWindow::Redo, MainWindow::Cut, MainWindow::Copy,
    MainWindow::Paste, MainWindow::Delete, MainWindow::SelectAll, MainWindow::FindReplace,
    MainWindow::FindNext, MainWindow::FindPrevious, MainWindow::ProjectSearch, MainWindow::ProjectSettings,
    MainWindow::ShowNodeDiagram, MainWindow::ShowApplicationDiagram, MainWindow::Build, MainWindow::Run,
    MainWindow::Stop, MainWindow::Options, MainWindow::Clean, MainWindow::Cancel, MainWindow::Help,
    MainWindow::About, MainWindow::ContextHelp,
};

// How often each command is drawn beside the others (1 where not named).
int weightOf(MainWindow::Action command)
{
    switch (command) {
    case MainWindow::Build:
    case MainWindow::Run:
    case MainWindow::SaveAll:
        return 4;
    case MainWindow::NewFile:
    case MainWindow::Save:
    case MainWindow::SaveProjectAs:
    case MainWindow::Undo:
    case MainWindow::Stop:
        return 3;
    case MainWindow::OpenProject:
    case MainWindow::Close:
    case MainWindow::Redo:
    case MainWindow::Delete:
    case MainWindow::ProjectSettings:
    case MainWindow::Clean:
        return 2;
    default:
        return 1;
    }
}

const char *const shortcuts[] = {"Ctrl+N", "Ctrl+O", "Ctrl+S", "Ctrl+Shift+S", "Ctrl+F4", "Ctrl+Z", "Ctrl+Y",
                                 "Ctrl+X", "Ctrl+C", "Ctrl+V", "Del", "Ctrl+A", "Ctrl+F", "F3", "Shift+F3",
                                 "Ctrl+Shift+F", "F8", "F9", "F1", "Ctrl+F1", "Esc"};

// Typed a character at a time; a line ends with a press of Return.
const char *const typedTexts[] = {"int x;", "}", "{", "/* note", "*/", "void f(void)", "#if 1", "#endif", "x = 1;",
                                  "\"text"};

// How long a second start runs before it is ended, at most.
const int secondStartMilliseconds = 700;
// How long closing may take, its questions included, before the window counts as held.
const int closeAttempts = 3;

// The order of the members matters: m_copies is built from m_scratch, and m_disk and m_answers
// take m_driver, so those must be declared first. The window and the dismisser are declared late
// and are destroyed before the objects they work with.
class DriverRun : public QObject
{
public:
    explicit DriverRun(const MainWindowDriver::Settings &settings);
    ~DriverRun() override;

    MainWindowDriver::Outcome run();

private:
    void setUpProject();
    void installSeams();
    // One start of the designer: the window opens the project (the run's copy
    // the first time, the most recent one after), the actions run in its event
    // loop until the window has closed or the actions are done, and what the
    // closed window left is checked.
    void runSession(bool first);
    void startWindow(bool first);
    void addActions();
    void addWindowActions();
    void addPageActions();
    void addDockActions();
    void addDiskActions();
    void addMakeActions();

    void drive();
    bool afterAction();
    void trigger(MainWindow::Action command, const QString &name);
    void pressShortcut();
    void typeIntoPage();
    void switchPage();
    void closeSomePage();
    // The current page's widget that takes the mouse (a diagram's viewport,
    // else the text's), and a point in it; null without one.
    QWidget *pageSurface(bool diagramOnly, QPoint *at);
    void clickInPage();
    void dragInPage();
    QTreeView *showDock(MainWindow::Dock which);
    QTreeView *showSomeDock();
    // A row of the tree, drawn among all rows or, with topLevel, among the
    // top-level ones (nodes, entities, bodies); it becomes current and clicked.
    QModelIndex someRow(QTreeView *tree, bool topLevel = false);
    void openFromDock();
    void contextMenuInDock();
    void editProperty();
    void reopenProject();
    void secondStart();
    // Alt+F4: on a desktop pressed through the X server, which the window
    // manager takes to close the active window; else the close event that it
    // makes the window system send, unless a modal window blocks the main
    // window (the window system's request is then dropped).
    void sendAltF4();
    // On a desktop, closes the main window by Alt+F4 on it or by its title
    // bar's close button, drawn; true when it closed.
    bool closeThroughDesktop();
    // Alt+F4, and a turn of the event loop; true when the window has closed.
    bool altF4();
    void closeAtEnd();
    void checkLeftovers();

    MainWindowDriver::Settings m_settings;
    QStringList m_failures;
    QTemporaryDir m_scratch;
    QString m_copies;
    QString m_projectFile;
    QString m_makeLog;
    // The fake make is told to wait for this file; creating it ends the waiting, removing it arms
    // the next one.
    QString m_makeRelease;
    RandomActionDriver m_driver;
    ProjectDiskChanges m_disk;
    DriverDialogAnswers m_answers;
    DialogPrompt m_prompt;
    UrlRecorder m_urls;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<DialogDismisser> m_dismisser;
    // How many lines of the dismisser's log were already copied to the driver's. It runs on across
    // sessions, as the dismisser does.
    int m_dismisserLinesNoted = 0;
    bool m_lastWindowClosed = false;
    bool m_windowHeld = false;
    // This flag and the next are set at the first report and not reset, so a state that persists
    // gives one failure instead of one after each later action.
    bool m_operationHeld = false;
    bool m_modalLeft = false;
    // A window manager runs on the display: closing goes through it.
    bool m_desktop = false;
    int m_desktopCloses = 0;
    int m_sessions = 0;
    QTimer m_loopWatch;
};

// The answers get functions rather than values, because the project's path and the window do not
// exist yet; both are looked up when a dialog is answered.
DriverRun::DriverRun(const MainWindowDriver::Settings &settings)
    : m_settings(settings)
    , m_copies(m_scratch.path() + QStringLiteral("/copies"))
    , m_driver(settings.seed)
    , m_disk(m_driver)
    , m_answers(m_driver, {m_copies, QStringLiteral(SAMPLE_RTOS_DIR), [this] { return m_projectFile; },
                           [this] { sendAltF4(); }})
{
    m_driver.setLogSink(settings.logSink);
}

// The handlers and the prompt are global and point to members of this object, so they are taken
// out here, before those members are destroyed. The environment would otherwise carry over to
// whatever runs next in the process.
DriverRun::~DriverRun()
{
    for (const char *scheme : {"file", "http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    PXSettings::setDetachedStarter(nullptr);
    PXPrompt::install(nullptr);
    for (const char *name : {"FAKE_MAKE_LOG", "FAKE_MAKE_EXIT", "FAKE_MAKE_HOLD", "FAKE_MAKE_CHILD"})
        qunsetenv(name);
}

void DriverRun::setUpProject()
{
    // Clearing comes before the settings written at the end of this method, which would be lost
    // the other way round.
    clearSettings();
    m_projectFile = copySampleProject(m_scratch);
    m_disk.setProject(m_projectFile, QStringLiteral("Configuration/sample.system"));
    QDir().mkpath(m_copies);
    m_makeLog = m_scratch.path() + QStringLiteral("/make-calls");
    m_makeRelease = m_scratch.path() + QStringLiteral("/make-release");
    // The fake make is steered through the environment, so values left by an earlier run in this
    // process would change how it behaves here.
    for (const char *name : {"FAKE_MAKE_EXIT", "FAKE_MAKE_HOLD", "FAKE_MAKE_CHILD", "FAKE_MAKE_SPLIT",
                             "FAKE_MAKE_STUBBORN", "FAKE_MAKE_PRINT"})
        qunsetenv(name);
    qputenv("FAKE_MAKE_LOG", m_makeLog.toUtf8());
    PXSettings *settings = PXSettings::instance();
    settings->setMake(writeFakeMake(m_scratch.path()));
    settings->setLastSaveAsDirectory(m_copies);
    settings->setLastProjectDirectory(m_projectFile);
}

void DriverRun::installSeams()
{
    PXPrompt::install(&m_prompt);
    // Answers that the program was started without starting it, so no outside program outlives the
    // run.
    PXSettings::setDetachedStarter([](const QString &, const QStringList &) { return true; });
    for (const char *scheme : {"file", "http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_urls, "open");
    connect(qApp, &QGuiApplication::lastWindowClosed, this, [this] { m_lastWindowClosed = true; });
    m_dismisser = std::make_unique<DialogDismisser>(m_settings.seed);
    m_dismisser->setAnswerer([this](QWidget *dialog) { return m_answers.answer(dialog); });
    // Guards the time after the window has closed. When the loop does not end by itself, the
    // timeout records what is still shown and forces the loop to end, so the run goes on to its
    // checks instead of hanging.
    m_loopWatch.setSingleShot(true);
    connect(&m_loopWatch, &QTimer::timeout, this, [this] {
        m_failures << QStringLiteral("the event loop did not end once the window had closed; shown: %1")
                          .arg(Leftovers::visibleWindows().join(QStringLiteral(", ")));
        QCoreApplication::exit(1);
    });
}

void DriverRun::startWindow(bool first)
{
    m_window = std::make_unique<MainWindow>();
    plugInLayers(*m_window);
    // Connected before the first open, so that one is noted too. After a save under another name
    // or the opening of another project, the disk changes and the reopening then work on the new
    // files.
    connect(m_window.get(), &MainWindow::projectOpened, this, [this](PXProject *project) {
        m_projectFile = project->projectDirectory() + QLatin1Char('/') + project->fileName();
        m_disk.setProject(m_projectFile, project->systemRelativePath());
    });
    // Later sessions choose the project as a fresh start of the program would, from the startup
    // setting and the recent list. The result may be empty, and the window then starts without a
    // project.
    PXSettings *settings = PXSettings::instance();
    const QString startup = first ? m_projectFile
                                  : MainWindow::startupProjectPath({}, settings->startupAction(),
                                                                   settings->value(QStringLiteral("recentProjectList"))
                                                                       .toStringList());
    m_driver.note(QStringLiteral("start %1 with %2").arg(m_sessions).arg(startup));
    if (!startup.isEmpty())
        QMetaObject::invokeMethod(m_window.get(), "openProject", Q_ARG(QString, startup));
    m_window->resize(1000, 700);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
}

void DriverRun::runSession(bool first)
{
    ++m_sessions;
    m_lastWindowClosed = false;
    startWindow(first);
    // Once is enough: the actions look up m_window when they run and so reach the window of the
    // current session. Adding them again would put each into the draw twice.
    if (first)
        addActions();
    // Queued so that the actions start inside exec(). Closing the last window is meant to end that
    // loop, which can be checked only while it runs.
    QTimer::singleShot(0, this, [this] { drive(); });
    QApplication::exec();
    // Stopped right after the loop, or the timer could fire in the next session and end it.
    m_loopWatch.stop();
    // Dialog lines and states that appeared after the last action are picked up here, while the
    // window still exists.
    afterAction();
    checkLeftovers();
    m_window.reset();
}

MainWindowDriver::Outcome DriverRun::run()
{
    m_desktop = DesktopClose::available();
    if (m_desktop)
        m_driver.note(QStringLiteral("closed through the window manager"));
    setUpProject();
    installSeams();
    // The first session runs even with no steps to do. Later ones share what is left: if the
    // window closes after 60 of 200 actions, the next session gets 140. A failure stops further
    // sessions, so the log ends near its cause.
    for (bool first = true; first || (m_driver.actionsRun() < m_settings.steps && m_failures.isEmpty()); first = false)
        runSession(first);
    // Folders made read-only by a disk action could not be emptied when the scratch folder is
    // removed.
    m_disk.makeAllWritable();
    if (!m_dismisser->stubborn().isEmpty())
        m_failures << QStringLiteral("dialogs that would not close: %1")
                          .arg(m_dismisser->stubborn().join(QStringLiteral(", ")));

    MainWindowDriver::Outcome outcome;
    outcome.dialogs = m_dismisser->log().size();
    outcome.desktopCloses = m_desktopCloses;
    outcome.failures = m_failures;
    outcome.actions = m_driver.actionsRun();
    outcome.makeRuns = fakeMakeCalls(m_makeLog).size();
    outcome.log = m_driver.logText();
    return outcome;
}

void DriverRun::addActions()
{
    addWindowActions();
    addPageActions();
    addDockActions();
    addDiskActions();
    addMakeActions();
}

void DriverRun::addWindowActions()
{
    // The action captures the command and not the QAction, which belongs to a window that the next
    // session replaces.
    for (MainWindow::Action command : menuCommands) {
        const QString name = m_window->action(command)->text();
        m_driver.addAction(QStringLiteral("menu \"%1\"").arg(name), weightOf(command),
                           [this, command, name] { trigger(command, name); });
    }
    m_driver.addAction(QStringLiteral("menu recent project"), 2, [this] {
        QAction *recent = m_window->recentProjectAction(0);
        if (recent->isVisible())
            recent->trigger();
    });
    m_driver.addAction(QStringLiteral("shortcut"), 8, [this] { pressShortcut(); });
    m_driver.addAction(QStringLiteral("Alt+F4"), 1, [this] { altF4(); });
    m_driver.addAction(QStringLiteral("open the project again"), 4, [this] { reopenProject(); });
    m_driver.addAction(QStringLiteral("wait"), 3, [this] { RandomActionDriver::settle(20 + m_driver.draw(200)); });
    // Left out when no program was given, so the same seed can draw other actions with and without
    // one.
    if (!m_settings.designerProgram.isEmpty())
        m_driver.addAction(QStringLiteral("second start"), 1, [this] { secondStart(); });
}

void DriverRun::addPageActions()
{
    m_driver.addAction(QStringLiteral("type into the page"), 8, [this] { typeIntoPage(); });
    m_driver.addAction(QStringLiteral("switch page"), 3, [this] { switchPage(); });
    m_driver.addAction(QStringLiteral("close a page"), 2, [this] { closeSomePage(); });
    m_driver.addAction(QStringLiteral("click in the page"), 6, [this] { clickInPage(); });
    m_driver.addAction(QStringLiteral("drag in the page"), 3, [this] { dragInPage(); });
}

void DriverRun::addDockActions()
{
    m_driver.addAction(QStringLiteral("open from a dock"), 6, [this] { openFromDock(); });
    m_driver.addAction(QStringLiteral("context menu in a dock"), 3, [this] { contextMenuInDock(); });
    m_driver.addAction(QStringLiteral("edit a property"), 5, [this] { editProperty(); });
}

// Renaming the project file away and making a folder read-only have actions that undo them, and
// the project files can be put back. Without these a long run could stay with a project that no
// longer opens.
void DriverRun::addDiskActions()
{
    ProjectDiskChanges *disk = &m_disk;
    m_driver.addAction(QStringLiteral("disk: append to the system"), 2, [disk] { disk->appendToSystem(); });
    m_driver.addAction(QStringLiteral("disk: append to a source"), 2, [disk] { disk->appendToSource(); });
    m_driver.addAction(QStringLiteral("disk: environment.mk links to itself"), 2,
                       [disk] { disk->linkEnvironmentToItself(); });
    m_driver.addAction(QStringLiteral("disk: remove environment.mk"), 1, [disk] { disk->removeEnvironment(); });
    m_driver.addAction(QStringLiteral("disk: rename the project file away"), 1,
                       [disk] { disk->renameProjectFileAway(); });
    m_driver.addAction(QStringLiteral("disk: rename the project file back"), 1,
                       [disk] { disk->renameProjectFileBack(); });
    m_driver.addAction(QStringLiteral("disk: delete a file"), 1, [disk] { disk->deleteFile(); });
    m_driver.addAction(QStringLiteral("disk: make a folder read-only"), 1, [disk] { disk->makeFolderReadOnly(); });
    m_driver.addAction(QStringLiteral("disk: make the folders writable"), 2, [disk] { disk->makeAllWritable(); });
    m_driver.addAction(QStringLiteral("disk: put the project files back"), 2,
                       [disk] { disk->restoreProjectFiles(QStringLiteral(SAMPLE_PROJECTS_DIR "/sample/Configuration/sample.system")); });
}

// A process gets its environment when it starts, so these changes reach the next make and not one
// already running. The release file is different: it can end the waiting of a running one.
void DriverRun::addMakeActions()
{
    m_driver.addAction(QStringLiteral("make: fail from now on"), 2, [] { qputenv("FAKE_MAKE_EXIT", "2"); });
    m_driver.addAction(QStringLiteral("make: succeed from now on"), 2, [] { qunsetenv("FAKE_MAKE_EXIT"); });
    m_driver.addAction(QStringLiteral("make: wait from now on"), 2, [this] {
        // The file may still be there from an earlier release, and a make told to wait for it
        // would then go on at once.
        QFile::remove(m_makeRelease);
        qputenv("FAKE_MAKE_HOLD", m_makeRelease.toUtf8());
    });
    m_driver.addAction(QStringLiteral("make: let the waiting end"), 3, [this] {
        // Opening for writing creates the file, and its existence is the whole message; it closes
        // at the end of the function.
        QFile release(m_makeRelease);
        release.open(QIODevice::WriteOnly);
    });
    m_driver.addAction(QStringLiteral("make: start a child or not"), 1, [this] {
        if (qEnvironmentVariableIsSet("FAKE_MAKE_CHILD"))
            qunsetenv("FAKE_MAKE_CHILD");
        else
            qputenv("FAKE_MAKE_CHILD", (m_scratch.path() + QStringLiteral("/make-child")).toUtf8());
    });
}

void DriverRun::drive()
{
    // Passes the steps that earlier sessions left. afterAction() returns true once the window is
    // gone, which stops the actions early.
    m_driver.run(m_settings.steps - m_driver.actionsRun(), [this] { return afterAction(); });
    // Still visible here means that the steps ran out before an action closed the window.
    if (m_window->isVisible())
        closeAtEnd();
    if (m_window->isVisible()) {
        // Held: the run ends here, the window still open.
        m_windowHeld = true;
        // With the window open nothing else would end the loop. The failure itself was already
        // recorded by closeAtEnd().
        QCoreApplication::exit(1);
        return;
    }
    // The window has closed and the loop should now end by itself; it gets five seconds before
    // m_loopWatch steps in.
    m_loopWatch.start(5000);
}

bool DriverRun::afterAction()
{
    const QStringList &dismissed = m_dismisser->log();
    for (; m_dismisserLinesNoted < dismissed.size(); ++m_dismisserLinesNoted)
        m_driver.note(dismissed.at(m_dismisserLinesNoted));
    // Between actions no dialog is open and no operation may count as running:
    // one that does holds back every close and open that comes after.
    if (PXProjectOperations::isRunning() && !m_operationHeld) {
        // The message counts actions from 0, so after 12 actions it names action 11. The same
        // holds for the modal window below.
        m_operationHeld = true;
        m_failures << QStringLiteral("a project operation still counts as running after action %1, with no dialog "
                                     "open")
                          .arg(m_driver.actionsRun() - 1);
    }
    // Nor may a modal window be left: the window system's close requests to
    // the main window would be dropped while one is.
    if (QWindow *modal = QGuiApplication::modalWindow(); modal && !m_modalLeft) {
        m_modalLeft = true;
        m_failures << QStringLiteral("a modal window is left after action %1: %2 \"%3\"%4")
                          .arg(m_driver.actionsRun() - 1)
                          .arg(QString::fromLatin1(modal->metaObject()->className()), modal->title(),
                               modal->isVisible() ? QString() : QStringLiteral(", hidden"));
    }
    return !m_window->isVisible();
}

void DriverRun::trigger(MainWindow::Action command, const QString &name)
{
    // Looked up anew on each call, because the window of an earlier session no longer exists.
    QAction *action = m_window->action(command);
    // The user reaches only what is shown and enabled.
    if (!action->isEnabled() || !action->isVisible())
        return m_driver.note(name + QStringLiteral(" is disabled"));
    action->trigger();
}

void DriverRun::pressShortcut()
{
    const QKeySequence keys(QLatin1String(shortcuts[m_driver.draw(int(std::size(shortcuts)))]));
    m_driver.note(keys.toString());
    // Keys go to the widget with the focus, so an editor may take a shortcut before the window's
    // command sees it. When the focus is elsewhere or nowhere, the main window gets them.
    QApplication::setActiveWindow(m_window.get());
    QWidget *focus = QApplication::focusWidget();
    QTest::keySequence(focus && m_window->isAncestorOf(focus) ? focus : m_window.get(), keys);
}

void DriverRun::typeIntoPage()
{
    // A page with a source editor gets the keys there; another page, such as a diagram, gets them
    // itself. Without a page both ways give null.
    auto *page = qobject_cast<MainWindowFilePage *>(m_window->currentPage());
    QWidget *editor = page && page->sourceEditor() ? static_cast<QWidget *>(page->sourceEditor())
                                                   : static_cast<QWidget *>(m_window->currentPage());
    if (!editor)
        return m_driver.note(QStringLiteral("no page"));
    editor->setFocus(Qt::OtherFocusReason);
    // Of the five equal draws, 3 is the one without a case of its own and types a text; the others
    // press a single key or key combination.
    switch (m_driver.draw(5)) {
    case 0:
        QTest::keyClick(editor, Qt::Key_Backspace);
        break;
    case 4:
        QTest::keyClick(editor, Qt::Key_Return);
        break;
    case 1:
        QTest::keyClick(editor, m_driver.chance(0.5) ? Qt::Key_Up : Qt::Key_Down);
        break;
    case 2:
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        break;
    default: {
        const QString text = QLatin1String(typedTexts[m_driver.draw(int(std::size(typedTexts)))]);
        m_driver.note(QStringLiteral("typed %1").arg(text.trimmed()));
        QTest::keyClicks(editor, text);
    }
    }
}

void DriverRun::switchPage()
{
    QTabWidget *tabs = m_window->pageTabs();
    if (tabs->count() > 0)
        tabs->setCurrentIndex(m_driver.draw(tabs->count()));
}

void DriverRun::closeSomePage()
{
    const QList<MainWindowPage *> pages = m_window->pages();
    if (pages.isEmpty())
        return;
    MainWindowPage *page = pages.at(m_driver.draw(pages.size()));
    // Noted before close(), since closing can delete a widget and the page is not touched
    // afterwards.
    m_driver.note(page->windowTitle());
    page->close();
}

QWidget *DriverRun::pageSurface(bool diagramOnly, QPoint *at)
{
    MainWindowPage *page = m_window->currentPage();
    if (!page)
        return nullptr;
    QAbstractScrollArea *view = nullptr;
    // Hidden diagrams are passed over; if several are visible, the last one found is used.
    for (auto *diagram : page->findChildren<QGraphicsView *>()) {
        if (diagram->isVisible())
            view = diagram;
    }
    if (!view && !diagramOnly)
        view = page->findChild<QAbstractScrollArea *>();
    if (!view && diagramOnly)
        return nullptr;
    // A scroll area receives the mouse on its viewport, and the drawn point is in the viewport's
    // coordinates. A page without a scroll area takes the mouse itself.
    QWidget *surface = view ? view->viewport() : static_cast<QWidget *>(page);
    // A surface without width or height offers no point to draw. The caller's point is left unset
    // then, so it must test for null first.
    if (surface->width() <= 0 || surface->height() <= 0)
        return nullptr;
    *at = QPoint(m_driver.draw(surface->width()), m_driver.draw(surface->height()));
    m_driver.note(QStringLiteral("%1 at %2,%3").arg(page->windowTitle()).arg(at->x()).arg(at->y()));
    return surface;
}

void DriverRun::clickInPage()
{
    QPoint at;
    QWidget *surface = pageSurface(false, &at);
    if (!surface)
        return m_driver.note(QStringLiteral("no page"));
    switch (m_driver.draw(3)) {
    case 0:
        QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, at);
        break;
    case 1:
        m_driver.note(QStringLiteral("double click"));
        // A user's double click reaches a widget as a click followed by the double click event, so
        // the plain click is sent first.
        QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(surface, Qt::LeftButton, Qt::NoModifier, at);
        break;
    default: {
        m_driver.note(QStringLiteral("context menu"));
        // Carries the point both in the surface and on the screen, because a menu is usually
        // placed by the second.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, surface->mapToGlobal(at));
        QCoreApplication::sendEvent(surface, &event);
    }
    }
}

void DriverRun::dragInPage()
{
    // Only over a diagram: dragging selected text starts a drag and drop that
    // only the window system's own release of the button ends.
    QPoint from;
    QWidget *surface = pageSurface(true, &from);
    if (!surface)
        return m_driver.note(QStringLiteral("no diagram"));
    const QPoint to(m_driver.draw(surface->width()), m_driver.draw(surface->height()));
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, from);
    // A move has no button of its own, so the left one is given among those held down. Without it
    // the diagram would see the mouse passing over and no drag.
    QMouseEvent move(QEvent::MouseMove, to, surface->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &move);
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, to);
}

QTreeView *DriverRun::showDock(MainWindow::Dock which)
{
    TabDockWidget *dock = m_window->dock(which);
    m_driver.note(dock->windowTitle());
    m_window->showDock(dock);
    // Until it has slid in: its rows have their places then.
    RandomActionDriver::settle(200);
    auto *tree = dock->widget()->findChild<QTreeView *>();
    // A row under a collapsed parent has no rectangle on the screen, and the context menu needs
    // one.
    if (tree)
        tree->expandAll();
    return tree;
}

QTreeView *DriverRun::showSomeDock()
{
    // The Properties dock is left out, since its rows depend on what one of these docks has
    // selected; editProperty() shows it by itself.
    const MainWindow::Dock docks[] = {MainWindow::FilesDock, MainWindow::NodesDock, MainWindow::EntitiesDock,
                                      MainWindow::BodiesDock, MainWindow::GroupsDock};
    return showDock(docks[m_driver.draw(int(std::size(docks)))]);
}

QModelIndex DriverRun::someRow(QTreeView *tree, bool topLevel)
{
    std::vector<QModelIndex> rows;
    const QAbstractItemModel *model = tree ? tree->model() : nullptr;
    std::vector<QModelIndex> parents{QModelIndex()};
    // Walks the tree with a stack of parents still to visit. For two nodes with three children
    // each it collects 8 rows, and with topLevel just the 2 nodes. A null tree or an empty model
    // gives an invalid index.
    while (model && !parents.empty()) {
        const QModelIndex parent = parents.back();
        parents.pop_back();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            rows.push_back(model->index(row, 0, parent));
            if (!topLevel)
                parents.push_back(rows.back());
        }
    }
    if (rows.empty())
        return QModelIndex();
    const QModelIndex chosen = m_driver.pick(rows);
    m_driver.note(chosen.data().toString());
    // The dock's view becomes the active view, on which the Edit commands act.
    tree->setFocus(Qt::MouseFocusReason);
    tree->setCurrentIndex(chosen);
    // Emitted by hand because no mouse event was sent; setting the current row alone does not tell
    // the dock of a click.
    emit tree->clicked(chosen);
    return chosen;
}

void DriverRun::openFromDock()
{
    QTreeView *tree = showSomeDock();
    const QModelIndex row = someRow(tree);
    // A valid row also means that the tree exists, so this one test covers a dock without a tree.
    if (row.isValid())
        emit tree->doubleClicked(row);
}

void DriverRun::contextMenuInDock()
{
    QTreeView *tree = showSomeDock();
    // The objects' menus are on the top-level rows mostly.
    const QModelIndex row = someRow(tree, m_driver.chance(0.7));
    if (!row.isValid())
        return;
    // The rectangle of a row that is scrolled out of view lies outside the viewport, so the row is
    // brought into view before its centre is taken.
    tree->scrollTo(row);
    const QPoint at = tree->visualRect(row).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree->viewport(), &event);
}

void DriverRun::editProperty()
{
    // What the Properties dock shows is what a dock selects; a folder's row selects nothing.
    auto *properties = m_window->dock(MainWindow::PropertiesDock)->widget()->findChild<QTreeView *>();
    // Selects rows in random docks until the properties have something to show, at most four
    // times. If they stay empty, no row is found below and the action ends without an edit.
    for (int tries = 0; tries < 4 && (!properties->model() || properties->model()->rowCount() == 0); ++tries)
        someRow(showSomeDock());
    QTreeView *tree = showDock(MainWindow::PropertiesDock);
    const QModelIndex row = someRow(tree);
    if (!row.isValid())
        return;
    // The second column holds the value of the property that was drawn.
    const QModelIndex value = row.sibling(row.row(), 1);
    // Making the value current opens its editor, as a click does.
    tree->setCurrentIndex(value);
    RandomActionDriver::settle();
    QWidget *editor = tree->indexWidget(value);
    if (!editor)
        return m_driver.note(QStringLiteral("no editor"));
    editor->setFocus(Qt::MouseFocusReason);
    static const char *const values[] = {"7", "name_2", "", "-1", "x y", "0x10", "Board"};
    const QString text = QLatin1String(values[m_driver.draw(int(std::size(values)))]);
    m_driver.note(QStringLiteral("%1, typed \"%2\"").arg(DialogDismisser::describe(editor), text));
    // In a line edit the typed text then replaces the old value. The empty text types nothing, so
    // the old value stays as it was, selected.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->selectAll();
    QTest::keyClicks(editor, text);
    // Return, Escape, Tab, Space and Down each end or continue the edit in their own way;
    // Key_unknown stands for no key and leaves the editor open for the next action.
    static const Qt::Key ends[] = {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Down,
                                   Qt::Key_unknown};
    const Qt::Key end = ends[m_driver.draw(int(std::size(ends)))];
    // The focus is asked for again because typing may have moved it or closed the editor.
    if (end != Qt::Key_unknown && QApplication::focusWidget())
        QTest::keyClick(QApplication::focusWidget(), end);
}

void DriverRun::reopenProject()
{
    // Since the disk actions may have renamed or changed this file meanwhile, an open that fails
    // is among the cases tried here.
    m_driver.note(m_projectFile);
    QMetaObject::invokeMethod(m_window.get(), "openProject", Q_ARG(QString, m_projectFile));
}

void DriverRun::secondStart()
{
    QProcess second;
    // Both output streams come through one channel, so the failure text below holds them together.
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(m_settings.designerProgram, {m_projectFile});
    // A program that could not be started is noted in the log and does not count as a failure.
    if (!second.waitForStarted(5000))
        return m_driver.note(QStringLiteral("did not start: %1").arg(second.errorString()));
    // Waits 100 to 799 ms and keeps this window's event loop running, so the two programs are
    // active at the same time.
    RandomActionDriver::settle(100 + m_driver.draw(secondStartMilliseconds));
    ::kill(pid_t(second.processId()), SIGTERM);
    if (!second.waitForFinished(10000)) {
        m_failures << QStringLiteral("a second start did not end on SIGTERM");
        // Ends the program by force and waits for it, so that checkLeftovers() does not report it
        // a second time.
        second.kill();
        second.waitForFinished();
    }
    // QProcess calls an end by a signal a crash. That is accepted here, as is a normal end with
    // exit code 0; another code is a failure.
    const bool endedBySignal = second.exitStatus() == QProcess::CrashExit;
    m_driver.note(endedBySignal ? QStringLiteral("ended by the signal")
                                : QStringLiteral("ended with %1").arg(second.exitCode()));
    if (!endedBySignal && second.exitCode() != 0)
        m_failures << QStringLiteral("a second start ended with %1:\n%2")
                          .arg(second.exitCode())
                          .arg(QString::fromLocal8Bit(second.readAll()));
}

void DriverRun::sendAltF4()
{
    if (m_desktop)
        return DesktopClose::pressAltF4();
    // The close event goes to the QWindow, where one from the window system arrives, and not to
    // QWidget::close(). There is no handle until the window has been created on the display.
    QWindow *window = m_window->windowHandle();
    if (!window || (QGuiApplication::modalWindow() && QGuiApplication::modalWindow() != window))
        return m_driver.note(QStringLiteral("Alt+F4 dropped: a modal window blocks the main window"));
    QCloseEvent closing;
    QCoreApplication::sendEvent(window, &closing);
}

bool DriverRun::closeThroughDesktop()
{
    if (m_driver.chance(0.5)) {
        m_driver.note(QStringLiteral("    on the main window, through the window manager"));
        DesktopClose::activate(m_window.get());
        // The window manager closes whichever window is active, so the keys wait for this one.
        // After two seconds they are pressed in any case.
        settleUntil([this] { return QApplication::activeWindow() == m_window.get(); }, 2000);
        DesktopClose::pressAltF4();
    } else {
        m_driver.note(QStringLiteral("    as the title bar's close button"));
        DesktopClose::requestClose(m_window.get());
    }
    // The questions closing asks are answered meanwhile.
    if (!settleUntil([this] { return !m_window->isVisible(); }, 5000))
        return false;
    // Counts the closes that worked, so the outcome shows whether the window manager's way was
    // really used.
    ++m_desktopCloses;
    return true;
}

bool DriverRun::altF4()
{
    // Whether the close was accepted shows in the window's visibility, not in a result of the
    // call.
    sendAltF4();
    // A close that waits for a turn of the event loop has had it.
    RandomActionDriver::settle(50);
    return !m_window->isVisible();
}

void DriverRun::closeAtEnd()
{
    // In the first attempt an answer may still cancel the closing; from the second on the answers
    // let it go on. A failure is recorded after the third and last attempt, and drive() then finds
    // the window still visible.
    for (int attempt = 1; attempt <= closeAttempts; ++attempt) {
        // The first time as the run answered all along; then so that closing goes on.
        m_answers.setClosing(attempt > 1);
        // Compared after the attempt: a longer log means that closing asked a question, which
        // tells a refused close from one that did nothing.
        const int linesBefore = m_dismisser->log().size();
        m_driver.note(QStringLiteral("closing with Alt+F4, attempt %1").arg(attempt));
        const bool closed = m_desktop ? closeThroughDesktop() : altF4();
        afterAction();
        if (closed)
            return;
        if (attempt == closeAttempts) {
            const bool asked = m_dismisser->log().size() > linesBefore;
            m_failures << QStringLiteral("the window did not close after %1 requests; the last one %2%3")
                              .arg(closeAttempts)
                              .arg(asked ? QStringLiteral("asked and was answered")
                                         : QStringLiteral("asked nothing"))
                              .arg(PXProjectOperations::isRunning()
                                       ? QStringLiteral(", and a project operation still counts as running")
                                       : QString());
        }
    }
}

void DriverRun::checkLeftovers()
{
    // A held window already has its own failure, and the program could not have ended with it
    // open.
    if (!m_windowHeld && !m_lastWindowClosed)
        m_failures << QStringLiteral("closing the window did not end the program");
    const QStringList shown = Leftovers::visibleWindows({m_window.get()});
    if (!shown.isEmpty())
        m_failures << QStringLiteral("windows still shown: %1").arg(shown.join(QStringLiteral(", ")));
    QList<qint64> children = Leftovers::childProcesses();
    // Children that are just ending get up to 100 waits of 20 ms, about two seconds, before they
    // count as left.
    for (int wait = 0; wait < 100 && !children.isEmpty(); ++wait) {
        QThread::msleep(20);
        children = Leftovers::childProcesses();
    }
    if (!children.isEmpty()) {
        QStringList ids;
        for (qint64 child : children)
            ids << QString::number(child);
        m_failures << QStringLiteral("child processes still running: %1").arg(ids.join(QStringLiteral(", ")));
    }
    // Searches the whole scratch folder, so copies made by saving under another name are covered
    // too.
    const QStringList temporaries = temporaryFilesUnder(m_scratch.path());
    if (!temporaries.isEmpty())
        m_failures << QStringLiteral("temporary files left: %1").arg(temporaries.join(QStringLiteral(", ")));
}

} // namespace

MainWindowDriver::Outcome MainWindowDriver::run(const Settings &settings)
{
    // Local to this call, so the replacements are taken out and the scratch folder is removed
    // before the caller gets the outcome.
    DriverRun run(settings);
    return run.run();
}

#include "MainWindowDriver.moc"
