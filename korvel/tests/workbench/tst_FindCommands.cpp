// The find commands of the Edit menu on the find widgets that the source editor
// plugs into the window frame, and the frame letting go of the find bar's editor
// whenever the current page changes.
#include "WorkbenchTestSupport.h"

#include "workbench/MainWindow.h"
#include "workbench/PageFindBars.h"

#include <QToolButton>
#include <QtTest>

// Find widgets that record what the window asks of them; once placed, the
// window owns the widgets.
class RecordingFindBars : public PageFindBars
{
public:
    QToolBar *find = new QToolBar(QStringLiteral("find"));
    QToolBar *replace = new QToolBar(QStringLiteral("replace"));
    QToolBar *project = new QToolBar(QStringLiteral("project"));
    QWidget *results = new QWidget;
    // A child of the find bar, so it goes wherever that bar is placed and is deleted with it; the
    // other four widgets start without a parent.
    QToolButton *scope = new QToolButton(find);
    // Holds the names of the recorded calls in the order they came, so a test can compare the
    // whole sequence.
    QStringList calls;

    // A tool button that is not checkable ignores setChecked(), and the project search test reads
    // the checked state.
    RecordingFindBars() { scope->setCheckable(true); }

    QToolBar *findBar() const override { return find; }
    QToolBar *replaceBar() const override { return replace; }
    QToolBar *projectBar() const override { return project; }
    QWidget *resultPane() const override { return results; }
    QAbstractButton *scopeButton() const override { return scope; }
    // Shows the find bar only, so a replace bar that appears along with it was shown by the
    // window.
    void showFor() override
    {
        calls << "showFor";
        find->show();
    }
    void detachEditor() override { calls << "detachEditor"; }
    void findNext() override { calls << "findNext"; }
    void findPrevious() override { calls << "findPrevious"; }
    void clearResults() override
    {
        calls << "clearResults";
        results->hide();
    }
};

// Triggers the window's actions and reads the outcome from the recorded calls and the state of the
// widgets. Each test gets a fresh window and fresh bars.
class FindCommandsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<RecordingFindBars> m_bars;

private slots:
    void init()
    {
        clearSettings();
        m_window = std::make_unique<MainWindow>();
        m_bars = std::make_unique<RecordingFindBars>();
        m_window->installFindBars(m_bars.get());
        m_window->show();
        // trigger() does nothing on a disabled action, so all are enabled here whatever state the
        // window gave them.
        for (int which = 0; which < MainWindow::ActionCount; ++which)
            m_window->action(MainWindow::Action(which))->setEnabled(true);
    }
    void cleanup()
    {
        // The window was handed a plain pointer to the bars, so it has to go while they still
        // exist.
        m_window.reset();
        m_bars.reset();
    }

    void theBarsArePlacedHidden()
    {
        for (QWidget *widget : {static_cast<QWidget *>(m_bars->find), static_cast<QWidget *>(m_bars->replace),
                                static_cast<QWidget *>(m_bars->project), m_bars->results}) {
            // isHidden() reads the widget's own state, whereas isVisible() would also be false
            // because of a hidden parent.
            QVERIFY(widget->isHidden());
            QVERIFY(m_window->isAncestorOf(widget));
        }
    }

    void findNextOnlyWhileTheFindBarIsOpen()
    {
        m_window->action(MainWindow::FindNext)->trigger();
        m_window->action(MainWindow::FindPrevious)->trigger();
        QVERIFY(m_bars->calls.isEmpty());
        m_window->action(MainWindow::FindReplace)->trigger();
        QVERIFY(!m_bars->find->isHidden());
        QVERIFY(!m_bars->replace->isHidden());
        m_window->action(MainWindow::FindNext)->trigger();
        m_window->action(MainWindow::FindPrevious)->trigger();
        // The exact list also shows that the two triggers before the bar opened left nothing
        // behind.
        QCOMPARE(m_bars->calls, (QStringList{"showFor", "findNext", "findPrevious"}));
    }

    void projectWideSearchShowsThenHides()
    {
        m_window->action(MainWindow::ProjectSearch)->trigger();
        QVERIFY(!m_bars->project->isHidden());
        QVERIFY(m_bars->scope->isChecked());
        // The same action closes the search again: the first trigger logs showFor, this one
        // clearResults.
        m_window->action(MainWindow::ProjectSearch)->trigger();
        QVERIFY(m_bars->project->isHidden());
        QVERIFY(!m_bars->scope->isChecked());
        QCOMPARE(m_bars->calls, (QStringList{"showFor", "clearResults"}));
    }

    void changingTheCurrentPageDetachesTheEditor()
    {
        auto *first = new TestPage(m_window.get(), QStringLiteral("first"));
        auto *second = new TestPage(m_window.get(), QStringLiteral("second"));
        m_window->addPage(first, true);
        m_window->addPage(second, false);
        // Drops whatever adding the pages recorded, so that only the page change below can supply
        // the call.
        m_bars->calls.clear();
        m_window->setCurrentPage(second);
        QVERIFY(m_bars->calls.contains("detachEditor"));
        m_bars->calls.clear();
        // The second page is the current one, so closing it changes the current page again.
        QVERIFY(second->close());
        QVERIFY(m_bars->calls.contains("detachEditor"));
    }
};

QTEST_MAIN(FindCommandsTest)
#include "tst_FindCommands.moc"
