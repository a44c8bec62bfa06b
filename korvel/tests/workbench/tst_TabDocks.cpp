// The auto-hiding docks of the main window: the side bars and their tabs, the
// slide rectangles, clicks on tabs, the hide timer, pinning and resizing.
#include "WorkbenchTestSupport.h"

#include "workbench/MainWindow.h"
#include "workbench/TabDockWidget.h"
#include "workbench/TabToolBar.h"

#include <QStyle>
#include <QTabWidget>
#include <QtTest>

namespace {

// Checks how the docks at the main window's edges slide in, slide out and get pinned. Each test
// gets a fresh, exposed window; most press a tab through clickTab or call the window directly,
// then read the current dock, the geometry and the hide timer. Slides take time, so their end is
// awaited with the QTRY macros, while a plain comparison right after a click states what must
// already hold at that moment. Expected rectangles are built from their corner pixels.
QRect corners(int left, int top, int right, int bottom)
{
    // Both corner points belong to the rectangle, so its width is right - left + 1: from 2 to 22
    // is 21 pixels.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

class TabDocksTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> m_window;

    TabToolBar *bar(Qt::DockWidgetArea area) const { return m_window->dockToolBar(area); }
    TabDockWidget *dock(MainWindow::Dock which) const { return m_window->dock(which); }

    // Presses the left button in the middle of the dock's tab on its side bar.
    void clickTab(MainWindow::Dock which)
    {
        TabDockWidget *target = dock(which);
        // The bar is found from the dock's own area, so a test names only the dock. If the bar has
        // no tab for it, nothing is pressed.
        TabToolBar *side = bar(Qt::DockWidgetArea(target->area()));
        for (const TabToolBar::DockTab &tab : side->tabs()) {
            if (tab.dock == target)
                QTest::mousePress(side, Qt::LeftButton, Qt::NoModifier, tab.rect.center());
        }
    }

private slots:
    void init()
    {
        // Settings are cleared before the window is constructed, so nothing stored by an earlier
        // test can shape it.
        clearSettings();
        m_window = std::make_unique<MainWindow>();
        m_window->resize(1000, 700);
        m_window->show();
        // Visibility, focus and geometry checks need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void leftAreaStartsPinnedWithFilesCurrent()
    {
        QTabWidget *left = bar(Qt::LeftDockWidgetArea)->tabWidget();
        QVERIFY(!bar(Qt::LeftDockWidgetArea)->isAutoHide());
        QVERIFY(left->isVisible());
        QCOMPARE(left->count(), 5);
        QCOMPARE(left->currentWidget(), dock(MainWindow::FilesDock));
        QCOMPARE(left->tabText(4), QStringLiteral("Mem-Groups"));
        for (MainWindow::Dock hidden : {MainWindow::OutputDock, MainWindow::ErrorsDock, MainWindow::PropertiesDock})
            QVERIFY(!dock(hidden)->isVisible());
        QVERIFY(bar(Qt::BottomDockWidgetArea)->isAutoHide());
        QVERIFY(bar(Qt::RightDockWidgetArea)->isAutoHide());
        // A pinned dock does not count as current: Files is showing, yet there is no current dock.
        QCOMPARE(m_window->currentDock(), static_cast<TabDockWidget *>(nullptr));
    }

    void sideBarsAre22WideInAutoHideAndNothingWhenPinned()
    {
        QCOMPARE(bar(Qt::RightDockWidgetArea)->sizeHint(), QSize(22, 22));
        QCOMPARE(bar(Qt::BottomDockWidgetArea)->sizeHint(), QSize(22, 22));
        QCOMPARE(bar(Qt::LeftDockWidgetArea)->sizeHint(), QSize(0, 0));
        // The side bar and the tab widget take turns: unpinning gives the bar its 22 pixels and
        // hides the tab widget.
        m_window->toggleAutoHide(Qt::LeftDockWidgetArea);
        QCOMPARE(bar(Qt::LeftDockWidgetArea)->sizeHint(), QSize(22, 22));
        QVERIFY(bar(Qt::LeftDockWidgetArea)->isVisible());
        QVERIFY(!bar(Qt::LeftDockWidgetArea)->tabWidget()->isVisible());
    }

    void tabsFollowOneAnotherAlongTheEdge()
    {
        TabToolBar *bottom = bar(Qt::BottomDockWidgetArea);
        const QFontMetrics metrics(bottom->font());
        // The title, 10 more or the style's room around a tab's text, and the icon.
        const int padding = bottom->tabPadding();
        QVERIFY(padding >= 10);
        // Ten is the lower limit: a style asking for 4 gives 10, one asking for 24 gives 24.
        QCOMPARE(padding, qMax(10, bottom->style()->pixelMetric(QStyle::PM_TabBarTabHSpace)));
        auto length = [&](TabDockWidget *d) {
            // TextShowMnemonic keeps an ampersand that marks a shortcut out of the measured width.
            int l = metrics.size(Qt::TextShowMnemonic, d->windowTitle()).width() + padding;
            return d->windowIcon().isNull() ? l : l + bottom->iconSize().width();
        };
        const int output = length(dock(MainWindow::OutputDock));
        const int errors = length(dock(MainWindow::ErrorsDock));
        // Shows that the Output dock has an icon and that its width is counted in the tab's
        // length.
        QVERIFY(output > metrics.size(Qt::TextShowMnemonic, QStringLiteral("Output")).width() + padding);
        // Tabs start 3 pixels along the bar and touch without overlapping: with a length of 80 the
        // first covers 3 to 82 and the second starts at 83.
        QCOMPARE(bottom->tabs().at(0).rect, corners(3, 2, 3 + output - 1, 22));
        QCOMPARE(bottom->tabs().at(1).rect, corners(3 + output, 2, 3 + output + errors - 1, 22));

        TabToolBar *right = bar(Qt::RightDockWidgetArea);
        const int properties = metrics.size(Qt::TextShowMnemonic, QStringLiteral("Properties")).width() + padding;
        // On a vertical bar the length runs downwards, so the two axes change places. The
        // Properties and Files tabs are measured without an icon.
        QCOMPARE(right->tabs().at(0).rect, corners(2, 3, 22, 3 + properties - 1));

        m_window->toggleAutoHide(Qt::LeftDockWidgetArea);
        const int files = metrics.size(Qt::TextShowMnemonic, QStringLiteral("Files")).width() + padding;
        // The left bar's tabs are as thick as the right bar's, but lie 4 pixels further left,
        // starting outside the bar.
        QCOMPARE(bar(Qt::LeftDockWidgetArea)->tabs().at(0).rect, corners(-2, 3, 18, 3 + files - 1));
    }

    void slideRectanglesLieAgainstTheirEdge()
    {
        m_window->toggleAutoHide(Qt::LeftDockWidgetArea);
        // Unpinning changes the layout, which must settle before the docking rectangle is read,
        // since all expected values derive from its width and height.
        m_window->layout()->activate();
        QCoreApplication::processEvents();
        const QRect docking = m_window->dockingRect();
        const int w = docking.width(), h = docking.height();
        struct Case
        {
            MainWindow::Dock dock;
            std::function<QRect(QSize)> shown;
            std::function<QRect(QSize)> hidden;
        };
        // Shown and hidden places share one line of pixels at the edge. With a docking width of
        // 900 and a hint width of 200, Properties is shown from 699 to 899 and hidden from 899 to
        // 1099. Along the edge a dock fills the full length.
        const QList<Case> cases{
            {MainWindow::FilesDock, [&](QSize s) { return corners(0, 0, s.width(), h - 1); },
             [&](QSize s) { return corners(-s.width(), 0, 0, h - 1); }},
            {MainWindow::PropertiesDock, [&](QSize s) { return corners(w - 1 - s.width(), 0, w - 1, h - 1); },
             [&](QSize s) { return corners(w - 1, 0, w - 1 + s.width(), h - 1); }},
            {MainWindow::OutputDock, [&](QSize s) { return corners(0, h - 1 - s.height(), w - 1, h - 1); },
             [&](QSize s) { return corners(0, h - 1, w - 1, h - 1 + s.height()); }},
        };
        for (const Case &c : cases) {
            TabDockWidget *d = dock(c.dock);
            d->updateGeometries();
            QCOMPARE(d->shownGeometry(), c.shown(d->sizeHint()));
            QCOMPARE(d->hiddenGeometry(), c.hidden(d->sizeHint()));
            // The dock stands at its shown place here although no tab was clicked.
            QCOMPARE(d->geometry(), d->shownGeometry());
        }
    }

    void clickingATabSlidesItsDockIn()
    {
        TabDockWidget *properties = dock(MainWindow::PropertiesDock);
        clickTab(MainWindow::PropertiesDock);
        QVERIFY(properties->isVisible());
        QCOMPARE(m_window->currentDock(), properties);
        // The attribute is set while a dock is in and cleared as soon as it starts to leave. It
        // stops mouse events the dock ignores from passing to its parent.
        QVERIFY(properties->testAttribute(Qt::WA_NoMousePropagation));
        QTRY_COMPARE(properties->geometry(), properties->shownGeometry());

        // Again on the same tab: nothing moves.
        clickTab(MainWindow::PropertiesDock);
        // Compared without waiting, so a slide started afresh by the second click would be
        // noticed.
        QCOMPARE(properties->geometry(), properties->shownGeometry());
        QCOMPARE(m_window->currentDock(), properties);

        // A click beside every tab does nothing.
        QTest::mousePress(bar(Qt::RightDockWidgetArea), Qt::LeftButton, Qt::NoModifier, QPoint(10, 600));
        QCOMPARE(m_window->currentDock(), properties);
    }

    void anotherTabOfTheSameAreaHidesTheFirstAtOnce()
    {
        clickTab(MainWindow::OutputDock);
        QTRY_COMPARE(dock(MainWindow::OutputDock)->geometry(), dock(MainWindow::OutputDock)->shownGeometry());
        clickTab(MainWindow::ErrorsDock);
        // No waiting here: a dock that gives way to another in its own area disappears without
        // sliding.
        QVERIFY(!dock(MainWindow::OutputDock)->isVisible());
        QVERIFY(dock(MainWindow::ErrorsDock)->isVisible());
        QCOMPARE(m_window->currentDock(), dock(MainWindow::ErrorsDock));
    }

    void aTabOfAnotherAreaSlidesTheFirstOut()
    {
        TabDockWidget *output = dock(MainWindow::OutputDock);
        clickTab(MainWindow::OutputDock);
        QTRY_COMPARE(output->geometry(), output->shownGeometry());
        clickTab(MainWindow::PropertiesDock);
        // Right after the click the dock is still visible, since it slides out over time. It has
        // already lost its attribute, and it is hidden only once the slide ends.
        QVERIFY(output->isVisible());
        QVERIFY(!output->testAttribute(Qt::WA_NoMousePropagation));
        QTRY_VERIFY(!output->isVisible());
        QCOMPARE(output->geometry(), output->hiddenGeometry());
        QCOMPARE(m_window->currentDock(), dock(MainWindow::PropertiesDock));
    }

    void clickingTheTabWithinTheHideSecondKeepsTheDock()
    {
        auto *page = new TestPage(m_window.get(), QStringLiteral("Page"));
        m_window->addPage(page, true);
        TabDockWidget *properties = dock(MainWindow::PropertiesDock);
        clickTab(MainWindow::PropertiesDock);
        // Focus moving to the page starts the hide timer and clears the current dock at once,
        // although the dock can still be seen.
        giveFocus(page->edit);
        QVERIFY(properties->hideTimer().isActive());
        QCOMPARE(m_window->currentDock(), static_cast<TabDockWidget *>(nullptr));
        clickTab(MainWindow::PropertiesDock);
        QVERIFY(!properties->hideTimer().isActive());
        QCOMPARE(m_window->currentDock(), properties);
        // Waits longer than the hide second, so a timer that had not been stopped would have
        // fired.
        QTest::qWait(1200);
        QVERIFY(properties->isVisible());
    }

    // The empty Properties dock slides out when nothing is selected, and its tab
    // brings it back in afterwards.
    void selectingNothingLetsThePropertiesDockSlideOut()
    {
        TabDockWidget *properties = dock(MainWindow::PropertiesDock);
        clickTab(MainWindow::PropertiesDock);
        connect(m_window.get(), SIGNAL(objectSelected(PXObject *)), m_window.get(),
                SLOT(displayProperties(PXObject *)));
        m_window->selectObject(nullptr);
        QVERIFY(properties->hideTimer().isActive());
        // The limit covers both the hide timer and the slide that follows it.
        QTRY_VERIFY_WITH_TIMEOUT(!properties->isVisible(), 3000);
        clickTab(MainWindow::PropertiesDock);
        QVERIFY(properties->isVisible());
    }

    void resizingKeepsASlidInDockAgainstItsEdge()
    {
        TabDockWidget *properties = dock(MainWindow::PropertiesDock);
        clickTab(MainWindow::PropertiesDock);
        // The slide in must end before the resize, or the geometry compared below could still be
        // moving.
        QTRY_COMPARE(properties->geometry(), properties->shownGeometry());
        m_window->resize(1200, 800);
        // The window started 1000 wide, so a docking rectangle wider than that proves the new size
        // has reached the layout.
        QTRY_COMPARE(m_window->dockingRect().width() > 1000, true);
        const QRect docking = m_window->dockingRect();
        QCOMPARE(properties->geometry(), properties->shownGeometry());
        QCOMPARE(properties->geometry().right(), docking.right());
        // The extra pixel comes from counting both corners: a hint of 250 gives a dock 251 wide.
        QCOMPARE(properties->geometry().width(), properties->sizeHint().width() + 1);
        QCOMPARE(properties->geometry().height(), docking.height());
    }

    void pinningAndUnpinningTheRightArea()
    {
        TabDockWidget *properties = dock(MainWindow::PropertiesDock);
        clickTab(MainWindow::PropertiesDock);
        // Pinning while the dock is slid in moves it into the tab widget as the selected page, and
        // it stops being the current dock.
        m_window->toggleAutoHide(Qt::RightDockWidgetArea);
        QTabWidget *right = bar(Qt::RightDockWidgetArea)->tabWidget();
        QVERIFY(right->isVisible());
        QCOMPARE(right->currentWidget(), properties);
        QVERIFY(!bar(Qt::RightDockWidgetArea)->isVisible());
        QCOMPARE(m_window->currentDock(), static_cast<TabDockWidget *>(nullptr));

        m_window->toggleAutoHide(Qt::RightDockWidgetArea);
        QVERIFY(bar(Qt::RightDockWidgetArea)->isVisible());
        QVERIFY(!right->isVisible());
        // Unpinned, the dock is again a child of the central widget. It is still visible at first
        // and then slides out by itself, as no tab was clicked to keep it.
        QCOMPARE(properties->parentWidget(), m_window->centralWidget());
        QVERIFY(properties->isVisible());
        QTRY_VERIFY(!properties->isVisible());
    }

    void showDockBringsADockForward()
    {
        TabDockWidget *output = dock(MainWindow::OutputDock);
        clickTab(MainWindow::ErrorsDock);
        // Works like a click on the tab: Errors, in the same area, goes at once.
        m_window->showDock(output);
        QVERIFY(!dock(MainWindow::ErrorsDock)->isVisible());
        QVERIFY(output->isVisible());
        QCOMPARE(m_window->currentDock(), output);
        // Asking again for the dock that is already current must leave it so, not toggle it away.
        m_window->showDock(output);
        QCOMPARE(m_window->currentDock(), output);
    }
};

QTEST_MAIN(TabDocksTest)
#include "tst_TabDocks.moc"
