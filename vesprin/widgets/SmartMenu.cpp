/*
 * Keeps three parallel views of each command section, a window tool bar, a tab with its own tool
 * bar and a menu, and changes modes by showing and hiding alone. addSection builds all three
 * whatever the mode, and addAction and addSeparator fill them alike, so setMenuMode has nothing to
 * rebuild. The menu's enabled state doubles as the record of whether the section is enabled, which
 * the visibility and width passes read. A section has to be added before its id is used: calls
 * with an unknown id change nothing.
 */
#include "widgets/SmartMenu.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTabWidget>
#include <QToolBar>

namespace {
const char* const menuModeKey = "application/tracer/menu_mode";
} // namespace

SmartMenu::SmartMenu(QMainWindow* window, QWidget* parent)
    : QWidget(parent)
    , window(window)
    , layout(new QHBoxLayout(this))
{
    setSizePolicy(QSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed, QSizePolicy::DefaultType));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    mode = QSettings("Morvane", "Vesprin").value(menuModeKey, Tabs).toInt();
    // Only the menu bar and the strip are set here; no section has a tool bar yet, so addSection
    // applies the mode to each one it creates.
    switch (mode) {
    case Tabs:
        window->menuBar()->hide();
        break;
    case Toolbars:
        window->menuBar()->hide();
        hide();
        break;
    case Menus:
    case MenusAndToolbars:
        hide();
        break;
    default:
        break;
    }
}

SmartMenu::~SmartMenu()
{
    QSettings("Morvane", "Vesprin").setValue(menuModeKey, mode);
}

void SmartMenu::addSection(int id, const QIcon& icon, const QString& title)
{
    Section section;
    section.windowToolBar = new QToolBar(title, this);
    // QMainWindow::saveState and restoreState tell tool bars apart by object name, so the name has
    // to stay unique and unchanged for an id; id 3 gives toolbar_3.
    section.windowToolBar->setObjectName(QString("toolbar_%1").arg(id));
    section.windowToolBar->setIconSize(QSize(16, 16));
    section.tabToolBar = new QToolBar(title, this);
    section.tabToolBar->setIconSize(QSize(24, 24));
    section.tabs = new QTabWidget(this);
    section.tabs->addTab(section.tabToolBar, icon, title);
    section.menu = new QMenu(title, this);
    layout->addWidget(section.tabs);
    window->addToolBar(section.windowToolBar);
    section.windowToolBar->setVisible(showsToolBars(mode));
    window->menuBar()->addMenu(section.menu);
    sections.insert(id, section);
    updateSectionSizePolicies();
}

void SmartMenu::addAction(int id, QAction* action)
{
    const auto section = sections.constFind(id);
    if (section == sections.constEnd())
        return;
    // All three share the one action, so a change to its text, check or enabled state shows in
    // every mode. None of them takes ownership of it.
    section->windowToolBar->addAction(action);
    section->tabToolBar->addAction(action);
    section->menu->addAction(action);
}

void SmartMenu::addSeparator(int id)
{
    const auto section = sections.constFind(id);
    if (section == sections.constEnd())
        return;
    section->windowToolBar->addSeparator();
    section->tabToolBar->addSeparator();
    section->menu->addSeparator();
}

void SmartMenu::setSectionEnabled(int id, bool enabled)
{
    const auto section = sections.constFind(id);
    if (section == sections.constEnd())
        return;
    section->tabs->setVisible(enabled);
    // In the other modes the bar stays hidden even when its section is enabled;
    // setWindowToolBarsVisible catches up once a mode with tool bars is chosen.
    if (showsToolBars(mode))
        section->windowToolBar->setVisible(enabled);
    section->menu->setEnabled(enabled);
    updateSectionSizePolicies();
}

QToolBar* SmartMenu::sectionToolBar(int id) const
{
    const auto section = sections.constFind(id);
    if (section == sections.constEnd())
        return nullptr;
    return mode == Tabs ? section->tabToolBar : section->windowToolBar;
}

QTabWidget* SmartMenu::sectionTabs(int id) const
{
    return sections.value(id).tabs;
}

QMenu* SmartMenu::sectionMenu(int id) const
{
    return sections.value(id).menu;
}

void SmartMenu::setMenuMode(int newMode)
{
    if (newMode == mode)
        return;
    // Taken from the old mode, so the bars are touched only when their visibility has to change:
    // going from Toolbars to MenusAndToolbars leaves them as they are.
    const bool barsShown = showsToolBars(mode);
    switch (newMode) {
    case Tabs:
        if (barsShown)
            setWindowToolBarsVisible(false);
        window->menuBar()->hide();
        show();
        break;
    case Toolbars:
        if (!barsShown)
            setWindowToolBarsVisible(true);
        hide();
        window->menuBar()->hide();
        break;
    case Menus:
        if (barsShown)
            setWindowToolBarsVisible(false);
        window->menuBar()->show();
        hide();
        break;
    case MenusAndToolbars:
        if (!barsShown)
            setWindowToolBarsVisible(true);
        window->menuBar()->show();
        hide();
        break;
    default:
        break;
    }
    mode = newMode;
}

// Hiding takes every main-window tool bar; showing only those of enabled sections.
void SmartMenu::setWindowToolBarsVisible(bool visible)
{
    for (const Section& section : qAsConst(sections))
        section.windowToolBar->setVisible(visible && section.menu->isEnabled());
}

// The rightmost enabled section's tab takes the free width of the strip.
void SmartMenu::updateSectionSizePolicies()
{
    bool rightmost = true;
    // Walks from the highest id down, which is right to left in the strip as long as sections are
    // added in ascending id order. With ids 1, 2 and 3, and 3 disabled, 2 gets MinimumExpanding
    // and 1 gets Minimum.
    for (auto section = sections.cend(); section != sections.cbegin();) {
        --section;
        if (!section->menu->isEnabled())
            continue;
        const auto horizontal = rightmost ? QSizePolicy::MinimumExpanding : QSizePolicy::Minimum;
        section->tabs->setSizePolicy(QSizePolicy(horizontal, QSizePolicy::Fixed, QSizePolicy::DefaultType));
        rightmost = false;
    }
}
