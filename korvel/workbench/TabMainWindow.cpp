/*
 * Builds the main window from nested splitters: page tabs in the middle, with a tab widget and a
 * tool bar for docks at the left, right and bottom. Pages enter through addPage and leave through
 * removePage, while pageSwitched follows the tab widget's current page and swaps the page tool
 * bars. Docks are registered with addDock before showDock can use their area's tool bar.
 * m_currentDock is the dock last shown; it starts its hide timer when a page becomes active. Find
 * bars are installed separately and are detached from their editor on page changes.
 */
#include "workbench/TabMainWindow.h"

#include "workbench/MainWindowPage.h"
#include "workbench/PageFindBars.h"
#include "workbench/TabDockWidget.h"
#include "workbench/TabToolBar.h"

#include <QFontMetrics>
#include <QFrame>
#include <QSet>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// How many average characters of a page's title its tab shows at most.
const int tabTitleLength = 40;

// The layout is installed on owner, which is why the constructor can reach it later through
// central->layout().
QVBoxLayout *tightVerticalLayout(QWidget *owner)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QSplitter *tightSplitter(Qt::Orientation orientation, bool stretch)
{
    auto *splitter = new QSplitter(orientation);
    // Dragging a handle cannot shrink a child to nothing.
    splitter->setChildrenCollapsible(false);
    if (stretch) {
        QSizePolicy policy = splitter->sizePolicy();
        policy.setHorizontalStretch(1);
        policy.setVerticalStretch(1);
        splitter->setSizePolicy(policy);
    }
    return splitter;
}

} // namespace

TabMainWindow::TabMainWindow()
{
    auto *central = new QWidget;
    tightVerticalLayout(central);
    // Docks are children of the central widget, so it must exist before any is made.
    setCentralWidget(central);

    m_dockingSplitter = tightSplitter(Qt::Vertical, false);
    central->layout()->addWidget(m_dockingSplitter);
    auto *horizontal = tightSplitter(Qt::Horizontal, true);

    QTabWidget *left = createAreaTabWidget();
    // The tool bar gets the area's tab widget, which stays hidden for now. The order of the
    // addWidget calls sets the places: left docks, pages, right docks.
    createDockArea(Qt::LeftDockWidgetArea, "LeftDockToolBar", Qt::LeftToolBarArea, left);
    horizontal->addWidget(left);

    m_pageSplitter = tightSplitter(Qt::Vertical, true);
    auto *pageArea = new QWidget;
    QSizePolicy stretch = pageArea->sizePolicy();
    stretch.setHorizontalStretch(1);
    stretch.setVerticalStretch(1);
    pageArea->setSizePolicy(stretch);
    m_pageAreaLayout = tightVerticalLayout(pageArea);
    m_pageFrame = new QFrame;
    m_pageFrame->setFrameShape(QFrame::Box);
    m_pageFrame->setFrameShadow(QFrame::Plain);
    m_pageFrame->setBackgroundRole(QPalette::Dark);
    m_pageFrame->setForegroundRole(QPalette::Dark);
    m_pageFrame->setAutoFillBackground(true);
    m_pageTabs = new QTabWidget;
    m_pageTabs->setTabShape(QTabWidget::Triangular);
    m_pageTabs->setBackgroundRole(QPalette::Window);
    m_pageTabs->setForegroundRole(QPalette::Dark);
    m_pageTabs->setAutoFillBackground(true);
    m_pageTabs->setDocumentMode(true);
    m_pageTabs->hide();
    tightVerticalLayout(m_pageFrame)->addWidget(m_pageTabs);
    m_pageAreaLayout->addWidget(m_pageFrame);
    m_pageSplitter->addWidget(pageArea);
    horizontal->addWidget(m_pageSplitter);

    QTabWidget *right = createAreaTabWidget();
    createDockArea(Qt::RightDockWidgetArea, "RightDockToolBar", Qt::RightToolBarArea, right);
    horizontal->addWidget(right);
    // The row of left docks, pages and right docks goes in first, so the bottom docks lie under
    // its full width.
    m_dockingSplitter->addWidget(horizontal);

    QTabWidget *bottom = createAreaTabWidget();
    createDockArea(Qt::BottomDockWidgetArea, "BottomDockToolBar", Qt::BottomToolBarArea, bottom);
    m_dockingSplitter->addWidget(bottom);

    m_closeButton = new QToolButton(m_pageTabs);
    m_closeButton->setAutoRaise(true);
    m_closeButton->setIcon(QIcon(QStringLiteral(":/icons/closetab.png")));
    m_closeButton->resize(10, 10);
    m_closeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pageTabs->setCornerWidget(m_closeButton, Qt::TopRightCorner);

    connect(m_closeButton, &QToolButton::clicked, this, &TabMainWindow::closePage);
    // Connected once all widgets exist, since pageSwitched uses several of them.
    connect(m_pageTabs, &QTabWidget::currentChanged, this, &TabMainWindow::pageSwitched);
}

TabMainWindow::~TabMainWindow()
{
    // The pages go with the widget tree after this window has stopped being one.
    disconnect(m_pageTabs, nullptr, this, nullptr);
}

QTabWidget *TabMainWindow::createAreaTabWidget()
{
    auto *tabWidget = new QTabWidget;
    tabWidget->setTabPosition(QTabWidget::South);
    tabWidget->setDocumentMode(true);
    tabWidget->hide();
    return tabWidget;
}

void TabMainWindow::createDockArea(int area, const char *objectName, Qt::ToolBarArea toolBarArea,
                                   QTabWidget *tabWidget)
{
    auto *toolBar = new TabToolBar(area, tabWidget, this);
    toolBar->setObjectName(QLatin1String(objectName));
    addToolBar(toolBarArea, toolBar);
    m_dockToolBars.insert(area, toolBar);
}

void TabMainWindow::addPage(MainWindowPage *page, bool activate)
{
    m_pageTabs->show();
    // Added hidden; pageSwitched shows them when the page becomes current. This must come before
    // addTab, because adding the first tab makes it current at once.
    for (QToolBar *toolBar : page->toolBars()) {
        toolBar->hide();
        addToolBar(Qt::TopToolBarArea, toolBar);
    }
    m_pageTabs->addTab(page, QString());
    // A page may come marked: its document was modified before it was shown.
    showPageTitle(page, page->isModified());
    if (activate) {
        m_pageTabs->setCurrentWidget(page);
        // Called here as well as in pageSwitched, because setCurrentWidget sends no signal when
        // the page is already current.
        detachFindBar();
    }
}

void TabMainWindow::removePage(MainWindowPage *page)
{
    // Held no longer: the page is on its way out and is never called again.
    if (m_activeView == page)
        m_activeView = nullptr;
    // Hidden until the page deletes them.
    for (QToolBar *toolBar : page->toolBars())
        removeToolBar(toolBar);
    // Takes the tab out but does not delete the page; the page's owner does that. When the page
    // was current, this can call pageSwitched while m_currentPage still points to it, so the page
    // must be alive here.
    m_pageTabs->removeTab(m_pageTabs->indexOf(page));
}

void TabMainWindow::setCurrentPage(MainWindowPage *page)
{
    m_pageTabs->setCurrentWidget(page);
    detachFindBar();
}

QList<MainWindowPage *> TabMainWindow::pages() const
{
    QList<MainWindowPage *> pages;
    // The cast relies on addPage putting nothing but MainWindowPage objects into the tabs.
    for (int i = 0; i < m_pageTabs->count(); ++i)
        pages << static_cast<MainWindowPage *>(m_pageTabs->widget(i));
    return pages;
}

bool TabMainWindow::closeAllPages()
{
    // Deleting a page also removes its tab, so index 0 is the next page each time. When a page
    // refuses to close, the loop ends: the pages before it are gone, and it and those after it
    // stay open.
    while (QWidget *page = m_pageTabs->widget(0)) {
        if (!page->close())
            return false;
        delete page;
    }
    return true;
}

void TabMainWindow::setPageModified(MainWindowPage *page, bool modified)
{
    showPageTitle(page, modified);
    // Counts changes, not states, so a page must report a change just once. Two reports of true
    // and one of false would leave the count at 1 and Save All enabled.
    m_modifiedPages += modified ? 1 : -1;
    emit canSaveAll(m_modifiedPages != 0);
}

void TabMainWindow::showPageTitle(MainWindowPage *page, bool modified)
{
    const int index = m_pageTabs->indexOf(page);
    if (index < 0)
        return;
    const QString title = page->windowTitle();
    const QFontMetrics metrics(m_pageTabs->tabBar()->font());
    // The limit is a width in pixels: at an average character width of 7, the title gets 40 * 7 =
    // 280. Narrow letters may thus show more than 40 characters.
    const QString shown = metrics.elidedText(title, Qt::ElideMiddle, metrics.averageCharWidth() * tabTitleLength);
    // The mark is added after the title is shortened, so it is never cut off. The tool tip below
    // gives the full title when the tab does not.
    m_pageTabs->setTabText(index, shown + (modified ? QStringLiteral("*") : QString()));
    m_pageTabs->setTabToolTip(index, shown == title ? QString() : title);
}

void TabMainWindow::setActiveView(MainWindowView *view)
{
    m_activeView = view;
    view->activate();
}

void TabMainWindow::setActivePage(MainWindowPage *page)
{
    setActiveView(page);
    if (m_currentDock) {
        // The dock is forgotten at once, though it stays in view until the timer runs out, so
        // activating another page does not start the timer again.
        m_currentDock->startHideTimer();
        m_currentDock = nullptr;
    }
}

void TabMainWindow::addDock(int area, TabDockWidget *dock)
{
    // A new dock starts out of sight and is given to its area's tool bar, which must have been
    // made by createDockArea.
    dock->hide();
    m_dockToolBars.value(area)->addDock(dock);
    dock->setArea(area);
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
}

void TabMainWindow::toggleAutoHide(int area)
{
    // An area without a tool bar gives null and is passed over.
    if (TabToolBar *toolBar = m_dockToolBars.value(area))
        toolBar->toggleAutoHide();
}

void TabMainWindow::showDock(TabDockWidget *dock)
{
    // A dock coming into view first sends away the current one of its own area; docks of other
    // areas are not touched here.
    if (!dock->isVisible())
        m_dockToolBars.value(dock->area())->hideCurrentDock();
    // A shown dock is slid in as well: that calls off a slide out on its way.
    dock->slideIn();
    m_currentDock = dock;
}

QRect TabMainWindow::dockingRect() const
{
    // The splitter fills the central widget without margins, so a rectangle from (0, 0) with its
    // size is valid in the coordinates of the docks, which are children of that widget.
    return QRect(QPoint(0, 0), m_dockingSplitter->size());
}

void TabMainWindow::installFindBars(PageFindBars *findBars)
{
    m_findBars = findBars;
    for (QWidget *bar : {static_cast<QWidget *>(findBars->findBar()), static_cast<QWidget *>(findBars->replaceBar()),
                         static_cast<QWidget *>(findBars->projectBar())}) {
        // The bars sit below the page frame inside the page area, whereas the result pane gets a
        // splitter part of its own under it, which the user can resize.
        bar->hide();
        m_pageAreaLayout->addWidget(bar);
    }
    findBars->resultPane()->hide();
    m_pageSplitter->addWidget(findBars->resultPane());
}

void TabMainWindow::saveAll()
{
    QSet<const QObject *> saved;
    for (MainWindowPage *page : pages()) {
        const QObject *document = page->savedDocument();
        // Pages that share a document save it once: with two pages on one document, the second is
        // skipped. A page without a document is saved regardless, even when another null is
        // already in the set.
        if (document && saved.contains(document))
            continue;
        saved.insert(document);
        page->save();
    }
}

void TabMainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The rectangles of the shown dock depend on the window's size and are computed again; hidden
    // docks do this when they next slide in.
    if (m_currentDock)
        m_currentDock->updateGeometries();
}

void TabMainWindow::pageSwitched(int index)
{
    // The tab widget gives -1 when its last tab is gone. The empty tab widget is hidden, leaving
    // the dark frame.
    if (index < 0) {
        m_currentPage = nullptr;
        m_pageTabs->hide();
        updateActions();
    } else {
        // m_currentPage still names the page being left, whose tool bars must go before the new
        // page's are shown.
        if (m_currentPage) {
            for (QToolBar *toolBar : m_currentPage->toolBars())
                toolBar->hide();
        }
        m_currentPage = static_cast<MainWindowPage *>(m_pageTabs->widget(index));
        m_currentPage->setFocus(Qt::OtherFocusReason);
        for (QToolBar *toolBar : m_currentPage->toolBars())
            toolBar->show();
    }
    detachFindBar();
}

void TabMainWindow::closePage()
{
    // close may be refused by the page, for example over unsaved changes, so nothing is removed
    // here.
    if (m_currentPage)
        m_currentPage->close();
}

void TabMainWindow::detachFindBar()
{
    // Pages may be switched before installFindBars has been called.
    if (m_findBars)
        m_findBars->detachEditor();
}
