// Closing the main window with the program's own boxes and wizards: each
// dialog gives the keyboard back to the window that had it, so that after the
// New File and Save Project As wizards dismissed with Escape Alt+F4 closes the window, and a close request
// that reaches the window while a dialog of a project operation waits for its
// answer cancels that dialog and closes the window instead of waiting for it.
#include "WorkbenchTestSupport.h"

#include "FakeMake.h"
#include "KorvelMain.h"
#include "dialog/DialogPrompt.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>
#include <QWindow>
#include <QtTest>

namespace {

// A key as the window system delivers it: to the focus widget of the active
// window; lost when no window has the keyboard.
void press(Qt::Key key)
{
    if (QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow())
        QTest::keyClick(target, key);
}

// Escape until the dialog has gone: the first one closes a field's open edit.
void dismissWithEscape()
{
    for (int tries = 0; tries < 3 && QApplication::activeModalWidget(); ++tries)
        press(Qt::Key_Escape);
}

// A close request straight to the window, past any modal window, as a logout
// or a window manager that ignores modality sends it.
void requestClose(QWidget *window)
{
    QCloseEvent closing;
    QCoreApplication::sendEvent(window->windowHandle(), &closing);
}

// Alt+F4 as a window manager sends it: a close request to the active window.
void closeActiveWindow()
{
    if (QWidget *active = QApplication::activeWindow())
        requestClose(active);
}

} // namespace

class TestClosing : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void theKeyboardComesBackAfterEachDialog_data();
    void theKeyboardComesBackAfterEachDialog();
    void closesAfterTwoDialogsDismissedWithEscape();
    void aCloseRequestCancelsTheDialogThatWaits_data();
    void aCloseRequestCancelsTheDialogThatWaits();
    void aCloseRequestDuringABuildStopsIt();

private:
    // Runs the action, and calls act once its dialog has shown and has the
    // keyboard; a dialog still open five seconds later is rejected and named
    // in m_leftOpen.
    void runWhileOpen(MainWindow::Action action, const std::function<void()> &act);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DialogPrompt> m_prompt;
    std::unique_ptr<MainWindow> m_window;
    QStringList m_leftOpen;
};

void TestClosing::init()
{
    clearSettings();
    m_leftOpen.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    m_prompt = std::make_unique<DialogPrompt>();
    PXPrompt::install(m_prompt.get());
    m_window = std::make_unique<MainWindow>();
    plugInLayers(*m_window);
    QMetaObject::invokeMethod(m_window.get(), "openProject", Q_ARG(QString, copySampleProject(*m_dir)));
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestClosing::cleanup()
{
    m_window.reset();
    PXPrompt::install(nullptr);
    m_prompt.reset();
    m_dir.reset();
}

void TestClosing::runWhileOpen(MainWindow::Action action, const std::function<void()> &act)
{
    // The timers go with the action: none is left to the next one.
    QObject running;
    QTimer waitForDialog;
    connect(&waitForDialog, &QTimer::timeout, &running, [&waitForDialog, act] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || QApplication::activeWindow() != dialog)
            return;
        waitForDialog.stop();
        act();
    });
    waitForDialog.start(20);
    QTimer::singleShot(5000, &running, [this] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            m_leftOpen << dialog->windowTitle();
            dialog->reject();
        }
    });
    m_window->action(action)->trigger();
}

void TestClosing::theKeyboardComesBackAfterEachDialog_data()
{
    QTest::addColumn<int>("action");
    QTest::newRow("New File") << int(MainWindow::NewFile);
    QTest::newRow("Save Project As") << int(MainWindow::SaveProjectAs);
    QTest::newRow("New Project") << int(MainWindow::NewProject);
    QTest::newRow("Project Settings") << int(MainWindow::ProjectSettings);
    QTest::newRow("Options") << int(MainWindow::Options);
    QTest::newRow("About") << int(MainWindow::About);
}

// Each dialog has the keyboard while it is open, so that Escape reaches it,
// and once it has gone the main window has the keyboard again, with or without
// a window manager to give it back.
void TestClosing::theKeyboardComesBackAfterEachDialog()
{
    QFETCH(int, action);
    for (int round = 0; round < 2; ++round) {
        runWhileOpen(MainWindow::Action(action), dismissWithEscape);
        QCOMPARE(m_leftOpen, QStringList());
        QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
    }
}

// The New File wizard and then the Save Project As wizard dismissed with
// Escape, then Alt+F4: the window closes.
void TestClosing::closesAfterTwoDialogsDismissedWithEscape()
{
    runWhileOpen(MainWindow::NewFile, [] { press(Qt::Key_Escape); });
    runWhileOpen(MainWindow::SaveProjectAs, [] { press(Qt::Key_Escape); });
    QCOMPARE(m_leftOpen, QStringList());
    QVERIFY(!QGuiApplication::modalWindow());
    QTRY_VERIFY(QApplication::activeWindow());
    closeActiveWindow();
    QVERIFY(!m_window->isVisible());
}

void TestClosing::aCloseRequestCancelsTheDialogThatWaits_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("modified");
    QTest::newRow("Save Project As") << int(MainWindow::SaveProjectAs) << false;
    QTest::newRow("New File, system modified") << int(MainWindow::NewFile) << true;
    QTest::newRow("Project Settings") << int(MainWindow::ProjectSettings) << false;
    QTest::newRow("Run's question, system modified") << int(MainWindow::Run) << true;
}

// A close request that reaches the window while one of its dialogs waits for
// an answer (a logout sends it to every window) cancels the dialog; then the
// window asks its own questions and closes.
void TestClosing::aCloseRequestCancelsTheDialogThatWaits()
{
    QFETCH(int, action);
    QFETCH(bool, modified);
    if (modified)
        m_window->project()->system()->undoStack()->push(new QUndoCommand(QStringLiteral("edit")));
    // The questions the closing asks, answered No whenever they come.
    QStringList asked;
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, [&asked] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            asked << box->text();
            box->button(QMessageBox::No)->click();
        }
    });
    answerer.start(50);
    runWhileOpen(MainWindow::Action(action), [this] { requestClose(m_window.get()); });
    QTRY_VERIFY(!m_window->isVisible());
    QCOMPARE(m_leftOpen, QStringList());
    QCOMPARE(asked, modified ? QStringList{"The system has been modified.\nDo you want to save your changes?"}
                             : QStringList());
}

// A close request while a build runs and a wizard waits for its answer: the
// wizard is cancelled, the build ends with what it started, as Stop ends it,
// and the window closes.
void TestClosing::aCloseRequestDuringABuildStopsIt()
{
    const QString childFile = m_dir->path() + QStringLiteral("/child");
    qputenv("FAKE_MAKE_CHILD", childFile.toUtf8());
    qputenv("FAKE_MAKE_HOLD", (m_dir->path() + QStringLiteral("/never")).toUtf8());
    PXSettings::instance()->setMake(writeFakeMake(m_dir->path()));
    m_window->action(MainWindow::Build)->trigger();
    const qint64 child = waitForChildId(childFile);
    qunsetenv("FAKE_MAKE_CHILD");
    qunsetenv("FAKE_MAKE_HOLD");
    QVERIFY(child > 0);
    runWhileOpen(MainWindow::SaveProjectAs, [this] { requestClose(m_window.get()); });
    QTRY_VERIFY(!m_window->isVisible());
    QCOMPARE(m_leftOpen, QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(!processIsAlive(child), 5000);
}

QTEST_MAIN(TestClosing)
#include "tst_Closing.moc"
