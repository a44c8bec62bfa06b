#pragma once

#include "workbench/MainWindowPage.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>

class PageFindBars;
class QFrame;
class QSplitter;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class TabDockWidget;
class TabToolBar;

// The window frame of the designer: the open pages as tabs in the middle, and
// three dock areas (left, right, bottom) whose TabDockWidgets either slide in
// over the pages from a tab bar along the window edge (auto-hide mode) or sit
// pinned in a tab widget beside the pages. It keeps the active view (the page or
// dock view that last got the keyboard focus), shows only the current page's
// tool bars, counts the pages marked modified and places the source editor's find
// widgets. It knows nothing of projects.
class TabMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    TabMainWindow();
    ~TabMainWindow() override;

    // Pages.
    void addPage(MainWindowPage *page, bool activate);
    void removePage(MainWindowPage *page);
    void setCurrentPage(MainWindowPage *page);
    MainWindowPage *currentPage() const { return m_currentPage; }
    QList<MainWindowPage *> pages() const;
    // Closes every page from the first tab on; false, leaving the rest open, as
    // soon as one refuses.
    bool closeAllPages();
    void setPageModified(MainWindowPage *page, bool modified);
    int modifiedPageCount() const { return m_modifiedPages; }
    QTabWidget *pageTabs() const { return m_pageTabs; }

    // The active view: none at start, and none again once it is closed.
    void setActiveView(MainWindowView *view);
    void setActivePage(MainWindowPage *page);
    MainWindowView *activeView() const { return m_activeView; }

    // Docks.
    void addDock(int area, TabDockWidget *dock);
    void toggleAutoHide(int area);
    void showDock(TabDockWidget *dock);
    TabDockWidget *currentDock() const { return m_currentDock; }
    void setCurrentDock(TabDockWidget *dock) { m_currentDock = dock; }
    TabToolBar *dockToolBar(int area) const { return m_dockToolBars.value(area); }
    // The rectangle over which auto-hidden docks slide, in central-widget coordinates.
    QRect dockingRect() const;

    // Places the source editor's find widgets, hidden, below the page tabs (not owned).
    void installFindBars(PageFindBars *findBars);
    PageFindBars *findBars() const { return m_findBars; }

signals:
    void canSaveAll(bool can);

public slots:
    virtual void saveAll();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Sets the actions to fit no page at all; called when the last page has gone.
    virtual void updateActions() = 0;

private slots:
    void pageSwitched(int index);
    void closePage();

private:
    // The page's title on its tab, marked when the page is modified: a long
    // title (a long name in it) is elided in the middle, whole in the tab's tool
    // tip, so that it does not squeeze the other tabs.
    void showPageTitle(MainWindowPage *page, bool modified);
    QTabWidget *createAreaTabWidget();
    void createDockArea(int area, const char *objectName, Qt::ToolBarArea toolBarArea, QTabWidget *tabWidget);
    void detachFindBar();

    QSplitter *m_dockingSplitter;
    QSplitter *m_pageSplitter;
    QVBoxLayout *m_pageAreaLayout;
    QFrame *m_pageFrame;
    QTabWidget *m_pageTabs;
    QToolButton *m_closeButton;
    QPointer<MainWindowView> m_activeView;
    QPointer<MainWindowPage> m_currentPage;
    TabDockWidget *m_currentDock = nullptr;
    QMap<int, TabToolBar *> m_dockToolBars;
    int m_modifiedPages = 0;
    PageFindBars *m_findBars = nullptr;
};
