#pragma once

#include <QList>
#include <QRect>
#include <QToolBar>

class QTabWidget;
class TabDockWidget;
class TabMainWindow;

// The narrow bar along one edge of the main window that holds the tabs of that
// dock area's docks. In auto-hide mode it paints one tab per dock and a click on a
// tab slides that dock in over the pages; when the area is pinned the bar hides
// and the docks become the tabs of the area's tab widget.
class TabToolBar : public QToolBar
{
    Q_OBJECT
public:
    // One dock of the area and where its tab is painted (tool-bar coordinates).
    struct DockTab
    {
        TabDockWidget *dock;
        QRect rect;
    };

    TabToolBar(int area, QTabWidget *tabWidget, TabMainWindow *parent);

    int area() const { return m_area; }
    bool isAutoHide() const { return m_autoHide; }
    QList<DockTab> tabs() const { return m_tabs; }
    QTabWidget *tabWidget() const { return m_tabWidget; }

    // Appends the dock's tab and returns its index.
    int addDock(TabDockWidget *dock);
    // Switches the area between auto-hide mode and pinned.
    void toggleAutoHide();
    // Hides the main window's slid-in dock: at once when it belongs to this area,
    // sliding out otherwise. The main window's current dock is left to the caller.
    void hideCurrentDock();

    QSize sizeHint() const override;
    // What a tab adds to its title's length: 10, or the room the style keeps
    // around a tab's text when that is more, so that the title is never cut.
    int tabPadding() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutTabs();
    void pin();
    void unpin();

    TabMainWindow *m_mainWindow;
    int m_area;
    QTabWidget *m_tabWidget;
    bool m_autoHide = true;
    QList<DockTab> m_tabs;
};
