// Closing the main window the way a desktop asks, on an X server with a window
// manager: the title bar's close button (the window manager's close request to
// the main window) while a box, dialog or wizard of the window waits for its
// answer, and Alt+F4 while a menu holds the keyboard. The window cancels what is
// open, asks its own questions and closes. And the keyboard back in the page
// after a menu or the find bar closed with Escape.
#include "WorkbenchTestSupport.h"

#include "KorvelMain.h"
#include "dialog/DialogPrompt.h"
#include "dialog/ProjectSettingsDialog.h"
#include "dialog/BuildMessageBox.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "windowdriver/DesktopClose.h"
#include "workbench/MainWindowFilePage.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>
#include <QWindow>
#include <QtTest>

#include <iterator>

namespace {

const char systemQuestion[] = "The system has been modified.";

// What is open when the desktop asks the window to close, and how it asks.
struct Case
{
    const char *name;
    MainWindow::Action action;
    // The system has changes, which closing asks about.
    bool modified;
    // Alt+F4 (a menu is open) instead of the title bar's close button.
    bool altF4;
    // Takes the dialogs that come before the one the close should find: true
    // when the shown one is that one.
    bool (*reached)(QWidget *shown, PXSystem *system);
};

// The menu-bar entry whose menu holds the action.
QAction *menuHolding(QMenuBar *bar, QAction *action)
{
    for (QAction *entry : bar->actions()) {
        if (entry->menu() && entry->menu()->actions().contains(action))
            return entry;
    }
    return nullptr;
}

bool first(QWidget *, PXSystem *)
{
    return true;
}

// Project Settings accepted with an RTOS folder that holds no installation:
// the box that refuses it.
bool rtosDirRefused(QWidget *shown, PXSystem *system)
{
    if (auto *settings = qobject_cast<ProjectSettingsDialog *>(shown)) {
        // After the dialog has settled its own edits.
        QObject::connect(settings, &QDialog::finished, system,
                         [system] { system->setValue(QStringLiteral("rtosDir"), QStringLiteral("/no/such/rtos")); });
        settings->accept();
        return false;
    }
    return qobject_cast<QMessageBox *>(shown);
}

// Run's question answered Yes: the box that tells that environment.mk could
// not be written.
bool runFailed(QWidget *shown, PXSystem *)
{
    if (auto *question = qobject_cast<BuildMessageBox *>(shown)) {
        question->accept();
        return false;
    }
    return qobject_cast<QMessageBox *>(shown);
}

const Case cases[] = {
    {"Save Project As", MainWindow::SaveProjectAs, false, false, first},
    {"New File, system modified", MainWindow::NewFile, true, false, first},
    {"Open Project", MainWindow::OpenProject, false, false, first},
    {"Project Settings", MainWindow::ProjectSettings, false, false, first},
    {"Options", MainWindow::Options, false, false, first},
    {"RTOS folder refused", MainWindow::ProjectSettings, false, false, rtosDirRefused},
    {"save question of Close Project", MainWindow::CloseProject, true, false, first},
    {"Run's question", MainWindow::Run, true, false, first},
    {"Run's failure", MainWindow::Run, true, false, runFailed},
    {"File menu, Alt+F4", MainWindow::OpenProject, false, true, first},
    {"Build menu, Alt+F4, system modified", MainWindow::Build, true, true, first},
};

} // namespace

class TestDesktopClosing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void closesWhileSomethingIsOpen_data();
    void closesWhileSomethingIsOpen();
    void closesAfterAFailedRunAndTyping();
    void theKeyboardComesBackToThePageAfterEscape_data();
    void theKeyboardComesBackToThePageAfterEscape();

private:
    // Answers every box closing asks No (OK where it tells only), but the one
    // left alone, noting the first line of each.
    void answerClosingQuestions(const QPointer<QWidget> &leftAlone);
    // Makes environment.mk a link to itself: nothing can write it.
    void breakEnvironment();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DialogPrompt> m_prompt;
    std::unique_ptr<MainWindow> m_window;
    QString m_projectFolder;
    QStringList m_asked;
    QTimer m_answerer;
};

void TestDesktopClosing::initTestCase()
{
    if (!DesktopClose::available())
        QSKIP("needs an X server with a window manager");
}

void TestDesktopClosing::init()
{
    clearSettings();
    m_asked.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    m_prompt = std::make_unique<DialogPrompt>();
    PXPrompt::install(m_prompt.get());
    m_window = std::make_unique<MainWindow>();
    plugInLayers(*m_window);
    const QString project = copySampleProject(*m_dir);
    m_projectFolder = QFileInfo(project).absolutePath();
    QMetaObject::invokeMethod(m_window.get(), "openProject", Q_ARG(QString, project));
    m_window->show();
    DesktopClose::activate(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestDesktopClosing::cleanup()
{
    m_answerer.stop();
    m_answerer.disconnect();
    for (QWidget *shown = QApplication::activeModalWidget(); shown; shown = QApplication::activeModalWidget()) {
        qobject_cast<QDialog *>(shown)->reject();
        QCoreApplication::processEvents();
    }
    m_window.reset();
    PXPrompt::install(nullptr);
    m_prompt.reset();
    m_dir.reset();
}

void TestDesktopClosing::answerClosingQuestions(const QPointer<QWidget> &leftAlone)
{
    connect(&m_answerer, &QTimer::timeout, this, [this, leftAlone] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == leftAlone)
            return;
        m_asked << box->text().section(QLatin1Char('\n'), 0, 0);
        QAbstractButton *no = box->button(QMessageBox::No);
        (no ? no : box->button(QMessageBox::Ok))->click();
    });
    m_answerer.start(50);
}

void TestDesktopClosing::breakEnvironment()
{
    const QString environment = m_projectFolder + QStringLiteral("/environment.mk");
    QFile::remove(environment);
    QVERIFY(QFile::link(environment, environment));
}

void TestDesktopClosing::closesWhileSomethingIsOpen_data()
{
    QTest::addColumn<int>("index");
    for (int index = 0; index < int(std::size(cases)); ++index)
        QTest::newRow(cases[index].name) << index;
}

void TestDesktopClosing::closesWhileSomethingIsOpen()
{
    QFETCH(int, index);
    const Case &row = cases[index];
    PXSystem *system = m_window->project()->system();
    if (row.modified)
        system->undoStack()->push(new QUndoCommand(QStringLiteral("edit")));
    if (row.reached == runFailed)
        breakEnvironment();
    QStringList leftOpen;
    bool asked = false;
    QObject running;
    QTimer watch;
    connect(&watch, &QTimer::timeout, &running, [&, system] {
        QWidget *shown = row.altF4 ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
        if (!shown || !shown->windowHandle() || !shown->windowHandle()->isExposed() || asked)
            return;
        if (!row.reached(shown, system))
            return;
        asked = true;
        answerClosingQuestions(shown);
        if (row.altF4)
            DesktopClose::pressAltF4();
        else
            DesktopClose::requestClose(m_window.get());
    });
    watch.start(50);
    // A dialog that the close left open is named and taken away.
    QTimer::singleShot(8000, &running, [&leftOpen] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            leftOpen << dialog->windowTitle();
            dialog->reject();
        }
        if (QWidget *menu = QApplication::activePopupWidget()) {
            leftOpen << menu->windowTitle();
            menu->close();
        }
    });
    if (row.altF4) {
        m_window->menuBar()->setActiveAction(menuHolding(m_window->menuBar(), m_window->action(row.action)));
    } else {
        m_window->action(row.action)->trigger();
    }
    QTRY_VERIFY_WITH_TIMEOUT(asked, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 10000);
    QCOMPARE(leftOpen, QStringList());
    QCOMPARE(m_asked, row.modified ? QStringList{systemQuestion} : QStringList());
}

// A Run whose save cannot write environment.mk, its box dismissed with Escape,
// then typing into a source page: the close asks about the system and the page
// and closes.
void TestDesktopClosing::closesAfterAFailedRunAndTyping()
{
    breakEnvironment();
    auto *page = qobject_cast<MainWindowFilePage *>(
        m_window->openFile(m_projectFolder + QStringLiteral("/Source/Board/sampler.c")));
    QVERIFY(page && page->sourceEditor());
    m_window->project()->system()->undoStack()->push(new QUndoCommand(QStringLiteral("edit")));
    QObject running;
    QTimer dismisser;
    connect(&dismisser, &QTimer::timeout, &running, [] {
        QWidget *shown = QApplication::activeModalWidget();
        if (!shown || QApplication::activeWindow() != shown)
            return;
        if (auto *question = qobject_cast<BuildMessageBox *>(shown))
            question->accept();
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    dismisser.start(50);
    m_window->action(MainWindow::Run)->trigger();
    dismisser.stop();
    QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
    page->sourceEditor()->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("%s"));
    QVERIFY(page->sourceEditor()->document()->isModified());
    answerClosingQuestions(nullptr);
    DesktopClose::requestClose(m_window.get());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 10000);
    QCOMPARE(m_asked.value(0), QString::fromLatin1(systemQuestion));
    QCOMPARE(m_asked.size(), 2);
    QVERIFY2(m_asked.at(1).endsWith(QStringLiteral("sampler.c has been modified.")), qPrintable(m_asked.at(1)));
}

void TestDesktopClosing::theKeyboardComesBackToThePageAfterEscape_data()
{
    QTest::addColumn<int>("action");
    QTest::newRow("File menu") << int(MainWindow::OpenProject);
    QTest::newRow("Edit menu") << int(MainWindow::Undo);
    QTest::newRow("Build menu") << int(MainWindow::Build);
    QTest::newRow("find bar") << int(MainWindow::FindReplace);
}

// A menu of the menu bar, or the find bar, closed with Escape, twice: the keys
// typed next and Ctrl+S reach the source page that had the keyboard.
void TestDesktopClosing::theKeyboardComesBackToThePageAfterEscape()
{
    QFETCH(int, action);
    auto *page = qobject_cast<MainWindowFilePage *>(
        m_window->openFile(m_projectFolder + QStringLiteral("/Source/Board/sampler.c")));
    QVERIFY(page && page->sourceEditor());
    QPlainTextEdit *editor = page->sourceEditor();
    editor->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), editor);
    QAction *command = m_window->action(MainWindow::Action(action));
    for (int round = 0; round < 2; ++round) {
        if (action == MainWindow::FindReplace) {
            command->trigger();
            QTRY_VERIFY(QApplication::focusWidget() != editor);
        } else {
            m_window->menuBar()->setActiveAction(menuHolding(m_window->menuBar(), command));
            QTRY_VERIFY(QApplication::activePopupWidget());
        }
        QWidget *open = QApplication::activePopupWidget();
        QTest::keyClick(open ? open : QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!QApplication::activePopupWidget());
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        const int length = editor->toPlainText().size();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("xy"));
        QCOMPARE(editor->toPlainText().size(), length + 2);
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(QStringLiteral("Ctrl+S")));
        QVERIFY(!editor->document()->isModified());
    }
}

QTEST_MAIN(TestDesktopClosing)
#include "tst_DesktopClosing.moc"
