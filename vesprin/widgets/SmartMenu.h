#pragma once

#include <QIcon>
#include <QMap>
#include <QString>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QMainWindow;
class QMenu;
class QTabWidget;
class QToolBar;

// Presents the commands of the main window in one of four menu modes: a strip of tabs
// with large-icon tool bars (Tabs), main-window tool bars (Toolbars), menu-bar menus
// (Menus), or menus and tool bars (Menus + Toolbars). The window registers its
// commands once, section by section, and then only enables or disables whole sections.
// The mode is read from the settings when the menu is built and written when it goes.
class SmartMenu : public QWidget
{
    Q_OBJECT
public:
    enum MenuMode { Tabs = 0, Toolbars = 1, Menus = 2, MenusAndToolbars = 3 };

    SmartMenu(QMainWindow* window, QWidget* parent);
    ~SmartMenu() override;

    void addSection(int id, const QIcon& icon, const QString& title);
    void addAction(int id, QAction* action);
    void addSeparator(int id);
    void setSectionEnabled(int id, bool enabled);
    // The tool bar through which the section is shown in the current mode: the tab's in
    // Tabs mode, the main window's in every other mode (also while it is hidden).
    QToolBar* sectionToolBar(int id) const;
    void setMenuMode(int mode);
    int menuMode() const { return mode; }
    // The tab widget and the menu of a section; null for an id without a section.
    QTabWidget* sectionTabs(int id) const;
    QMenu* sectionMenu(int id) const;

private:
    struct Section {
        QToolBar* windowToolBar = nullptr;
        QToolBar* tabToolBar = nullptr;
        QTabWidget* tabs = nullptr;
        QMenu* menu = nullptr;
    };

    static bool showsToolBars(int mode) { return mode == Toolbars || mode == MenusAndToolbars; }
    void setWindowToolBarsVisible(bool visible);
    void updateSectionSizePolicies();

    int mode = Tabs;
    QMainWindow* window;
    QHBoxLayout* layout;
    QMap<int, Section> sections;
};
