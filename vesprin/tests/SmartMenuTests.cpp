// The menu modes on a bare main window: what each mode shows, which switches show or
// hide tool bars, sections enabled while their bars are not shown, the tab that takes
// the free width, and operations on ids without a section.
#include "widgets/SmartMenu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTabWidget>
#include <QToolBar>
#include <QtTest>

#include <memory>

class SmartMenuTests : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void switchesBetweenModes_data();
    void switchesBetweenModes();
    void sectionEnabledUnderMenusShowsItsBarLater();
    void rightmostEnabledTabTakesTheFreeWidth();
    void actionsReachAllThreePresentations();
    void unknownSectionsAreIgnored();

private:
    // A window with sections 0, 1 and 2, each with one action; section 1 disabled.
    void build(int storedMode);
    // Which sections' window tool bars are visible, as a string of 0 and 1.
    QString visibleBars() const;

    std::unique_ptr<QMainWindow> window;
    // Owned by the window as its central widget, so it dangles once the window is reset, until
    // build() sets it again.
    SmartMenu* menu = nullptr;
};

void SmartMenuTests::init()
{
    QSettings("Morvane", "Vesprin").clear();
}

void SmartMenuTests::cleanup()
{
    // Destroys the window before the next init() clears the store, so nothing it writes on its way
    // out can reach the following test.
    window.reset();
}

void SmartMenuTests::build(int storedMode)
{
    // Stored before the SmartMenu exists, because the menu takes its starting mode from the store.
    QSettings("Morvane", "Vesprin").setValue("application/tracer/menu_mode", storedMode);
    window = std::make_unique<QMainWindow>();
    menu = new SmartMenu(window.get(), window.get());
    window->setCentralWidget(menu);
    for (int id = 0; id < 3; ++id) {
        menu->addSection(id, QIcon(), QString("Section %1").arg(id));
        menu->addAction(id, new QAction(QString("Action %1").arg(id), window.get()));
    }
    // Disabled in every test from the start, so "101" is what visibleBars() gives when all enabled
    // bars are shown.
    menu->setSectionEnabled(1, false);
    // Needed for the isVisible() checks: a child of a window that is not shown is never visible.
    window->show();
}

QString SmartMenuTests::visibleBars() const
{
    QString bars;
    for (int id = 0; id < 3; ++id) {
        // The object name selects the bar that belongs to the window; the bar inside the section's
        // tab is a different one.
        QToolBar* bar = window->findChild<QToolBar*>(QString("toolbar_%1").arg(id));
        bars += bar->isVisible() ? '1' : '0';
    }
    return bars;
}

void SmartMenuTests::switchesBetweenModes_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("tabStrip");
    QTest::addColumn<bool>("menuBar");
    QTest::addColumn<QString>("bars");
    // Modes 0 to 3 are Tabs, Toolbars, Menus, and Menus + Toolbars. The last column has one digit
    // per section, so "101" means that the bars of sections 0 and 2 are visible.
    QTest::newRow("Tabs to Toolbars: enabled bars only") << 0 << 1 << false << false << "101";
    QTest::newRow("Menus to Menus + Toolbars") << 2 << 3 << false << true << "101";
    QTest::newRow("Toolbars to Menus") << 1 << 2 << false << true << "000";
    QTest::newRow("Menus + Toolbars to Tabs") << 3 << 0 << true << false << "000";
    QTest::newRow("Toolbars to Menus + Toolbars") << 1 << 3 << false << true << "101";
    QTest::newRow("unknown mode to Toolbars") << 5 << 1 << false << false << "101";
    // Only the display stays as it was under Menus. The number 7 is still taken over as the
    // current mode and stored.
    QTest::newRow("to an unknown mode changes nothing") << 2 << 7 << false << true << "000";
}

void SmartMenuTests::switchesBetweenModes()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, tabStrip);
    QFETCH(bool, menuBar);
    QFETCH(QString, bars);
    build(from);
    menu->setMenuMode(to);
    QCOMPARE(menu->menuMode(), to);
    QCOMPARE(menu->isVisible(), tabStrip);
    QCOMPARE(window->menuBar()->isVisible(), menuBar);
    QCOMPARE(visibleBars(), bars);
    // The stored mode is read only after the window is gone, so it may be written at the switch or
    // at destruction, but no later.
    window.reset();
    QCOMPARE(QSettings("Morvane", "Vesprin").value("application/tracer/menu_mode").toInt(), to);
}

void SmartMenuTests::sectionEnabledUnderMenusShowsItsBarLater()
{
    build(SmartMenu::Toolbars);
    // Between Toolbars and Menus + Toolbars no bar is shown or hidden: a bar the user
    // hid stays hidden.
    window->findChild<QToolBar*>("toolbar_2")->hide();
    menu->setMenuMode(SmartMenu::MenusAndToolbars);
    QCOMPARE(visibleBars(), QString("100"));
    // Leaving the tool bar modes hides every bar, and coming back shows each enabled one. The
    // user's hiding of bar 2 is therefore forgotten, and the result below is "111" and not "110".
    menu->setMenuMode(SmartMenu::Menus);
    menu->setSectionEnabled(1, true);
    QCOMPARE(visibleBars(), QString("000"));
    QVERIFY(menu->sectionMenu(1)->isEnabled());
    menu->setMenuMode(SmartMenu::MenusAndToolbars);
    QCOMPARE(visibleBars(), QString("111"));
    // In a tool-bar mode a section's bar goes and comes with it.
    menu->setSectionEnabled(0, false);
    QCOMPARE(visibleBars(), QString("011"));
    // The whole tab strip is hidden in this mode, so isVisible() would be false for any tab.
    // isVisibleTo() asks whether the tab would show if the strip did.
    QVERIFY(!menu->sectionTabs(0)->isVisibleTo(menu));
}

void SmartMenuTests::rightmostEnabledTabTakesTheFreeWidth()
{
    build(SmartMenu::Tabs);
    const auto horizontal = [this](int id) { return menu->sectionTabs(id)->sizePolicy().horizontalPolicy(); };
    QCOMPARE(horizontal(2), QSizePolicy::MinimumExpanding);
    QCOMPARE(horizontal(0), QSizePolicy::Minimum);
    // Section 1 is still disabled, so the free width passes over it to section 0. Enabling section
    // 1 then moves it there, and section 0 goes back to its minimum.
    menu->setSectionEnabled(2, false);
    QCOMPARE(horizontal(0), QSizePolicy::MinimumExpanding);
    menu->setSectionEnabled(1, true);
    QCOMPARE(horizontal(1), QSizePolicy::MinimumExpanding);
    QCOMPARE(horizontal(0), QSizePolicy::Minimum);
    QCOMPARE(menu->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

void SmartMenuTests::actionsReachAllThreePresentations()
{
    build(SmartMenu::Tabs);
    menu->addSeparator(0);
    // The same QAction object is expected in the menu and in both tool bars, so the comparisons
    // below are between pointers.
    QAction* action = menu->sectionMenu(0)->actions().first();
    QCOMPARE(menu->sectionMenu(0)->actions().size(), 2);
    QVERIFY(menu->sectionMenu(0)->actions().last()->isSeparator());
    QToolBar* tabBar = menu->sectionToolBar(0);
    QCOMPARE(tabBar->iconSize(), QSize(24, 24));
    QCOMPARE(tabBar->actions().first(), action);
    QCOMPARE(menu->sectionTabs(0)->widget(0), tabBar);
    menu->setMenuMode(SmartMenu::Menus);
    // sectionToolBar() answers for the current mode: the bar in the tab under Tabs, the window's
    // own bar otherwise, even under Menus where that bar is hidden.
    QToolBar* windowBar = menu->sectionToolBar(0);
    QCOMPARE(windowBar->iconSize(), QSize(16, 16));
    QCOMPARE(windowBar->actions().first(), action);
    QVERIFY(!windowBar->isVisible());
    // The disabled section keeps its entry in the menu bar, so there are three and not two.
    QCOMPARE(window->menuBar()->actions().size(), 3);
}

void SmartMenuTests::unknownSectionsAreIgnored()
{
    build(SmartMenu::Tabs);
    // No section takes this action, but the window is its parent and deletes it.
    menu->addAction(9, new QAction("Lost", window.get()));
    menu->addSeparator(9);
    menu->setSectionEnabled(9, false);
    QVERIFY(!menu->sectionToolBar(9));
    QVERIFY(!menu->sectionMenu(9));
    // Still just the action from build(), so the calls with id 9 did not fall through to another
    // section.
    QCOMPARE(menu->sectionMenu(0)->actions().size(), 1);
}

QTEST_MAIN(SmartMenuTests)
#include "SmartMenuTests.moc"
