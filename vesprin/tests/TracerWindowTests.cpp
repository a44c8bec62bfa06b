// The main window: its first start and stored geometry, the menu-mode entries, the
// panes and their toggles, the sections that follow the current item, the property
// browser, the item tree's own gestures, the drop-down menus and the settings command.
#include "FileMessage.h"
#include "LoadWaiting.h"
#include "PromptRecorder.h"
#include "model/Node.h"
#include "model/Project.h"
#include "model/ShownName.h"
#include "model/Task.h"
#include "model/Tracer.h"
#include "resources/VesprinResources.h"
#include "widgets/ItemTree.h"
#include "widgets/NodeViewWindow.h"
#include "widgets/SettingsWindow.h"
#include "widgets/SmartMenu.h"
#include "widgets/TaskStatChart.h"
#include "widgets/TracerWindow.h"
#include "widgets/chart/EventChart.h"
#include "widgets/chart/EventToolTip.h"
#include "widgets/view/ViewRoot.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QMdiArea>
#include <QMenuBar>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <memory>

// QSignalSpy stores signal arguments as QVariants, which needs these pointer types to be known to
// Qt's meta-type system. They are registered by name in initTestCase().
Q_DECLARE_METATYPE(QMouseEvent*)
Q_DECLARE_METATYPE(QKeyEvent*)
Q_DECLARE_METATYPE(QTreeWidgetItem*)

namespace {

// An empty name gives the folder with a trailing slash, so QFileInfo(sample("")).absolutePath() is
// the sample folder itself, which is also the key and the row text of its project.
QString sample(const char* name)
{
    return QString(FIXTURES_DIR "/traces/sample/") + name;
}

// Finds rows at any depth by their exact text and gives the first one, or null if there is none.
// Rows of a task or hub list that was never expanded do not exist yet and so are not found.
QTreeWidgetItem* itemNamed(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Which of the sections File .. Help are enabled, as a string of 0 and 1.
QString enabledSections(const SmartMenu& menu)
{
    QString enabled;
    // The section enumerators must run without gaps from File to Help. The seven digits stand for
    // File, Tracer, Views, Project, Node, View and Help, so "1100001" means that File, Tracer and
    // Help are on.
    for (int section = TracerWindow::FileSection; section <= TracerWindow::HelpSection; ++section)
        enabled += menu.sectionMenu(section)->isEnabled() ? '1' : '0';
    return enabled;
}

} // namespace

// Each test creates its window as a local variable, so the window is gone before cleanup() takes
// the projects and the tracer away. Settings are wiped before each test; a test that needs stored
// values writes them itself or lets a first window write them when it is destroyed.
class TracerWindowTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstStart();
    void geometryIsKept();
    void maximizedKeepsTheLastNormalGeometry();
    void storedMenuModeIsChecked_data();
    void storedMenuModeIsChecked();
    void menuModeEntriesSwitchTheMode();
    void actionsAndSections();
    void paneToggles_data();
    void paneToggles();
    void sectionsFollowTheCategory_data();
    void sectionsFollowTheCategory();
    void eventSelectionsLeaveTheSections();
    void propertyBrowserShowsTheCurrentItem();
    void openedNodesAreExpandedInTheTree();
    void treeModelStaysConsistent();
    void longNamesReachNoWindowWhole();
    void listsGetTheirRowsWhenExpanded();
    void doubleClickOnlySignals();
    void keysSignalThenNavigate();
    void dropDownMenusPopUpBelowTheirButtons();
    void everySettingsCommandOpensAnotherDialog();
    void openDialogStartsInTheProgramFolder();
    void windowClosedBeforeItsProjects();
    void currentNodeReachesTheTracer();

public slots:
    // A public slot, because currentNodeReachesTheTracer() connects to it by its signature text.
    void recordCurrentNode(Node* node) { passedOn = node; }

private:
    std::unique_ptr<TracerWindow> makeWindow();

    // Declared before the tracer and therefore destroyed after it, since the tracer keeps working
    // with the recorder. It takes the place of real message boxes, file dialogs and pop-up menus
    // and notes what was asked for.
    std::unique_ptr<PromptRecorder> prompt;
    std::unique_ptr<Tracer> tracer;
    Node* passedOn = nullptr;
};

// Runs once before the first test, since resources and meta-type registrations hold for the whole
// process.
void TracerWindowTests::initTestCase()
{
    initVesprinResources();
    qRegisterMetaType<TracerItem::TracerItemCategory>();
    qRegisterMetaType<QMouseEvent*>();
    qRegisterMetaType<QKeyEvent*>();
    qRegisterMetaType<QTreeWidgetItem*>();
}

void TracerWindowTests::init()
{
    // Without this, the geometry and menu mode that one test's window stores would become the
    // starting state of the next test.
    QSettings("Morvane", "Vesprin").clear();
    // This replaces the recorder of the previous test. That works because cleanup() has already
    // destroyed the tracer that was using it.
    prompt = std::make_unique<PromptRecorder>();
    tracer = std::make_unique<Tracer>(*prompt);
    tracer->buildTables();
}

void TracerWindowTests::cleanup()
{
    // values() returns a list of its own, so removing projects does not disturb the loop over
    // them.
    for (const auto& project : tracer->projects().values())
        tracer->removeProject(project.data());
    tracer.reset();
}

// The window is shown because isVisible() is false for any child of a hidden window, which would
// make the visibility checks meaningless. Tests that only need the state set by the constructor
// build the window directly.
std::unique_ptr<TracerWindow> TracerWindowTests::makeWindow()
{
    auto window = std::make_unique<TracerWindow>(*tracer, *prompt, nullptr);
    window->show();
    return window;
}

void TracerWindowTests::firstStart()
{
    auto window = makeWindow();
    QCOMPARE(window->windowTitle(), QString("Vesprin 3.5.11.3"));
    QCOMPARE(window->geometry().size(), QSize(500, 400));
    QCOMPARE(window->pos(), QPoint(0, 0));
    QVERIFY(!window->isMaximized());
    // Tabs is the mode used when nothing is stored. In it the tab strip takes over from the menu
    // bar and the section tool bars, so both of those must be hidden.
    QCOMPARE(window->smartMenu()->menuMode(), int(SmartMenu::Tabs));
    QVERIFY(window->action(TracerWindow::MenuModeTabs)->isChecked());
    QVERIFY(window->smartMenu()->isVisible());
    QVERIFY(!window->menuBar()->isVisible());
    // The section tool bars are found by the start of their object names; a bar with another name
    // would escape this check.
    for (QToolBar* bar : window->findChildren<QToolBar*>(QRegularExpression("^toolbar_")))
        QVERIFY(!bar->isVisible());
    for (Qt::WindowType hint : {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                Qt::WindowCloseButtonHint})
        QVERIFY(window->windowFlags().testFlag(hint));
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!window->windowIcon().isNull());
    QCOMPARE(window->viewArea()->viewMode(), QMdiArea::TabbedView);
    QCOMPARE(window->propertyBrowser()->columnCount(), 2);
    QCOMPARE(window->propertyBrowser()->horizontalHeaderItem(0)->text(), QString("Property"));
    QCOMPARE(window->propertyBrowser()->horizontalHeaderItem(1)->text(), QString("Value"));
    QCOMPARE(window->propertyBrowser()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(window->itemTree()->headerItem()->text(0), QString("Node Tree"));
    QTreeWidgetItem* root = window->projectsRoot();
    QCOMPARE(window->itemTree()->topLevelItemCount(), 1);
    QCOMPARE(window->itemTree()->topLevelItem(0), root);
    QCOMPARE(root->text(0), QString("Vesprin"));
    // The root row stands for no model object: its category is 0 and its item pointer is null, so
    // code that reads these roles has to cope with null.
    QCOMPARE(root->data(0, TracerItem::categoryRole).toInt(), 0);
    QVERIFY(!root->data(0, TracerItem::itemRole).value<void*>());
    QVERIFY(window->taskStatsArea()->widgetResizable());
}

// The client size and the frame's position are kept.
void TracerWindowTests::geometryIsKept()
{
    QPoint frame;
    {
        // The inner block matters: the window writes its settings when it is destroyed, and they
        // are read only after that.
        auto window = makeWindow();
        window->setGeometry(QRect(40, 30, 640, 480));
        QCOMPARE(window->geometry(), QRect(40, 30, 640, 480));
        // pos() includes the window frame while geometry() does not. Suppose a frame of 8 pixels
        // at the left and 30 on top: the client area at (40, 30) belongs to a position of (32, 0).
        // Storing (40, 30) as the position would shift the window by the frame's size at each
        // start.
        frame = window->pos();
    }
    QSettings settings("Morvane", "Vesprin");
    // The values are compared as text because, depending on the platform's storage format,
    // QSettings may return numbers as strings.
    QCOMPARE(settings.value("application/main_window/width").toString(), QString("640"));
    QCOMPARE(settings.value("application/main_window/height").toString(), QString("480"));
    QCOMPARE(settings.value("application/main_window/left").toString(), QString::number(frame.x()));
    QCOMPARE(settings.value("application/main_window/top").toString(), QString::number(frame.y()));
    QCOMPARE(settings.value("application/main_window/maximized").toBool(), false);
    auto window = makeWindow();
    QCOMPARE(window->geometry(), QRect(40, 30, 640, 480));
}

void TracerWindowTests::maximizedKeepsTheLastNormalGeometry()
{
    QPoint frame;
    {
        auto window = makeWindow();
        window->setGeometry(QRect(10, 20, 600, 450));
        frame = window->pos();
    }
    {
        // The second window starts with the stored normal geometry and is then maximized. When it
        // closes, it must store the flag but leave the 600 pixels of the normal state, not the
        // width of the screen.
        auto window = makeWindow();
        window->showMaximized();
        // A window manager may carry out maximizing later, so the state is polled instead of being
        // checked once.
        QTRY_VERIFY(window->isMaximized());
    }
    QSettings settings("Morvane", "Vesprin");
    QCOMPARE(settings.value("application/main_window/maximized").toBool(), true);
    QCOMPARE(settings.value("application/main_window/width").toString(), QString("600"));
    QCOMPARE(settings.value("application/main_window/left").toString(), QString::number(frame.x()));
    // The window is not shown here: the constructor alone must have set the maximized state.
    auto window = std::make_unique<TracerWindow>(*tracer, *prompt, nullptr);
    QVERIFY(window->windowState().testFlag(Qt::WindowMaximized));
}

void TracerWindowTests::storedMenuModeIsChecked_data()
{
    // The columns hold the stored mode, the command expected to be checked, whether tab strip and
    // menu bar are visible, and the number of visible section tool bars.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("checked");
    QTest::addColumn<bool>("tabStrip");
    QTest::addColumn<bool>("menuBar");
    QTest::addColumn<int>("toolBars");
    // File, Tracer and Help are the sections enabled at the start.
    QTest::newRow("Tabs") << 0 << int(TracerWindow::MenuModeTabs) << true << false << 0;
    QTest::newRow("Toolbars") << 1 << int(TracerWindow::MenuModeToolbars) << false << false << 3;
    QTest::newRow("Menus") << 2 << int(TracerWindow::MenuModeMenus) << false << true << 0;
    QTest::newRow("Menus + Toolbars") << 3 << int(TracerWindow::MenuModeMenusAndToolbars) << false << true << 3;
    // With an unknown mode no entry is checked, and both the tab strip and the menu bar are shown.
    // The 0 in the second column means "none", which requires that no menu mode command has the
    // value 0.
    QTest::newRow("out of range") << 5 << 0 << true << true << 0;
}

void TracerWindowTests::storedMenuModeIsChecked()
{
    QFETCH(int, mode);
    QFETCH(int, checked);
    QFETCH(bool, tabStrip);
    QFETCH(bool, menuBar);
    QFETCH(int, toolBars);
    // The window reads the mode while it is being built, so the value has to be stored first.
    QSettings("Morvane", "Vesprin").setValue("application/tracer/menu_mode", mode);
    {
        auto window = makeWindow();
        // The loop relies on the four menu mode commands being consecutive enumerators. It checks
        // the unselected entries as well, so two checked entries would fail.
        for (int entry = TracerWindow::MenuModeTabs; entry <= TracerWindow::MenuModeMenusAndToolbars; ++entry)
            QCOMPARE(window->action(TracerWindow::Command(entry))->isChecked(), entry == checked);
        QCOMPARE(window->smartMenu()->isVisible(), tabStrip);
        QCOMPARE(window->menuBar()->isVisible(), menuBar);
        int visibleBars = 0;
        for (QToolBar* bar : window->findChildren<QToolBar*>(QRegularExpression("^toolbar_")))
            visibleBars += bar->isVisible() ? 1 : 0;
        QCOMPARE(visibleBars, toolBars);
    }
    // The mode is written back at the end, also one the window does not know.
    QCOMPARE(QSettings("Morvane", "Vesprin").value("application/tracer/menu_mode").toInt(), mode);
}

void TracerWindowTests::menuModeEntriesSwitchTheMode()
{
    {
        auto window = makeWindow();
        // No step repeats the mode before it, so each trigger has to change something. The last
        // step leaves mode 1 rather than the default 0, which makes it visible that the mode was
        // really stored.
        const struct {
            TracerWindow::Command entry;
            int mode;
        } entries[] = {{TracerWindow::MenuModeMenus, 2},
                       {TracerWindow::MenuModeMenusAndToolbars, 3},
                       {TracerWindow::MenuModeToolbars, 1},
                       {TracerWindow::MenuModeTabs, 0},
                       {TracerWindow::MenuModeToolbars, 1}};
        for (const auto& step : entries) {
            window->action(step.entry)->trigger();
            QCOMPARE(window->smartMenu()->menuMode(), step.mode);
            QVERIFY(window->action(step.entry)->isChecked());
        }
        // In Toolbars mode neither the tab strip nor the menu bar is visible.
        QVERIFY(!window->smartMenu()->isVisible());
        QVERIFY(!window->menuBar()->isVisible());
    }
    QCOMPARE(QSettings("Morvane", "Vesprin").value("application/tracer/menu_mode").toInt(), 1);
    auto window = makeWindow();
    QVERIFY(window->action(TracerWindow::MenuModeToolbars)->isChecked());
}

void TracerWindowTests::actionsAndSections()
{
    auto window = makeWindow();
    // The tooltip repeats the text with the key in brackets. View Node Apart names Ctrl+Enter in
    // its tooltip, while the action itself carries no shortcut.
    const struct {
        TracerWindow::Command command;
        const char* text;
        const char* toolTip;
        QKeySequence shortcut;
        bool checkable;
    } expected[] = {
        {TracerWindow::OpenNode, "Open Node Tracefile", "Open Node Tracefile (Ctrl+N)", QKeySequence("Ctrl+N"), false},
        {TracerWindow::ToggleItemTree, "Toggle Node Tree", "Toggle Node Tree (F5)", QKeySequence(Qt::Key_F5), true},
        {TracerWindow::CloseProject, "Close Project", "Close Project (Shift+F4)", QKeySequence("Shift+F4"), false},
        {TracerWindow::ViewNodeApart, "View Node Apart", "View Node Apart (Ctrl+Enter)", QKeySequence(), false},
        {TracerWindow::ScrollSynchronization, "Scroll Synchronization", "Scroll Synchronization (F8)",
         QKeySequence(Qt::Key_F8), true},
        {TracerWindow::VerticalLines, "Show/Hide Vertical Lines", "Show/Hide Vertical Lines (Ctrl+L)",
         QKeySequence("Ctrl+L"), true},
        {TracerWindow::ZoomIn, "Zoom In", "Zoom In (+)", QKeySequence(Qt::Key_Plus), false},
        {TracerWindow::ZoomOut, "Zoom Out", "Zoom Out (-)", QKeySequence(Qt::Key_Minus), false},
        {TracerWindow::HelpContents, "Help Contents", "Help Contents (F1)", QKeySequence(Qt::Key_F1), false},
    };
    for (const auto& row : expected) {
        QAction* action = window->action(row.command);
        QCOMPARE(action->text(), QString(row.text));
        QCOMPARE(action->toolTip(), QString(row.toolTip));
        QCOMPARE(action->shortcut(), row.shortcut);
        QCOMPARE(action->isCheckable(), row.checkable);
        // Comparing with checkable is intended: the toggles in this table start switched on, and
        // an action that cannot be checked reports false.
        QCOMPARE(action->isChecked(), row.checkable);
        QVERIFY(!action->icon().isNull());
    }
    // Auto-repeat lets the user go on zooming by holding the key down.
    QVERIFY(window->action(TracerWindow::ZoomIn)->autoRepeat());
    QCOMPARE(window->action(TracerWindow::MenuMode)->menu(), window->menuModeMenu());
    QCOMPARE(window->menuModeMenu()->actions().size(), 4);
    // Comparing the lists of actions checks the order too and proves that the submenu reuses the
    // window's own actions instead of copies.
    QCOMPARE(window->action(TracerWindow::ChartMode)->menu()->actions(),
             (QList<QAction*>{window->action(TracerWindow::LinearMode), window->action(TracerWindow::LogarithmicMode)}));
    QCOMPARE(window->action(TracerWindow::HeaderMode)->menu()->actions(),
             (QList<QAction*>{window->action(TracerWindow::InternalHeader), window->action(TracerWindow::ExternalHeader)}));

    // The sections hold their commands in order, with separators, and start with only
    // File, Tracer and Help enabled.
    SmartMenu* menu = window->smartMenu();
    const QStringList titles{"File", "Tracer", "Views", "Project", "Node", "View", "Help"};
    for (int section = 0; section < titles.size(); ++section) {
        QCOMPARE(menu->sectionMenu(section)->title(), titles[section]);
        // Each section has a tab widget of its own, and its first tab carries the same title as
        // the section's menu.
        QCOMPARE(menu->sectionTabs(section)->tabText(0), titles[section]);
    }
    QStringList tracerTexts;
    for (QAction* action : menu->sectionMenu(TracerWindow::TracerSection)->actions())
        tracerTexts << (action->isSeparator() ? "|" : action->text());
    QCOMPARE(tracerTexts, (QStringList{"Toggle Node Tree", "Toggle Property Browser", "Toggle Task Stats", "|",
                                       "Menu Mode", "|", "Settings..."}));
    QCOMPARE(menu->sectionToolBar(TracerWindow::ViewSection)->actions().size(), 8);
    QCOMPARE(enabledSections(*menu), QString("1100001"));
    // In Tabs mode a disabled section is hidden, not just greyed out, while an enabled one such as
    // Help stays visible.
    QVERIFY(!menu->sectionTabs(TracerWindow::ViewsSection)->isVisible());
    QVERIFY(menu->sectionTabs(TracerWindow::HelpSection)->isVisible());
}

void TracerWindowTests::paneToggles_data()
{
    // The numbers are indexes into the toggles and panes arrays of the test: 0 for the tree, 1 for
    // the property browser and 2 for the task statistics.
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("tree, browser, stats") << QList<int>{0, 1, 2};
    QTest::newRow("stats, tree, browser") << QList<int>{2, 0, 1};
    QTest::newRow("browser, stats, tree") << QList<int>{1, 2, 0};
}

void TracerWindowTests::paneToggles()
{
    QFETCH(QList<int>, order);
    auto window = makeWindow();
    const TracerWindow::Command toggles[] = {TracerWindow::ToggleItemTree, TracerWindow::TogglePropBrowser,
                                             TracerWindow::ToggleTaskStats};
    QWidget* panes[] = {window->itemTree(), window->propertyBrowser(), window->taskStatsArea()};
    for (int step = 0; step < 3; ++step) {
        window->action(toggles[order[step]])->trigger();
        QVERIFY(!panes[order[step]]->isVisible());
        // The left side must stay as long as one pane is left in it and must vanish with the
        // third. For the order 2, 0, 1, it goes when the browser is hidden at step 2.
        QCOMPARE(window->leftPane()->isVisible(), step < 2);
    }
    // Any one pane brings the left side back, with only that pane.
    window->action(toggles[order[1]])->trigger();
    QVERIFY(window->leftPane()->isVisible());
    // Here order[1] is the pane that was hidden second. For the order 2, 0, 1, this is the tree,
    // and the statistics and the browser must stay hidden.
    for (int pane = 0; pane < 3; ++pane)
        QCOMPARE(panes[pane]->isVisible(), pane == order[1]);
    QVERIFY(window->action(toggles[order[1]])->isChecked());
}

void TracerWindowTests::sectionsFollowTheCategory_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("sections");
    // The opened node is shown in a view: the Views and View sections stay on.
    const QString folder = QFileInfo(sample("")).absolutePath();
    // A project row shows its absolute folder path. For a project only Node is off, the fifth
    // digit; for the projects root, Project and Node are both off.
    QTest::newRow("project") << folder << "1111011";
    QTest::newRow("node") << "[1] controller" << "1111111";
    QTest::newRow("task list") << "Tasks" << "1111111";
    QTest::newRow("hub list") << "Hubs" << "1111111";
    QTest::newRow("task") << "Steering" << "1111111";
    QTest::newRow("hub") << "Commands" << "1111111";
    QTest::newRow("projects root") << "Vesprin" << "1110011";
}

void TracerWindowTests::sectionsFollowTheCategory()
{
    QFETCH(QString, item);
    QFETCH(QString, sections);
    auto window = makeWindow();
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    // From a node first, so that a project item must also disable the Node section.
    window->itemTree()->setCurrentItem(itemNamed(window->itemTree(), "[1] controller"));
    window->itemTree()->setCurrentItem(itemNamed(window->itemTree(), item));
    // This reads the state after two selections, so it depends on the sections being both switched
    // on and switched off by a change of item.
    QCOMPARE(enabledSections(*window->smartMenu()), sections);
}

void TracerWindowTests::eventSelectionsLeaveTheSections()
{
    auto window = makeWindow();
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    Node* node = tracer->projects().begin().value()->nodeById(1);
    // Selecting the project first turns the Node section off. An event selection that switched
    // sections would turn it on again, so the unchanged string is meaningful.
    window->itemTree()->setCurrentItem(node->project->treeItem.data());
    QCOMPARE(enabledSections(*window->smartMenu()), QString("1111011"));
    tracer->setCurrentTracerItem(node, TracerItem::TASK_EVENT_RANGE, 0, 2);
    QCOMPARE(enabledSections(*window->smartMenu()), QString("1111011"));
    // The first row of the browser names the category, so this shows that the selection did arrive
    // although the sections did not react.
    QCOMPARE(window->propertyBrowser()->item(0, 1)->text(), QString("TASK_EVENT_RANGE"));
    tracer->setCurrentTracerItem(node->tasks.value(3), TracerItem::TASK_EVENT, 1, 1);
    QCOMPARE(enabledSections(*window->smartMenu()), QString("1111011"));
    QCOMPARE(window->propertyBrowser()->item(0, 1)->text(), QString("TASK_EVENT"));
    // No current item: Project and Node go, the browser is empty.
    tracer->setCurrentTracerItem(nullptr, TracerItem::NO_CATEGORY, 0, 0);
    QCOMPARE(enabledSections(*window->smartMenu()), QString("1110011"));
    QCOMPARE(window->propertyBrowser()->rowCount(), 0);
}

void TracerWindowTests::propertyBrowserShowsTheCurrentItem()
{
    auto window = makeWindow();
    // Opened as from the command line so that the source row has to show the real source, not the
    // one that the other tests use most.
    window->openNodeTracefile(sample("node1.trace"), FROM_CMDLINE);
    // The spy is created after the file is opened, so it counts only the two tree selections below
    // and nothing that opening may cause.
    QSignalSpy changes(tracer.get(), &Tracer::curTracerItem_Changed);
    QTableWidget* browser = window->propertyBrowser();
    window->itemTree()->setCurrentItem(itemNamed(window->itemTree(), "[1] controller"));
    QCOMPARE(browser->rowCount(), 9);
    QCOMPARE(browser->item(2, 1)->text(), QString("FROM_CMDLINE"));
    window->itemTree()->expandAll(); // the task rows come with their list
    window->itemTree()->setCurrentItem(itemNamed(window->itemTree(), "Steering"));
    QCOMPARE(browser->rowCount(), 4);
    QCOMPARE(browser->item(1, 1)->text(), QString("Steering"));
    QCOMPARE(tracer->currentCategory(), TracerItem::TASK);
    QCOMPARE(changes.size(), 2);
    // Arguments 2 and 3 are the event range. A choice in the tree concerns no events, so both are
    // 0.
    QCOMPARE(changes.last().at(2).toInt(), 0);
    QCOMPARE(changes.last().at(3).toInt(), 0);
    // A category that its item does not describe leaves the browser empty.
    Node* node = tracer->projects().begin().value()->nodeById(1);
    // The node itself is a valid item, but it is announced as a task. The rows of the previous
    // item must disappear instead of staying on screen.
    tracer->setCurrentTracerItem(node, TracerItem::TASK, 0, 0);
    QCOMPARE(browser->rowCount(), 0);
}

void TracerWindowTests::openedNodesAreExpandedInTheTree()
{
    auto window = makeWindow();
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    window->openNodeTracefile(sample("node2.trace"), FROM_TRACER);
    QTreeWidgetItem* root = window->projectsRoot();
    QVERIFY(root->isExpanded());
    QCOMPARE(root->childCount(), 1);
    QVERIFY(root->child(0)->isExpanded());
    // Both files come from one folder and so share the project row; the second one must not create
    // another.
    QCOMPARE(root->child(0)->childCount(), 2);
    // A refused file adds nothing and changes nothing.
    window->openNodeTracefile(sample("node2.trace"), FROM_TRACER);
    QCOMPARE(prompt->warnings,
             QStringList{aboutFile("Tracefile 'node2.trace' is already open.", sample("node2.trace"))});
    QCOMPARE(root->child(0)->childCount(), 2);
}

namespace {

// The texts of a property browser's cells.
QStringList cellTexts(const QTableWidget* table)
{
    // Cells are read row by row. A cell without an item gives an empty string, because
    // QTableWidget returns null for cells that were never set.
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column)
            texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

// The texts of a chart row and the rows below it.
QStringList rowTexts(const ViewItem* item)
{
    // Recurses depth first and puts a row's own text before those of its children.
    QStringList texts{item->text()};
    for (int row = 0; row < item->childCount(); ++row)
        texts << rowTexts(item->child(row));
    return texts;
}

} // namespace

// A trace whose node, tasks, hub and service have names of a megabyte: the model keeps
// them, and every text that the windows lay out (item tree, property browser with the
// event table, node selector, chart rows, event list tooltips, event tooltips, task
// statistics) holds no more of a name than what can be shown.
void TracerWindowTests::longNamesReachNoWindowWhole()
{
    // The name has 1 + 1,048,576 characters. The leading L makes the start of a name recognisable,
    // and the run of x characters shows how much of it got through.
    const QByteArray name = "L" + QByteArray(1 << 20, 'x');
    QTemporaryDir folder;
    const QString path = folder.filePath("long.trace");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The parameter is passed as text so that the events can give task and request numbers in
    // hexadecimal, such as 0x101.
    const auto event = [](int type, int low, const char* param2) {
        return QString("<event type=\"%1\" lowCounter=\"%2\" highCounter=\"0\" param1=\"1\" param2=\"%3\"/>\n")
            .arg(type)
            .arg(low)
            .arg(param2)
            .toUtf8();
    };
    // The one name is used for the node, both tasks, the hub and the service. The four events, at
    // 0, 100, 150 and 200 on the 1 MHz low counter, bring the tasks and the service into the chart
    // and the event list.
    file.write("<t>\n<node id=\"1\" name=\"" + name + "\"/>\n<tasks>\n<task id=\"0\" name=\"" + name
               + "\"/>\n<task id=\"1\" name=\"" + name + "\"/>\n</tasks>\n<hubs>\n<hub id=\"2\" name=\"" + name
               + "\"/>\n</hubs>\n<services>\n<service id=\"1\" name=\"L1_PUT_TO_HUB " + name
               + "\"/>\n</services>\n<trace lowCounterHz=\"1000000\" highCounterHz=\"1\"/>\n"
               + event(L1_TASK_SWITCH, 0, "0x101") + event(L1_SERVICE_REQUEST, 100, "0x102")
               + event(L1_KERNEL_SERVICING_REQUEST, 150, "0x102") + event(L1_TASK_SWITCH, 200, "0x101") + "</t>\n");
    file.close();
    auto window = makeWindow();
    window->resize(1200, 800);
    window->show();
    window->openNodeTracefile(path, FROM_TRACER);
    QVERIFY(prompt->warnings.isEmpty());
    Node* node = tracer->projects().begin().value()->nodeById(1);
    // Shortening is a matter of display only; the model must still hold the complete name.
    QCOMPARE(node->name, QString(name));

    QStringList texts;
    ItemTree* tree = window->itemTree();
    // The rows of the task and hub lists come only with expanding, so without this call their
    // names would go unchecked.
    tree->expandAll();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        texts << (*it)->text(0);
        // Making each row current in turn fills the property browser for each kind of item in the
        // tree.
        tree->setCurrentItem(*it);
        texts << cellTexts(window->propertyBrowser());
    }
    NodeViewWindow* view = window->nodeViews().value(0);
    QVERIFY(view);
    for (int entry = 0; entry < view->nodeSelector()->count(); ++entry)
        texts << view->nodeSelector()->itemText(entry);
    texts << rowTexts(view->root());
    const QAbstractItemModel* list = view->eventList()->model();
    QCOMPARE(list->rowCount(), node->eventCount());
    for (int row = 0; row < list->rowCount(); ++row) {
        for (int column = 0; column < list->columnCount(); ++column) {
            for (int role : {Qt::DisplayRole, Qt::ToolTipRole})
                texts << list->data(list->index(row, column), role).toString();
        }
        // Selecting an event fills the browser with its event table, which is another place where
        // the names of tasks and services are laid out.
        view->eventList()->selectRow(row);
        texts << cellTexts(window->propertyBrowser());
        texts << eventToolTip(*node, row);
    }
    const TaskStatChart* statistics = window->findChild<TaskStatChart*>();
    // The statistics must show this node; otherwise the labels collected below would say nothing
    // about the long names.
    QVERIFY(statistics && statistics->shownNode() == node);
    QCOMPARE(statistics->rows(400).size(), 2);
    for (const TaskStatChart::Row& row : statistics->rows(400))
        texts << row.label;
    window->grab(); // paints the tree, the tables, the statistics and the chart

    const QString shown = shownName(QString(name));
    QCOMPARE(shown.size(), longestShownName);
    // Guards against an empty success: the shortened name must occur somewhere, or the loop below
    // would also pass if no name had been shown at all.
    QVERIFY(texts.join('\n').contains(shown));
    // A shown name has longestShownName characters and begins with L. It passes only if it has
    // fewer than longestShownName - 1 x characters in a row, so its full length must not be made
    // up of the name alone.
    const QString more(longestShownName - 1, 'x'); // more of a name than is shown
    for (const QString& text : texts)
        QVERIFY2(!text.contains(more), qPrintable(text.left(200)));
}

void TracerWindowTests::treeModelStaysConsistent()
{
    auto window = makeWindow();
    // The tester listens to the model's signals and checks its consistency at each change, so it
    // must exist before the first file is opened. In this mode its findings count as test
    // failures.
    QAbstractItemModelTester tester(window->itemTree()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    // A refused file between two good ones checks that taking back an unfinished project also
    // keeps the model consistent.
    window->openNodeTracefile(QString(FIXTURES_DIR "/traces/clash/broken.trace"), FROM_TRACER);
    window->openNodeTracefile(QString(FIXTURES_DIR "/traces/other/node1.trace"), FROM_TRACER);
    window->itemTree()->expandAll();
    Project* project = tracer->projects().value(QFileInfo(sample("")).absolutePath()).data();
    // One node is removed on its own and then the whole project, so both ways of taking rows out
    // run under the tester. The project of the other folder must remain.
    project->removeNode(project->nodeById(1));
    tracer->removeProject(project);
    QCOMPARE(window->projectsRoot()->childCount(), 1);
}

// A node's task and hub lists get their rows when the user first expands them, or
// when the whole tree is expanded; choosing such a row makes its item current.
void TracerWindowTests::listsGetTheirRowsWhenExpanded()
{
    auto window = makeWindow();
    ItemTree* tree = window->itemTree();
    QAbstractItemModelTester tester(tree->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    Node* node = tracer->projects().begin().value()->nodeById(1);
    // A node with no hubs or just one task would let the row counts below match without proving
    // anything.
    QVERIFY(node->tasks.size() > 1 && !node->hubs.isEmpty());
    QCOMPARE(node->tasksItem->childCount(), 0);
    tree->expandItem(node->nodeItem.data());
    tree->expandItem(node->tasksItem.data());
    QCOMPARE(node->tasksItem->childCount(), node->tasks.size());
    // Each list is filled separately: expanding the tasks must not create the hub rows.
    QCOMPARE(node->hubsItem->childCount(), 0);
    tree->collapseItem(node->tasksItem.data());
    tree->expandItem(node->tasksItem.data());
    // Expanding a second time must not add the rows again, or the list would have twice as many.
    QCOMPARE(node->tasksItem->childCount(), node->tasks.size());

    Task* task = *node->tasks.begin();
    tree->setCurrentItem(task->treeItem.data());
    // The cast is needed because QCOMPARE wants the same type on both sides, and currentItem()
    // returns the base class.
    QCOMPARE(tracer->currentItem(), static_cast<TracerItem*>(task));
    QCOMPARE(tracer->currentCategory(), TracerItem::TASK);

    tree->expandAll();
    QCOMPARE(node->hubsItem->childCount(), node->hubs.size());
    QVERIFY(node->hubsItem->isExpanded());
}

void TracerWindowTests::doubleClickOnlySignals()
{
    auto window = makeWindow();
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    ItemTree* tree = window->itemTree();
    QTreeWidgetItem* node = itemNamed(tree, "[1] controller");
    // Two spies tell the signals apart: the tree's own signal must come once, while the standard
    // signal of QTreeWidget must not come at all. The standard handling would also have toggled
    // the node's expansion.
    QSignalSpy doubleClicks(tree, &ItemTree::itemTree_doubleClicked);
    QSignalSpy treeSignals(tree, &QTreeWidget::itemDoubleClicked);
    const bool expanded = node->isExpanded();
    const QPoint where = tree->visualItemRect(node).center();
    // The click goes to the viewport, which receives the mouse events of a scroll area and whose
    // coordinates visualItemRect() uses.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, where);
    QCOMPARE(doubleClicks.size(), 1);
    QCOMPARE(treeSignals.size(), 0);
    QCOMPARE(node->isExpanded(), expanded);
}

void TracerWindowTests::keysSignalThenNavigate()
{
    auto window = makeWindow();
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    ItemTree* tree = window->itemTree();
    QTreeWidgetItem* node = itemNamed(tree, "[1] controller");
    // The node has to start expanded, so that the left key collapses it instead of moving to its
    // parent.
    node->setExpanded(true);
    tree->setCurrentItem(node);
    QSignalSpy keys(tree, &ItemTree::itemTree_keyPressed);
    QTest::keyClick(tree, Qt::Key_Left);
    QVERIFY(!node->isExpanded());
    QTest::keyClick(tree, Qt::Key_Right);
    QVERIFY(node->isExpanded());
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->currentItem()->text(0), QString("Tasks"));
    // One signal per key, and the navigation still works: left collapses, right expands and down
    // moves to the first child, whose category then becomes current.
    QCOMPARE(keys.size(), 3);
    QCOMPARE(tracer->currentCategory(), TracerItem::TASKS);
}

void TracerWindowTests::dropDownMenusPopUpBelowTheirButtons()
{
    auto window = makeWindow();
    SmartMenu* menu = window->smartMenu();
    // Computes where a menu must appear, in window coordinates before mapping. With a button from
    // top 2 to bottom 25, y is 25 + 23 + 3 = 51, and in Toolbars mode 51 - 22 = 29. For x, the
    // button's left edge is measured from its own bar.
    const auto expectedPoint = [&](TracerWindow::Section section, TracerWindow::Command command, int tabsShift) {
        const QRect button = menu->sectionToolBar(section)->widgetForAction(window->action(command))->geometry();
        int x = button.left();
        // Adds the width of each earlier section's bar, whether that bar is visible or not. For
        // the Tracer section this is the File bar alone.
        for (int before = 0; before < section; ++before)
            x += menu->sectionToolBar(before)->width();
        x += menu->menuMode() == SmartMenu::Tabs ? tabsShift : 0;
        const int y = button.bottom() + (button.bottom() - button.top()) + 3
                      - (menu->menuMode() == SmartMenu::Toolbars ? 22 : 0);
        return window->mapToGlobal(QPoint(x, y));
    };
    for (TracerWindow::Command mode : {TracerWindow::MenuModeTabs, TracerWindow::MenuModeToolbars}) {
        window->action(mode)->trigger();
        // Triggering the action passes the menu and its point to the prompt recorder, so no real
        // menu opens and blocks the test.
        window->action(TracerWindow::MenuMode)->trigger();
        QCOMPARE(prompt->popUps.last().first, window->menuModeMenu());
        QCOMPARE(prompt->popUps.last().second, expectedPoint(TracerWindow::TracerSection, TracerWindow::MenuMode, 10));
        window->action(TracerWindow::ViewList)->trigger();
        QCOMPARE(prompt->popUps.last().first, window->viewListMenu());
        QCOMPARE(prompt->popUps.last().second, expectedPoint(TracerWindow::ViewsSection, TracerWindow::ViewList, 12));
    }
    QCOMPARE(prompt->popUps.size(), 4);
    // In Tabs mode the tab's tool bar, otherwise the window's, which is 16 pixels high.
    QCOMPARE(menu->sectionToolBar(TracerWindow::TracerSection)->iconSize(), QSize(16, 16));
    // The loop ended in Toolbars mode. Going back to Tabs must make the same call return the tab's
    // bar, with its larger icons.
    window->action(TracerWindow::MenuModeTabs)->trigger();
    QCOMPARE(menu->sectionToolBar(TracerWindow::TracerSection)->iconSize(), QSize(24, 24));
}

void TracerWindowTests::everySettingsCommandOpensAnotherDialog()
{
    auto window = makeWindow();
    window->action(TracerWindow::Settings)->trigger();
    // The second trigger is reached only because the first dialog does not block. An action
    // triggered from code is not held back by the modal dialog that is already open.
    window->action(TracerWindow::Settings)->trigger();
    const QList<SettingsWindow*> dialogs = window->findChildren<SettingsWindow*>();
    QCOMPARE(dialogs.size(), 2);
    for (SettingsWindow* dialog : dialogs) {
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal());
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    }
    // The QPointer turns null by itself when the dialog is destroyed, so it can be watched without
    // touching a deleted object.
    QPointer<SettingsWindow> closed = dialogs.first();
    closed->close();
    // Deletion on close is deferred to the event loop, so the test has to let events run while it
    // waits.
    QTRY_VERIFY(closed.isNull());
}

void TracerWindowTests::openDialogStartsInTheProgramFolder()
{
    auto window = makeWindow();
    // Each queued list answers one file dialog. The second trigger below finds the queue empty,
    // which counts as a cancelled dialog.
    prompt->chosenFiles.enqueue({sample("node1.trace"), sample("node3.trace")});
    window->action(TracerWindow::OpenNode)->trigger();
    // Files chosen in the dialog are loaded in the background, so the projects may be read only
    // after the loads have finished.
    QVERIFY(loadsFinish(*window));
    QCOMPARE(prompt->fileDialogs,
             (QList<QStringList>{{"Open Tracefiles", QCoreApplication::applicationDirPath(),
                                  "Tracefiles (*.trace *.trace2)"}}));
    const Project* project = tracer->projects().begin().value().data();
    QCOMPARE(project->nodes.size(), 2);
    QCOMPARE(project->nodeById(3)->source, FROM_TRACER);
    // A cancelled dialog opens nothing.
    window->action(TracerWindow::OpenNode)->trigger();
    QCOMPARE(project->nodes.size(), 2);
}

// The project items belong to the projects: a window that goes first leaves them whole.
void TracerWindowTests::windowClosedBeforeItsProjects()
{
    auto window = makeWindow();
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    window->itemTree()->setCurrentItem(itemNamed(window->itemTree(), "Steering"));
    window.reset();
    const Project* project = tracer->projects().begin().value().data();
    // A QTreeWidget deletes the rows it still holds. The project's row therefore has to be
    // detached from the root before the window goes, or the project would be left with a deleted
    // item.
    QVERIFY(!project->treeItem->parent());
    // The node's row below the project must survive along with it.
    QCOMPARE(project->treeItem->childCount(), 1);
}

// The window's current node is passed on by the Tracer to whoever follows it.
void TracerWindowTests::currentNodeReachesTheTracer()
{
    auto window = makeWindow();
    window->openNodeTracefile(sample("node1.trace"), FROM_TRACER);
    Node* node = tracer->projects().begin().value()->nodeById(1);
    passedOn = nullptr;
    // The connection is made after opening the file, so only the signal emitted below can set
    // passedOn. The slot takes one argument fewer than the signal, which Qt allows; the view
    // window is dropped.
    connect(tracer.get(), SIGNAL(curNode_Changed(Node*, NodeViewWindow*)), this, SLOT(recordCurrentNode(Node*)));
    // The signal is sent by the window but observed on the tracer, so the test passes only if the
    // window's signal is connected through to it.
    emit window->curNode_Changed(node, nullptr);
    QCOMPARE(passedOn, node);
}

// The tests need a QApplication for their widgets, which this main() creates. The moc output
// follows because the test class is declared in a .cpp file.
QTEST_MAIN(TracerWindowTests)
#include "TracerWindowTests.moc"
