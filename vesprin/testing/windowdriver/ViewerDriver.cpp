/*
 * Drives the trace viewer through a seeded series of random user actions and collects what goes
 * wrong. run() sets up a folder, an environment and trace files of its own, registers the weighted
 * actions and starts a viewer; the action driver then picks actions until the steps are used up.
 * Actions reach the viewer through its window, and those that open files first queue the names the
 * prompt will answer with. Each close of the viewer is followed by a search for windows, child
 * processes and files left behind. The viewer can be absent between actions, so the actions that
 * need its window look for it each time they run.
 */
#include "windowdriver/ViewerDriver.h"

#include "model/TracerItem.h"
#include "tracegen/SyntheticTrace.h"
#include "widgets/ItemTree.h"
#include "widgets/NodeViewWindow.h"
#include "widgets/SettingsWindow.h"
#include "widgets/TraceFileReceiver.h"
#include "widgets/TraceLoad.h"
#include "widgets/TracerWindow.h"
#include "widgets/Viewer.h"
#include "widgets/chart/EventChart.h"
#include "widgets/chart/EventChartCanvas.h"
#include "windowdriver/DesktopClose.h"
#include "windowdriver/DialogDismisser.h"
#include "windowdriver/Leftovers.h"
#include "windowdriver/RandomActionDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWheelEvent>

namespace {

// How long a second start or a load may take before the run counts it as hung; the
// sanitizer build runs several times slower than the plain one.
constexpr int secondStartLimitMs = 60000;

void setEnvironment(const char* name, const QByteArray& value)
{
    // The change holds for the whole process and is inherited by the programs it starts, so the
    // destructor has to put the old values back.
    qputenv(name, value);
}

// Runs the event loop until `done` or the limit; false at the limit.
bool settleUntil(const std::function<bool()>& done, int limitMs)
{
    // A condition that already holds returns true without running any events. The limit is looked
    // at only between turns of the event loop, so one long handler can overrun it.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        RandomActionDriver::settle(5);
    }
    return true;
}

} // namespace

QStringList DriverPrompt::openFileNames(QWidget* parent, const QString& caption, const QString& startPath,
                                        const QString& filter)
{
    // An empty queue means that no answer was prepared, so an action that queues an empty list
    // gets the base class's behaviour too.
    if (nextFiles.isEmpty())
        return MessageBoxPrompt::openFileNames(parent, caption, startPath, filter);
    const QStringList chosen = nextFiles;
    // One queued answer serves one prompt. Until a prompt takes it or another action replaces it,
    // it stays queued.
    nextFiles.clear();
    return chosen;
}

// The random choices of the methods below come from this one driver, so adding, dropping or
// reordering a draw changes everything after it in a seed's run.
ViewerDriver::ViewerDriver(const Options& options)
    : options(options)
    , driver(new RandomActionDriver(options.seed))
{
}

ViewerDriver::~ViewerDriver()
{
    // The viewer goes first, while the dismisser still exists and the environment still points
    // into the run's folder.
    viewer.reset();
    dismisser.reset();
    // Still null when prepareFiles() has not run, for instance because the folder was not valid;
    // the environment was then never changed.
    if (!savedPath.isNull()) {
        setEnvironment("PATH", savedPath);
        setEnvironment("TMPDIR", savedTemp);
        setEnvironment("XDG_RUNTIME_DIR", savedRuntime);
    }
}

// Lines are kept for the outcome and also handed to onLog at once, so a listener has them even if
// the run never reaches its end.
void ViewerDriver::log(const QString& line)
{
    lines << line;
    if (options.onLog)
        options.onLog(line);
}

// A failure is recorded and the run goes on, so one run can report several. The copy in the log
// shows which action it followed.
void ViewerDriver::fail(const QString& failure)
{
    failures << failure;
    log("FAILED: " + failure);
}

// The run's own folder holds the trace files it opens and changes, the runtime folder
// of the receiver's socket, the temporary folder the program sees, and an empty folder
// as the whole search path: help finds no help viewer there, and no program is started.
void ViewerDriver::prepareFiles()
{
    const QDir root(folder.path());
    for (const char* sub : {"traces", "runtime", "tmp", "bin"})
        root.mkpath(sub);
    runtimeFolder = root.filePath("runtime");
    // The XDG rules want the runtime folder to be accessible to its owner alone.
    QFile::setPermissions(runtimeFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    tempFolder = root.filePath("tmp");
    traces = QDir(root.filePath("traces"));
    QDirIterator fixtures(options.fixturesDir + "/traces", {"*.trace"}, QDir::Files, QDirIterator::Subdirectories);
    while (fixtures.hasNext()) {
        const QString source = fixtures.next();
        const QString relative = QDir(options.fixturesDir + "/traces").relativeFilePath(source);
        // QFile::copy does not create folders, so the subfolder has to exist before the copy.
        traces.mkpath(QFileInfo(relative).path());
        QFile::copy(source, traces.filePath(relative));
        // A copy takes over the permissions of its source. Read-only fixtures would otherwise give
        // files that changeFileOnDisk() could not write.
        QFile::setPermissions(traces.filePath(relative), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        traceFiles << traces.filePath(relative);
    }
    traces.mkpath("generated");
    // The first draw this class makes in a run: a number from 400 to 1999.
    traceFiles << SyntheticTrace::writeProject(traces.filePath("generated"), 3, 400 + driver->draw(1600),
                                               quint32(options.seed));
    traces.mkpath("broken");
    // Opening for writing creates the file, and the temporary object closes it again at once,
    // which leaves it with no bytes.
    QFile(traces.filePath("broken/empty.trace")).open(QIODevice::WriteOnly);
    QFile notXml(traces.filePath("broken/text.trace"));
    if (notXml.open(QIODevice::WriteOnly))
        notXml.write("These are notes, not a trace.\n");
    // Closed here so that the buffered text is on disk before the loop below reads it back.
    notXml.close();
    // absent.trace is only named, not created, so that opening a file that does not exist is tried
    // too. It gets no entry in originals.
    traceFiles << traces.filePath("broken/empty.trace") << traces.filePath("broken/text.trace")
               << traces.filePath("broken/absent.trace");
    // Read before any action runs, since these bytes are what changeFileOnDisk() later puts back.
    for (const QString& file : traceFiles) {
        QFile original(file);
        if (original.open(QIODevice::ReadOnly))
            originals.insert(file, original.readAll());
    }

    // Read before the lines below overwrite them; the destructor restores from these copies.
    savedPath = qgetenv("PATH");
    savedTemp = qgetenv("TMPDIR");
    savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    setEnvironment("PATH", QFile::encodeName(root.filePath("bin")));
    setEnvironment("TMPDIR", QFile::encodeName(tempFolder));
    setEnvironment("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder));
    // Listed before the first viewer starts, so whatever a viewer creates here counts as new and
    // has to be gone after its close.
    runtimeBefore = Leftovers::entriesUnder(runtimeFolder);
}

ViewerDriver::Outcome ViewerDriver::run()
{
    Outcome outcome;
    // Returns before the settings, the hash seed or the environment are touched.
    if (!folder.isValid()) {
        outcome.failures << "no folder for the run";
        return outcome;
    }
    // The order of every hash made from here on follows the seed too, so that a run is
    // replayed by its seed (but for the timing of the loads on their threads).
    qSetGlobalQHashSeed(int(options.seed % 0x7fffffff));
    // Emptied before the viewer is made, so that settings stored by an earlier run do not steer
    // this one.
    QSettings("Morvane", "Vesprin").clear();
    prepareFiles();
    // In place before the viewer starts, so that it is there for the dialogs of the first load
    // too.
    dismisser.reset(new DialogDismisser(options.seed));
    addActions();
    desktop = DesktopClose::available();
    log(QString("seed %1%2").arg(options.seed).arg(desktop ? ", closed through the window manager" : ""));
    // The times in the log count from here. The actions are registered earlier but read the clock
    // only when they run.
    clock.start();
    startViewer(driver->chance(0.5) ? someTraceFiles() : QStringList());
    driver->run(options.steps);
    log("close");
    closeViewer();
    // Asked after the close, so that dialogs which came up during it are included.
    for (const QString& dialog : dismisser->stubborn())
        fail("a dialog would not close: " + dialog);
    // -1 makes Qt choose a random hash seed again, so code that runs later in this process is not
    // tied to this run's seed.
    qSetGlobalQHashSeed(-1);
    // Copied last, because the final close and the dialog check above can still add failures.
    outcome.failures = failures;
    outcome.log = lines.join('\n');
    outcome.actions = step;
    outcome.desktopCloses = desktopCloses;
    return outcome;
}

void ViewerDriver::startViewer(const QStringList& files)
{
    log("    start with " + QString::number(files.size()) + " files");
    // The new viewer is constructed before reset() drops an old one, so a running viewer has to go
    // through closeViewer() first, or two would exist for a moment.
    viewer.reset(new Viewer(prompt, TraceFileReceiver::defaultSocketPath()));
    // The first entry stands for the program name, as in argv; the files follow it.
    if (!viewer->init(QStringList{"Vesprin"} + files)) {
        fail("the viewer did not start");
        // With no viewer, window() gives null and the actions that need it do nothing until the
        // restart action makes another.
        viewer.reset();
        return;
    }
    QApplication::setActiveWindow(viewer->window());
}

void ViewerDriver::closeViewer()
{
    // There is no viewer after a failed start, and then nothing to check either.
    if (!viewer)
        return;
    // The held button belonged to a chart of this viewer. Kept, it would make the next viewer's
    // first mouse move look like a drag.
    mouseHeld = false;
    TracerWindow* main = viewer->window();
    // A main window that is already hidden gets no close request, but the checks below still apply
    // to it.
    if (main->isVisible()) {
        if (desktop && !closeThroughDesktop(main))
            fail("the main window did not close when the window manager asked it to");
        else if (!desktop && !main->close())
            fail("the main window refused to close");
    }
    RandomActionDriver::settle();
    // The program ends with its last window that is not some other window's dialog.
    for (QWidget* shown : QApplication::topLevelWidgets()) {
        // Looked for while the viewer still exists, since destroying it could take along the very
        // window that would have kept the program running. Menus and tool tips are not counted.
        if (shown->isVisible() && !shown->parentWidget() && shown->testAttribute(Qt::WA_QuitOnClose)
            && !(shown->windowType() == Qt::Popup || shown->windowType() == Qt::ToolTip))
            fail("the program would not end: " + DialogDismisser::describe(shown) + " is still shown");
    }
    // Destroyed before the remaining checks, so that what they find has outlived the viewer.
    viewer.reset();
    RandomActionDriver::settle();
    const QStringList shown = Leftovers::visibleWindows();
    if (!shown.isEmpty())
        fail("windows left shown: " + shown.join(", "));
    // Child processes may need a moment to end, so they get up to five seconds before it counts as
    // a failure.
    if (!settleUntil([] { return Leftovers::childProcesses().isEmpty(); }, 5000))
        fail("child processes left running");
    const QStringList runtimeLeft = Leftovers::newEntries(runtimeFolder, runtimeBefore);
    if (!runtimeLeft.isEmpty())
        fail("files left in the runtime folder: " + runtimeLeft.join(", "));
    // Compared with an empty list, unlike the runtime folder: the temporary folder has to be
    // completely empty.
    const QStringList tempLeft = Leftovers::newEntries(tempFolder, {});
    if (!tempLeft.isEmpty())
        fail("temporary files left: " + tempLeft.join(", "));
}

// Returns whether the main window went away. Six attempts, each waiting at most about 2 + 3
// seconds, bound the whole at roughly 30 seconds.
bool ViewerDriver::closeThroughDesktop(TracerWindow* main)
{
    const auto closed = [main] { return !main->isVisible(); };
    for (int attempt = 0; attempt < 6 && !closed(); ++attempt) {
        const int dismissedBefore = dismisser->dismissed();
        if (driver->chance(0.5)) {
            // In the other three cases of ten the keys go to whichever window is active. That may
            // be another one, so an attempt can pass without touching the main window.
            const bool activated = driver->chance(0.7);
            log(activated ? "    Alt+F4 on the main window" : "    Alt+F4 on the active window");
            if (activated) {
                DesktopClose::activate(main);
                // The result is not looked at: if activation takes longer than two seconds, the
                // keys are sent all the same.
                settleUntil([main] { return QApplication::activeWindow() == main; }, 2000);
            }
            DesktopClose::pressAltF4();
        } else {
            log("    the main window's close button");
            DesktopClose::requestClose(main);
        }
        settleUntil(closed, 3000);
        // A box that came meanwhile (the alignment of a file handed over, say) holds the
        // main window: the window manager's request is lost, as the user's click would be.
        if (!closed())
            log(QString("    still shown; boxes dismissed meanwhile: %1").arg(dismisser->dismissed() - dismissedBefore));
    }
    if (!closed())
        return false;
    // Counts only closes that were seen to happen, not the requests.
    ++desktopCloses;
    return true;
}

TracerWindow* ViewerDriver::window() const
{
    return viewer ? viewer->window() : nullptr;
}

QList<NodeViewWindow*> ViewerDriver::views() const
{
    return window() ? window()->nodeViews() : QList<NodeViewWindow*>();
}

// Null when no view is open. The empty list is ruled out before the draw, because the number drawn
// is used as an index.
NodeViewWindow* ViewerDriver::anyView()
{
    const QList<NodeViewWindow*> shown = views();
    return shown.isEmpty() ? nullptr : shown.at(driver->draw(shown.size()));
}

EventChart* ViewerDriver::anyChart()
{
    NodeViewWindow* view = anyView();
    return view ? view->chart() : nullptr;
}

// Needs prepareFiles() to have run. From then on the list holds at least the three entries of the
// broken folder, so there is something to draw.
QString ViewerDriver::anyTraceFile()
{
    return traceFiles.at(driver->draw(traceFiles.size()));
}

// One to three files, each drawn from the whole list, so the same file can come twice in one
// opening.
QStringList ViewerDriver::someTraceFiles()
{
    QStringList chosen;
    const int count = 1 + driver->draw(3);
    for (int i = 0; i < count; ++i)
        chosen << anyTraceFile();
    return chosen;
}

void ViewerDriver::addActions()
{
    // Wraps an action so that its number, name and time are logged before it runs; after a hang or
    // crash the last line names the action. Numbers start at 0, so step ends as the count of
    // actions.
    const auto add = [this](const QString& name, int weight, std::function<void()> action) {
        driver->addAction(name, weight, [this, name, action] {
            log(QString("%1: %2 (at %3 ms)").arg(step++).arg(name).arg(clock.elapsed()));
            action();
        });
    };
    // Looks for the window when the action runs, not when it is registered, because the restart
    // action replaces the viewer. An action skipped this way still has its log line and its
    // number.
    const auto withWindow = [this](std::function<void()> action) {
        return [this, action] {
            if (window())
                action();
        };
    };
    add("open trace files", 8, withWindow([this] { openThroughDialog(someTraceFiles()); }));
    add("open the sample project", 4, withWindow([this] {
        // Each sample file is left out one time in five, so the project can also be opened
        // incomplete.
        QStringList sample;
        for (const QString& file : traceFiles)
            if (file.contains("/sample/") && driver->chance(0.8))
                sample << file;
        openThroughDialog(sample);
    }));
    add("open a recent file", 3, withWindow([this] { openRecent(false); }));
    add("open in a recent project", 2, withWindow([this] { openRecent(true); }));
    add("choose a tree item", 8, withWindow([this] { chooseTreeItem(false); }));
    add("close a node or project by its keys", 4, withWindow([this] { closeByKeys(); }));
    add("click a tree item", 4, withWindow([this] { chooseTreeItem(true); }));
    add("press a key in the tree", 6, withWindow([this] { pressTreeKey(); }));
    add("double-click a tree item", 3, withWindow([this] { doubleClickTreeItem(); }));
    add("context menu on the tree", 3, withWindow([this] { contextMenuOnTree(); }));
    add("choose from a pop-up menu", 3, [this] { pickFromPopUp(); });
    add("trigger a command", 10, withWindow([this] { triggerCommand(); }));
    add("press a shortcut", 8, withWindow([this] { pressShortcut(); }));
    add("select in an event list", 5, withWindow([this] { selectInEventList(); }));
    add("pick a node in a view", 3, withWindow([this] { pickNodeInView(); }));
    add("close a node in a view", 2, withWindow([this] { closeNodeInView(); }));
    add("scroll an event list", 3, withWindow([this] { scrollEventList(); }));
    add("activate, resize or close a view", 3, withWindow([this] { activateView(); }));
    add("mouse on a chart", 12, withWindow([this] { mouseOnChart(); }));
    add("use a settings dialog", 4, withWindow([this] { useSettingsDialog(); }));
    add("change a trace file on disk", 4, [this] { changeFileOnDisk(); });
    add("a second start hands over a file", 3, [this] { forwardFromSecondStart(); });
    // Registered only when a program is given. This changes the set the driver picks from, so
    // replaying a seed needs this option set the same way.
    if (!options.vesprinProgram.isEmpty())
        add("a second instance of the program", 1, [this] { startSecondInstance(); });
    add("cancel the loading", 1, withWindow([this] { window()->traceLoad().cancel(); }));
    add("wait", 3, [this] { RandomActionDriver::settle(10 + driver->draw(90)); });
    // Not wrapped in withWindow: after a failed start, this action is the way back to a running
    // viewer.
    add("close the program and start it again", 1, [this] {
        closeViewer();
        startViewer(driver->chance(0.6) ? someTraceFiles() : QStringList());
    });
}

void ViewerDriver::openThroughDialog(const QStringList& files)
{
    // replaceInStrings changes the list it is called on, so a copy is shortened for the log while
    // the prompt gets the full paths.
    log("    " + QStringList(files).replaceInStrings(traces.path() + "/", "").join(" "));
    // Queued before the trigger; a prompt that finds nothing queued would turn to the base class.
    prompt.nextFiles = files;
    window()->action(TracerWindow::OpenNode)->trigger();
}

void ViewerDriver::openRecent(bool project)
{
    QMenu* menu = window()->action(project ? TracerWindow::RecentProjects : TracerWindow::RecentNodes)->menu();
    const QList<QAction*> entries = menu->actions();
    if (entries.isEmpty())
        return;
    QAction* entry = entries.at(driver->draw(entries.size()));
    log("    " + entry->text());
    if (project) {
        // The text of a recent project is compared as a folder path, and about six in ten of the
        // files lying directly in that folder are queued.
        QStringList inFolder;
        for (const QString& file : traceFiles)
            if (QFileInfo(file).absolutePath() == entry->text() && driver->chance(0.6))
                inFolder << file;
        prompt.nextFiles = inFolder;
    }
    entry->trigger();
}

void ViewerDriver::chooseTreeItem(bool byMouse)
{
    QTreeWidget* tree = window()->itemTree();
    QList<QTreeWidgetItem*> items;
    // The iterator also visits the children of collapsed rows, so an item can be chosen that is
    // not on view.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        items << *it;
    if (items.isEmpty())
        return;
    QTreeWidgetItem* item = items.at(driver->draw(items.size()));
    log("    " + item->text(0));
    if (driver->chance(0.3))
        item->setExpanded(!item->isExpanded());
    if (!byMouse) {
        // Makes the item current without any mouse event; the other path goes through a real
        // click.
        tree->setCurrentItem(item);
        return;
    }
    // Scrolled to first, since the click needs a point inside the viewport.
    tree->scrollToItem(item);
    const QRect place = tree->visualItemRect(item);
    // A row that has no place in the view gives an invalid rectangle, and there is nothing to
    // click.
    if (place.isValid())
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
}

// A node or project row chosen in the tree, then viewed apart now and then, and closed
// by its shortcut: what closes most often while views, panes and drags hold it.
void ViewerDriver::closeByKeys()
{
    QTreeWidget* tree = window()->itemTree();
    QList<QTreeWidgetItem*> rows;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const int category = (*it)->data(0, TracerItem::categoryRole).toInt();
        if (category == TracerItem::PROJECT || category == TracerItem::NODE)
            rows << *it;
    }
    if (rows.isEmpty())
        return;
    QTreeWidgetItem* row = rows.at(driver->draw(rows.size()));
    log("    " + row->text(0));
    tree->setCurrentItem(row);
    tree->setFocus();
    if (driver->chance(0.4))
        QTest::keyClick(tree, Qt::Key_Return, Qt::ControlModifier);
    // A project row always gets Shift+F4. A node row gets it three times in ten and Ctrl+F4
    // otherwise.
    const bool project = row->data(0, TracerItem::categoryRole).toInt() == TracerItem::PROJECT || driver->chance(0.3);
    // Ctrl+Return above may have left another window active, and a window's shortcuts answer only
    // while it is the active one.
    QApplication::setActiveWindow(window());
    QTest::keyClick(tree, Qt::Key_F4, project ? Qt::ShiftModifier : Qt::ControlModifier);
}

void ViewerDriver::pressTreeKey()
{
    static const std::vector<std::pair<int, Qt::KeyboardModifiers>> keys = {
        {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::NoModifier}, {Qt::Key_Return, Qt::ControlModifier},
        {Qt::Key_Up, Qt::NoModifier},     {Qt::Key_Down, Qt::NoModifier},  {Qt::Key_Left, Qt::NoModifier},
        {Qt::Key_Right, Qt::NoModifier},  {Qt::Key_Home, Qt::NoModifier},  {Qt::Key_End, Qt::NoModifier}};
    const auto& key = driver->pick(keys);
    // Key and modifiers are joined only to get a readable name such as Ctrl+Return for the log.
    log("    " + QKeySequence(key.first | int(key.second)).toString());
    QWidget* tree = window()->itemTree();
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key(key.first), key.second);
}

void ViewerDriver::doubleClickTreeItem()
{
    auto* tree = window()->itemTree();
    // No row is drawn here: the click goes to whichever one earlier actions left current.
    QTreeWidgetItem* item = tree->currentItem();
    if (!item)
        return;
    const QRect place = tree->visualItemRect(item);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, driver->chance(0.5) ? Qt::ControlModifier : Qt::NoModifier,
                       place.center());
}

void ViewerDriver::contextMenuOnTree()
{
    auto* tree = window()->itemTree();
    // Any point of the viewport will do, including the empty space below the last row.
    const QPoint at(driver->draw(tree->viewport()->width()), driver->draw(tree->viewport()->height()));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    // Sent to the viewport, not the tree, because the position is in the viewport's coordinates.
    QApplication::sendEvent(tree->viewport(), &event);
}

void ViewerDriver::pickFromPopUp()
{
    // The active popup can be something other than a menu, such as the list of a combo box; the
    // cast then gives null.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return;
    QList<QAction*> enabled;
    for (QAction* action : menu->actions())
        if (action->isEnabled() && !action->isSeparator())
            enabled << action;
    // Closed even when nothing can be chosen, because an open popup would keep taking the mouse
    // and keys of later actions.
    menu->close();
    if (enabled.isEmpty())
        return;
    QAction* chosen = enabled.at(driver->draw(enabled.size()));
    log("    " + chosen->text());
    // An entry that opens a submenu asks for no files itself; for the others an answer is queued
    // in case they do.
    if (chosen->text().startsWith("Open Node") || chosen->menu() == nullptr)
        prompt.nextFiles = driver->chance(0.7) ? someTraceFiles() : QStringList();
    chosen->trigger();
}

void ViewerDriver::triggerCommand()
{
    // Gives 1 to CommandCount. Each value in that range needs an action, since the result is used
    // without a null check.
    const int command = 1 + driver->draw(TracerWindow::CommandCount);
    QAction* action = window()->action(TracerWindow::Command(command));
    log("    " + action->text());
    if (command == TracerWindow::OpenNode)
        prompt.nextFiles = driver->chance(0.7) ? someTraceFiles() : QStringList();
    // toggle() changes the checked state and emits toggled but not triggered, while trigger()
    // emits both, so the two reach different handlers.
    if (action->isCheckable() && driver->chance(0.5))
        action->toggle();
    else
        action->trigger();
}

void ViewerDriver::pressShortcut()
{
    static const std::vector<QKeySequence> shortcuts = {
        QKeySequence("F5"),     QKeySequence("F6"),       QKeySequence("F7"),      QKeySequence("F8"),
        QKeySequence("F9"),     QKeySequence("F10"),      QKeySequence("F1"),      QKeySequence("Ctrl+N"),
        QKeySequence("Ctrl+L"), QKeySequence("Ctrl+F4"),  QKeySequence("Shift+F4"), QKeySequence(Qt::Key_Plus),
        QKeySequence(Qt::Key_Minus)};
    const QKeySequence& shortcut = driver->pick(shortcuts);
    log("    " + shortcut.toString());
    if (shortcut == QKeySequence("Ctrl+N"))
        prompt.nextFiles = driver->chance(0.7) ? someTraceFiles() : QStringList();
    QApplication::setActiveWindow(window());
    // The focus may be in another window, such as a settings dialog. The key then goes to the main
    // window itself, so that the shortcut is tried there.
    QWidget* target = QApplication::focusWidget() && QApplication::focusWidget()->window() == window()
        ? QApplication::focusWidget()
        : window();
    // A key sequence holds key and modifiers in one number, which the masks take apart: Ctrl+F4 is
    // 0x05000033, giving the key 0x01000033 and the modifier 0x04000000.
    const int combined = shortcut[0];
    QTest::keyClick(target, Qt::Key(combined & ~Qt::KeyboardModifierMask),
                    Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
}

void ViewerDriver::selectInEventList()
{
    NodeViewWindow* view = anyView();
    // A view can be open while its list has no model yet, and then there is nothing to select.
    if (!view || !view->eventList()->model() || !view->eventList()->selectionModel())
        return;
    QAbstractItemModel* model = view->eventList()->model();
    const int rows = model->rowCount();
    if (rows == 0 || driver->chance(0.15)) {
        view->eventList()->clearSelection();
        return;
    }
    const int first = driver->draw(rows);
    // Half the time a single row, otherwise up to 20 rows, cut off at the end: with 100 rows,
    // first 95 and a draw of 12, last is 99 and not 107.
    const int last = driver->chance(0.5) ? first : std::min(rows - 1, first + driver->draw(20));
    log(QString("    rows %1 to %2").arg(first).arg(last));
    // Spans the first to the last column, so whole rows are selected, and replaces the selection
    // there was.
    view->eventList()->selectionModel()->select(
        QItemSelection(model->index(first, 0), model->index(last, model->columnCount() - 1)),
        QItemSelectionModel::ClearAndSelect);
}

void ViewerDriver::pickNodeInView()
{
    NodeViewWindow* view = anyView();
    // The entry drawn can be the current one, in which case the selector does not change.
    if (view && view->nodeSelector()->count() > 0)
        view->nodeSelector()->setCurrentIndex(driver->draw(view->nodeSelector()->count()));
}

void ViewerDriver::closeNodeInView()
{
    // click() does nothing on a disabled button, so no check is needed here.
    if (NodeViewWindow* view = anyView())
        view->closeNodeButton()->click();
}

void ViewerDriver::scrollEventList()
{
    NodeViewWindow* view = anyView();
    if (!view)
        return;
    QScrollBar* bar = view->eventList()->verticalScrollBar();
    // The 1 added makes both ends reachable: a range of 0 to 40 draws from 41 values, and a bar
    // that cannot scroll draws from one.
    bar->setValue(bar->minimum() + driver->draw(bar->maximum() - bar->minimum() + 1));
}

void ViewerDriver::activateView()
{
    NodeViewWindow* view = anyView();
    if (!view)
        return;
    // Half of the draws activate the view, a quarter resize it to 200 to 1099 by 150 to 749, and a
    // quarter close it.
    switch (driver->draw(4)) {
    case 0:
    case 1: window()->viewArea()->setActiveSubWindow(view); break;
    case 2: view->resize(200 + driver->draw(900), 150 + driver->draw(600)); break;
    default: log("    closed"); view->close(); break;
    }
}

// Mouse events as the platform delivers them to the chart's surface: a press may stay
// held over further actions, so that a drag outlives what happens meanwhile.
void ViewerDriver::mouseOnChart()
{
    EventChart* chart = anyChart();
    if (!chart)
        return;
    QWidget* canvas = chart->canvas();
    const int rowHeight = 18;
    // Aims at the middle of a row: a canvas 100 high has 5 rows, so y is 9, 27, 45, 63 or 81. At
    // least one row is assumed, so that a canvas without height still leaves something to draw
    // from.
    const int rows = std::max(1, canvas->height() / rowHeight);
    const QPoint at(driver->draw(std::max(1, canvas->width())), driver->draw(rows) * rowHeight + rowHeight / 2);
    const Qt::KeyboardModifiers modifiers = driver->chance(0.2) ? Qt::ShiftModifier : Qt::NoModifier;
    const Qt::MouseButtons held = mouseHeld ? Qt::LeftButton : Qt::NoButton;
    const QPoint global = canvas->mapToGlobal(at);
    // Qt tells the button that caused an event from the buttons down after it: a press lists its
    // own button among them, a release no longer does, and a move has no causing button.
    auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, at, global, button, buttons, modifiers);
        QApplication::sendEvent(canvas, &event);
    };
    switch (driver->draw(6)) {
    case 0:
        log(QString("    press at %1,%2").arg(at.x()).arg(at.y()));
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        // Stays set until a release, a double click or the close of the viewer. The next event can
        // go to another chart, as each call picks one anew.
        mouseHeld = true;
        break;
    case 1:
    case 2:
        log(QString("    move to %1,%2").arg(at.x()).arg(at.y()));
        send(QEvent::MouseMove, Qt::NoButton, held);
        break;
    case 3:
        log(QString("    release at %1,%2").arg(at.x()).arg(at.y()));
        // Sent whether or not a press came before, so a chart also sees releases that end no drag.
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        mouseHeld = false;
        break;
    case 4: {
        log(QString("    double click at %1,%2").arg(at.x()).arg(at.y()));
        // Qt delivers a double click as press, release, double click and release, so handlers of
        // single presses see it too.
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        mouseHeld = false;
        break;
    }
    default: {
        // 120 is one notch of an ordinary wheel in Qt, which counts in eighths of a degree.
        const int delta = driver->chance(0.5) ? 120 : -120;
        const bool sideways = driver->chance(0.3);
        log(QString("    wheel %1%2").arg(delta).arg(sideways ? " sideways" : ""));
        // The pixel distance is left empty, as with an ordinary mouse, so only the angle tells how
        // far to scroll. It goes into x for a sideways turn and into y otherwise.
        QWheelEvent wheel(at, global, QPoint(), sideways ? QPoint(delta, 0) : QPoint(0, delta), held, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &wheel);
        break;
    }
    }
}

void ViewerDriver::useSettingsDialog()
{
    QList<SettingsWindow*> dialogs;
    for (QWidget* shown : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<SettingsWindow*>(shown))
            if (dialog->isVisible())
                dialogs << dialog;
    // The command is also triggered one time in five while a dialog is already shown, to see how
    // the program takes the second request.
    if (dialogs.isEmpty() || driver->chance(0.2)) {
        window()->action(TracerWindow::Settings)->trigger();
        return;
    }
    SettingsWindow* dialog = dialogs.at(driver->draw(dialogs.size()));
    const QList<QSpinBox*> spinBoxes = dialog->findChildren<QSpinBox*>();
    QList<QAbstractButton*> buttons;
    // Only buttons that a user could click now; those on hidden pages are left out.
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->isEnabled())
            buttons << button;
    // With spin boxes and buttons both present, the shares are 0.4 for a spin box, 0.6 x 0.8 =
    // 0.48 for a button and 0.12 for closing the dialog.
    if (!spinBoxes.isEmpty() && driver->chance(0.4)) {
        QSpinBox* box = spinBoxes.at(driver->draw(spinBoxes.size()));
        box->setValue(box->minimum() + driver->draw(box->maximum() - box->minimum() + 1));
        // Logs the value read back from the box, so the log shows what it really holds.
        log(QString("    %1 set to %2").arg(box->objectName()).arg(box->value()));
    } else if (!buttons.isEmpty() && driver->chance(0.8)) {
        QAbstractButton* button = buttons.at(driver->draw(buttons.size()));
        // Logged before the click, which may close the dialog and the button with it. A button
        // without a caption is named by its class.
        log("    " + (button->text().isEmpty() ? QString(button->metaObject()->className()) : button->text()));
        button->click();
    } else {
        log("    closed");
        dialog->close();
    }
}

// A trace file changed as a running trace writer or the user would: appended to, cut
// short, deleted, or put back as it was.
void ViewerDriver::changeFileOnDisk()
{
    const QString file = anyTraceFile();
    // Null for a file that could not be read at the start, such as absent.trace.
    const QByteArray original = originals.value(file);
    QFile target(file);
    switch (driver->draw(5)) {
    case 0:
        log("    appended to " + QFileInfo(file).fileName());
        // The text stops in the middle of an element, as when a writer is caught halfway. Append
        // also creates the file if it is not there.
        if (target.open(QIODevice::Append))
            target.write("<event type=\"0\" lowCounter=\"1\"");
        break;
    case 1: {
        const qint64 size = QFileInfo(file).size();
        // Always shorter than the file: 5000 bytes are cut to between 0 and 4999. The size is
        // capped before the cast so that it fits an int, and an empty file skips the draw.
        const qint64 cut = size > 0 ? driver->draw(int(std::min<qint64>(size, 1 << 30))) : 0;
        log(QString("    %1 cut to %2 bytes").arg(QFileInfo(file).fileName()).arg(cut));
        target.resize(cut);
        break;
    }
    case 2:
        log("    deleted " + QFileInfo(file).fileName());
        // Later actions can still choose this path and so open a file that is gone, until one of
        // them writes it again.
        target.remove();
        break;
    case 3:
        log("    replaced " + QFileInfo(file).fileName() + " by another trace");
        // Takes the bytes recorded at the start, not what the other file holds now. For a file
        // with no recorded bytes, this one ends up empty.
        if (target.open(QIODevice::WriteOnly | QIODevice::Truncate))
            target.write(originals.value(anyTraceFile()));
        break;
    default:
        log("    restored " + QFileInfo(file).fileName());
        // A file that had no content recorded is left as it is.
        if (!original.isNull() && target.open(QIODevice::WriteOnly | QIODevice::Truncate))
            target.write(original);
        break;
    }
}

// A later start hands its file over from another thread, as another process would; the
// window goes on meanwhile.
void ViewerDriver::forwardFromSecondStart()
{
    const QString file = anyTraceFile();
    log("    " + QFileInfo(file).fileName());
    // Path and file are captured by value, so the thread shares no data with this function.
    const QString socket = TraceFileReceiver::defaultSocketPath();
    QThread* start = QThread::create([file, socket] { forwardToRunningInstance({"Vesprin", file}, socket); });
    start->start();
    // Waits by running the event loop, because the viewer that is to take the file lives on this
    // very thread.
    if (!settleUntil([start] { return start->isFinished(); }, secondStartLimitMs))
        fail("a second start did not end");
    // A QThread must not be deleted while it runs, so it is joined first, even when the limit has
    // passed.
    start->wait();
    delete start;
}

void ViewerDriver::startSecondInstance()
{
    // Without a receiver nobody would take the file, and the program started here would have no
    // reason to end by itself.
    if (!viewer || !viewer->receiver())
        return;
    const QString file = anyTraceFile();
    log("    " + QFileInfo(file).fileName());
    QProcess second;
    // PATH leads to an empty folder during the run, so the program has to be given by its path. It
    // inherits the runtime folder and so looks for the socket in the same place.
    second.setProgram(options.vesprinProgram);
    second.setArguments({file});
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start();
    if (!settleUntil([&second] { return second.state() == QProcess::NotRunning; }, secondStartLimitMs)) {
        fail("a second instance did not end");
        // Killed and waited for, so that the QProcess is not destroyed while its program still
        // runs.
        second.kill();
        second.waitForFinished();
        return;
    }
    // Handing the file over should end the second instance normally with code 0; a crash or any
    // other code is a failure.
    if (second.exitStatus() != QProcess::NormalExit || second.exitCode() != 0)
        fail(QString("a second instance ended with %1").arg(second.exitCode()));
}
