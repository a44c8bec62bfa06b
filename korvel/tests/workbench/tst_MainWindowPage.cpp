// The page and view bases in the main window: the modified mark and Save All,
// activation on focus, the page tabs and their tool bars, closing.
#include "WorkbenchTestSupport.h"

#include "workbench/MainWindow.h"
#include "workbench/TabDockWidget.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

// Drives a MainWindow with TestPage objects and checks what the window does as pages are marked,
// focused, switched and closed. Each test builds its own window on the stack, creates its pages
// with new and hands them over through addPage, whose second argument makes the page current when
// true. Input goes in through page methods, focus changes or triggered actions; results are read
// back from tab texts, signals, tool bars and the calls a TestPage records. Tests that expect
// something to be visible show the window first, since a child of a hidden window never counts as
// visible.
class MainWindowPageTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row, so no window starts from
    // settings left by the run before.
    void init() { clearSettings(); }

    // Both setters reach the same mark: setUnModified(false) marks as setModified(true) does, and
    // setUnModified(true) clears it. A repeated call must not count the page twice, or the count
    // would stay above zero after a single clearing.
    void modifiedMarkIsCountedOnce()
    {
        MainWindow window;
        auto *topology = new TestPage(&window, QStringLiteral("Topology"));
        auto *other = new TestPage(&window, QStringLiteral("Other"));
        window.addPage(topology, true);
        window.addPage(other, false);
        QSignalSpy canSaveAll(&window, &TabMainWindow::canSaveAll);
        QTabWidget *tabs = window.pageTabs();

        topology->setModified(true);
        topology->setModified(true);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Topology*"));
        QCOMPARE(window.modifiedPageCount(), 1);
        QVERIFY(window.action(MainWindow::SaveAll)->isEnabled());
        other->setUnModified(false);
        other->setUnModified(false);
        QCOMPARE(tabs->tabText(1), QStringLiteral("Other*"));
        QCOMPARE(window.modifiedPageCount(), 2);

        topology->setUnModified(true);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Topology"));
        QVERIFY(window.action(MainWindow::SaveAll)->isEnabled());
        other->setModified(false);
        QCOMPARE(tabs->tabText(1), QStringLiteral("Other"));
        QCOMPARE(window.modifiedPageCount(), 0);
        QVERIFY(!window.action(MainWindow::SaveAll)->isEnabled());

        QList<bool> announced;
        for (const QList<QVariant> &call : canSaveAll)
            announced << call.at(0).toBool();
        // Six calls give four signals, as the two repeated ones change nothing. The third true
        // comes from clearing Topology while Other is still marked; only the last clearing, from
        // one marked page to none, announces false.
        QCOMPARE(announced, (QList<bool>{true, true, true, false}));
    }

    void closingAMarkedPageLowersTheCount()
    {
        MainWindow window;
        auto *page = new TestPage(&window, QStringLiteral("Page"));
        window.addPage(page, true);
        page->setModified(true);
        QSignalSpy canSaveAll(&window, &TabMainWindow::canSaveAll);
        // QPointer turns null when the page is destroyed, so the check below never touches a
        // dangling pointer.
        QPointer<TestPage> watched(page);
        QVERIFY(page->close());
        QCOMPARE(canSaveAll.count(), 1);
        QCOMPARE(canSaveAll.at(0).at(0).toBool(), false);
        QCOMPARE(window.pageTabs()->count(), 0);
        QVERIFY(!window.pageTabs()->isVisible());
        // A deferred deletion waits for event delivery, and no event loop runs here, so it is sent
        // by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watched.isNull());
    }

    // The page has to be asked before anything is taken down: removing the tab, the tool bars or
    // the mark first would leave a page that stays open without them.
    void refusedCloseKeepsTabToolBarsAndMark()
    {
        MainWindow window;
        window.show();
        auto *page = new TestPage(&window, QStringLiteral("Stubborn"), 1);
        window.addPage(page, true);
        page->setModified(true);
        page->refuseClose = true;
        QVERIFY(!page->close());
        QCOMPARE(window.pageTabs()->tabText(0), QStringLiteral("Stubborn*"));
        QCOMPARE(window.modifiedPageCount(), 1);
        QCOMPARE(window.toolBarArea(page->toolBars().first()), Qt::TopToolBarArea);
        QVERIFY(page->toolBars().first()->isVisible());
        page->refuseClose = false;
    }

    // Focus moves from one child to another of the same page, and each move counts as an
    // activation even though the page is already the active view. Exactly three also means that
    // adding the page as current does not activate it.
    void focusInAWatchedChildActivatesEachTime()
    {
        MainWindow window;
        auto *page = new TestPage(&window, QStringLiteral("Page"));
        window.addPage(page, true);
        giveFocus(page->edit);
        giveFocus(page->other);
        giveFocus(page->edit);
        QCOMPARE(page->activations, 3);
        QCOMPARE(window.activeView(), page);
    }

    // The edit commands reach the active view; context help and Save the current page.
    void editCommandsGoToTheActiveView()
    {
        MainWindow window;
        auto *page = new TestPage(&window, QStringLiteral("Page"));
        window.addPage(page, true);
        const QList<MainWindow::Action> edits{MainWindow::Undo, MainWindow::Redo, MainWindow::Cut,
                                              MainWindow::Copy, MainWindow::Paste, MainWindow::Delete,
                                              MainWindow::SelectAll, MainWindow::ContextHelp, MainWindow::Save};
        for (MainWindow::Action edit : edits)
            window.action(edit)->trigger();
        // Without an active view only the current page's commands arrive.
        QCOMPARE(page->calls, (QStringList{"contextHelp", "save"}));
        // Drops the two calls of the first round, so the second comparison sees only what the same
        // nine actions do once the page is active, in the order they were triggered.
        page->calls.clear();
        giveFocus(page->edit);
        for (MainWindow::Action edit : edits)
            window.action(edit)->trigger();
        QCOMPARE(page->calls, (QStringList{"undo", "redo", "cut", "copy", "paste", "deleteSelected", "selectAll",
                                           "contextHelp", "save"}));
    }

    // A page deleted on close is never called again: the window lets go of it.
    void closedActivePageIsNeverCalled()
    {
        MainWindow window;
        auto *page = new TestPage(&window, QStringLiteral("Page"));
        window.addPage(page, true);
        giveFocus(page->edit);
        QVERIFY(page->close());
        // The cast gives QCOMPARE two operands of the same pointer type.
        QCOMPARE(window.activeView(), static_cast<MainWindowView *>(nullptr));
        // Deletes the page at once instead of waiting for a deferred deletion, so a pointer the
        // window still held would now dangle. The triggers below have no check after them: the
        // test passes by getting through them.
        delete page;
        // Enabled by hand so that a disabled state left by the close cannot keep the trigger from
        // arriving.
        window.action(MainWindow::Undo)->setEnabled(true);
        window.action(MainWindow::Undo)->trigger();
        window.action(MainWindow::ContextHelp)->trigger();
    }

    // However a page goes, closed or deleted, its tool bars go with it and the
    // other page keeps its own.
    void aGonePageLeavesNoToolBar_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("closed") << true;
        QTest::newRow("deleted") << false;
    }
    void aGonePageLeavesNoToolBar()
    {
        QFETCH(bool, closed);
        MainWindow window;
        window.show();
        auto *other = new TestPage(&window, QStringLiteral("Stays"), 1);
        auto *page = new TestPage(&window, QStringLiteral("Goes"), 2);
        window.addPage(other, true);
        window.addPage(page, true);
        // The bars are collected while the page exists, because it cannot be asked for them
        // afterwards.
        QList<QPointer<QToolBar>> bars;
        for (QToolBar *bar : page->toolBars())
            bars << bar;
        if (closed)
            QVERIFY(page->close());
        else
            delete page;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<QToolBar> &bar : bars)
            QVERIFY(bar.isNull());
        QStringList left;
        for (QToolBar *bar : window.findChildren<QToolBar *>())
            left << bar->windowTitle();
        // The filter matches substrings, so a bar counts as left behind when the page's title is
        // any part of its window title.
        QCOMPARE(left.filter(QStringLiteral("Goes")), QStringList());
        // The page that went was the current one, so the window has to fall back to the remaining
        // page.
        QCOMPARE(window.currentPage(), other);
        QVERIFY(other->toolBars().first()->isVisible());
    }

    void onlyTheCurrentPagesToolBarsShow()
    {
        MainWindow window;
        window.show();
        auto *first = new TestPage(&window, QStringLiteral("First"), 2);
        auto *second = new TestPage(&window, QStringLiteral("Second"), 1);
        window.addPage(first, true);
        window.addPage(second, true);
        auto shown = [](TestPage *page) {
            QList<bool> visible;
            for (QToolBar *bar : page->toolBars())
                visible << bar->isVisible();
            return visible;
        };
        // The third constructor argument sets how many tool bars a page has, here two for the
        // first and one for the second. Adding the second page as current has already hidden the
        // first page's bars.
        QCOMPARE(shown(first), (QList<bool>{false, false}));
        QCOMPARE(shown(second), (QList<bool>{true}));
        window.setCurrentPage(first);
        QCOMPARE(shown(first), (QList<bool>{true, true}));
        QCOMPARE(shown(second), (QList<bool>{false}));
        for (QToolBar *bar : first->toolBars())
            QCOMPARE(window.toolBarArea(bar), Qt::TopToolBarArea);

        // Closing the current page makes the other current with only its tool bars.
        QVERIFY(first->close());
        QCOMPARE(window.currentPage(), second);
        QCOMPARE(shown(second), (QList<bool>{true}));

        // The last page going hides the tabs and sets the actions for no page.
        for (MainWindow::Action action : {MainWindow::Save, MainWindow::Close, MainWindow::Undo, MainWindow::Redo,
                                          MainWindow::Cut, MainWindow::Copy, MainWindow::Paste, MainWindow::Delete,
                                          MainWindow::SelectAll})
            window.action(action)->setEnabled(true);
        // The actions above are switched on and the label filled before the close, so that the
        // disabled actions and the empty text found afterwards can only come from the last page
        // going.
        window.statusLabel()->setText(QStringLiteral("Ln 1\tCol 1\t"));
        QVERIFY(second->close());
        QVERIFY(!window.pageTabs()->isVisible());
        QCOMPARE(window.currentPage(), static_cast<MainWindowPage *>(nullptr));
        for (MainWindow::Action action : {MainWindow::Save, MainWindow::Close, MainWindow::Undo, MainWindow::Redo,
                                          MainWindow::Cut, MainWindow::Copy, MainWindow::Paste, MainWindow::Delete,
                                          MainWindow::SelectAll})
            QVERIFY(!window.action(action)->isEnabled());
        QCOMPARE(window.statusLabel()->text(), QString());
    }

    void closeAllPagesStopsAtTheFirstRefusal()
    {
        MainWindow window;
        QList<QPointer<TestPage>> pages;
        for (const char *title : {"one", "two", "three"}) {
            pages << new TestPage(&window, QLatin1String(title));
            window.addPage(pages.last(), true);
        }
        pages[1]->refuseClose = true;
        QVERIFY(!window.closeAllPages());
        // No deferred deletion is sent here, so a closed page must already be destroyed when
        // closeAllPages returns.
        QVERIFY(pages[0].isNull());
        // Page one closed before the refusal and stays gone, while page three, behind the refusing
        // page, is left open although it would have agreed.
        QCOMPARE(window.pages(), (QList<MainWindowPage *>{pages[1], pages[2]}));

        pages[1]->refuseClose = false;
        QVERIFY(window.closeAllPages());
        QVERIFY(pages[1].isNull() && pages[2].isNull());
        QVERIFY(window.pages().isEmpty());
    }

    void saveAllSavesEveryPageInTabOrder()
    {
        MainWindow window;
        auto *first = new TestPage(&window, QStringLiteral("First"));
        auto *second = new TestPage(&window, QStringLiteral("Second"));
        window.addPage(first, false);
        window.addPage(second, false);
        // One marked page is enough to enable Save All. The first page is not marked, yet it is
        // saved as well.
        second->setModified(true);
        window.action(MainWindow::SaveAll)->trigger();
        QCOMPARE(first->calls, (QStringList{"save"}));
        QCOMPARE(second->calls, (QStringList{"save"}));
    }

    // A click into a page lets a slid-in dock slide out a second later.
    void activatingAPageStartsTheDocksHideTimer()
    {
        MainWindow window;
        window.resize(900, 700);
        window.show();
        auto *page = new TestPage(&window, QStringLiteral("Page"));
        window.addPage(page, true);
        TabDockWidget *output = window.dock(MainWindow::OutputDock);
        window.showDock(output);
        QCOMPARE(window.currentDock(), output);
        giveFocus(page->edit);
        // The window lets go of the dock as soon as the page is activated, while the dock itself
        // stays until its timer has run out.
        QCOMPARE(window.currentDock(), static_cast<TabDockWidget *>(nullptr));
        QVERIFY(output->hideTimer().isActive());
        QCOMPARE(output->hideTimer().interval(), 1000);
        // The wait processes events so that the timer can fire; 3000 ms covers the 1000 ms
        // interval and leaves time for the dock to disappear.
        QTRY_VERIFY_WITH_TIMEOUT(!output->isVisible(), 3000);
    }
};

QTEST_MAIN(MainWindowPageTest)
#include "tst_MainWindowPage.moc"
