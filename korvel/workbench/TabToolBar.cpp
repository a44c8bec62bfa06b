/*
 * Lays out, paints and handles the tabs of one dock area, and moves that area's docks between two
 * homes: the central widget, where they slide over the pages, and the area's tab widget, where
 * they sit pinned. Layout fills one rectangle per dock, which painting and mouse presses then
 * share. Which dock is slid in is state of the main window, not of the bar, so the bars of
 * different areas hide each other's docks through it.
 */
#include "workbench/TabToolBar.h"

#include "workbench/TabDockWidget.h"
#include "workbench/TabMainWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>

TabToolBar::TabToolBar(int area, QTabWidget *tabWidget, TabMainWindow *parent)
    : QToolBar(parent)
    , m_mainWindow(parent)
    , m_area(area)
    , m_tabWidget(tabWidget)
{
    setMovable(false);
}

int TabToolBar::addDock(TabDockWidget *dock)
{
    hideCurrentDock();
    m_tabs.append({dock, QRect()});
    layoutTabs();
    return m_tabs.size() - 1;
}

// Lays the tabs end to end from position 3. QRect takes both corners as inclusive, hence the minus
// 1: a first tab of length 60 covers 3 to 62 and the next starts at 63.
void TabToolBar::layoutTabs()
{
    const QFontMetrics metrics(font());
    const int padding = tabPadding();
    int position = 3;
    for (DockTab &tab : m_tabs) {
        int length = metrics.size(Qt::TextShowMnemonic, tab.dock->windowTitle()).width() + padding;
        if (!tab.dock->windowIcon().isNull())
            length += iconSize().width();
        const int end = position + length - 1;
        switch (m_area) {
        case Qt::RightDockWidgetArea:
            tab.rect = QRect(QPoint(2, position), QPoint(22, end));
            break;
        case Qt::LeftDockWidgetArea:
            tab.rect = QRect(QPoint(-2, position), QPoint(18, end));
            break;
        default:
            tab.rect = QRect(QPoint(position, 2), QPoint(end, 22));
            break;
        }
        position += length;
    }
    update();
}

int TabToolBar::tabPadding() const
{
    return qMax(10, style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this));
}

void TabToolBar::hideCurrentDock()
{
    TabDockWidget *current = m_mainWindow->currentDock();
    if (!current)
        return;
    if (current->area() == m_area)
        current->hide();
    else
        current->slideOut();
}

void TabToolBar::toggleAutoHide()
{
    m_autoHide = !m_autoHide;
    if (m_autoHide)
        unpin();
    else
        pin();
    updateGeometry();
}

void TabToolBar::unpin()
{
    show();
    m_tabWidget->hide();
    // The current widget has to be read before the tabs go, as an emptied tab widget has none.
    auto *shown = qobject_cast<TabDockWidget *>(m_tabWidget->currentWidget());
    // Removing index 0 once per dock empties the widget, since the remaining tabs move down; the
    // dock widgets themselves are not deleted.
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabWidget->removeTab(0);
    for (const DockTab &tab : qAsConst(m_tabs)) {
        tab.dock->setParent(m_mainWindow->centralWidget());
        tab.dock->setAutoHideIcon(QIcon(QStringLiteral(":/icons/dock.png")));
    }
    if (shown) {
        shown->updateGeometries();
        // setParent() hid the dock, so it is shown again before it slides out.
        shown->setVisible(true);
        shown->raise();
        shown->slideOut();
    }
}

void TabToolBar::pin()
{
    TabDockWidget *current = m_mainWindow->currentDock();
    m_mainWindow->setCurrentDock(nullptr);
    for (const DockTab &tab : qAsConst(m_tabs)) {
        tab.dock->setAutoHideIcon(QIcon(QStringLiteral(":/icons/hide.png")));
        m_tabWidget->addTab(tab.dock, tab.dock->windowIcon(), tab.dock->windowTitle());
    }
    // The slid-in dock may belong to another area, in which case this tab widget keeps its own
    // selection.
    if (current && m_tabWidget->indexOf(current) >= 0)
        m_tabWidget->setCurrentWidget(current);
    m_tabWidget->show();
    hide();
}

QSize TabToolBar::sizeHint() const
{
    return m_autoHide ? QSize(22, 22) : QSize(0, 0);
}

void TabToolBar::mousePressEvent(QMouseEvent *event)
{
    TabDockWidget *hit = nullptr;
    for (const DockTab &tab : qAsConst(m_tabs)) {
        if (tab.rect.contains(event->pos()))
            hit = tab.dock;
    }
    // A current dock that has slid out since (its hide timer ran) comes back in.
    if (!hit || (hit == m_mainWindow->currentDock() && hit->isVisible() && !hit->hideTimer().isActive()))
        return;
    // The current dock itself gets here only when it is hidden or its hide timer runs, and must
    // not be hidden just before sliding in.
    if (hit != m_mainWindow->currentDock())
        hideCurrentDock();
    hit->slideIn();
    m_mainWindow->setCurrentDock(hit);
}

void TabToolBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QColor(172, 168, 153));
    painter.setBrush(Qt::NoBrush);
    for (const DockTab &tab : qAsConst(m_tabs)) {
        QStyleOptionTab option;
        option.initFrom(this);
        option.shape = m_area == Qt::BottomDockWidgetArea ? QTabBar::RoundedNorth : QTabBar::RoundedEast;
        option.rect = tab.rect;
        option.text = tab.dock->windowTitle();
        option.icon = tab.dock->windowIcon();
        option.iconSize = QSize(16, 16);
        painter.drawRoundedRect(tab.rect, 3.0, 3.0, Qt::AbsoluteSize);
        style()->drawControl(QStyle::CE_TabBarTabLabel, &option, &painter, this);
    }
}
