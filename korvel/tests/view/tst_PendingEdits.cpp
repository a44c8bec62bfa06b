#include "workbench/MainWindow.h"
#include "PromptRecorder.h"
#include "PropertyTestSupport.h"
#include "workbench/TabDockWidget.h"
#include "WorkbenchTestSupport.h"
#include "project/PXProject.h"
#include "view/Properties/PropertyListModel.h"
#include "view/Properties/PropertyListView.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

// A value typed into the Properties dock is still pending while its editor is
// open. Every command that saves, asks to save, builds, runs or closes settles
// it first, however the command was chosen: from the menu, by its shortcut or
// from a tool bar (which leaves the focus in the editor).
class TestPendingEdits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void commandsSettleThePendingEdit_data();
    void commandsSettleThePendingEdit();
    void closingTheWindowAsksAboutThePendingEdit();
    void nothingPendingChangesNothing();

private:
    // Types a new name for the Gateway into the dock and leaves its editor open.
    void typePendingName();

    QTemporaryDir m_dir;
    std::unique_ptr<PromptRecorder> m_prompt;
    std::unique_ptr<MainWindow> m_window;
    PropertyListView *m_view = nullptr;
};

enum Way { Menu, Shortcut, ToolBar };
Q_DECLARE_METATYPE(Way)

void TestPendingEdits::initTestCase()
{
    clearSettings();
}

void TestPendingEdits::init()
{
    m_prompt = std::make_unique<PromptRecorder>();
    const QString path = copySampleProject(m_dir);
    m_window = std::make_unique<MainWindow>();
    m_view = PropertyListView::install(m_window.get());
    QMetaObject::invokeMethod(m_window.get(), "openProject", Q_ARG(QString, path));
    QVERIFY(m_window->project());
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestPendingEdits::cleanup()
{
    // No question keeps the window from going.
    m_prompt->answer = PXPrompt::No;
    m_window.reset();
    m_prompt.reset();
}

void TestPendingEdits::typePendingName()
{
    m_window->showDock(m_window->dock(MainWindow::PropertiesDock));
    m_window->selectObject(m_window->project()->system()->node("Gateway"));
    QLineEdit *edit = typeInto(m_view->tree(), "name", "North");
    QVERIFY(edit);
    QCOMPARE(QApplication::focusWidget(), edit);
    QVERIFY(m_view->tree()->propertyModel()->hasPendingEdit());
}

void TestPendingEdits::commandsSettleThePendingEdit_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("asks");
    QTest::newRow("Save All, menu") << int(MainWindow::SaveAll) << Menu << false;
    QTest::newRow("Save All, shortcut") << int(MainWindow::SaveAll) << Shortcut << false;
    QTest::newRow("Save All, tool bar") << int(MainWindow::SaveAll) << ToolBar << false;
    QTest::newRow("Save, menu") << int(MainWindow::Save) << Menu << false;
    QTest::newRow("Build, menu") << int(MainWindow::Build) << Menu << false;
    QTest::newRow("Build, shortcut") << int(MainWindow::Build) << Shortcut << false;
    QTest::newRow("Build, tool bar") << int(MainWindow::Build) << ToolBar << false;
    QTest::newRow("Run, menu") << int(MainWindow::Run) << Menu << false;
    QTest::newRow("Run, shortcut") << int(MainWindow::Run) << Shortcut << false;
    QTest::newRow("Run, tool bar") << int(MainWindow::Run) << ToolBar << false;
    QTest::newRow("Close Project, menu") << int(MainWindow::CloseProject) << Menu << true;
}

void TestPendingEdits::commandsSettleThePendingEdit()
{
    QFETCH(int, action);
    QFETCH(Way, way);
    QFETCH(bool, asks);
    typePendingName();
    QAction *command = m_window->action(MainWindow::Action(action));
    // Save and Save All follow the pages, which this window has none of.
    command->setEnabled(true);
    switch (way) {
    case Menu:
        command->trigger();
        break;
    case Shortcut:
        QTest::keySequence(QApplication::focusWidget(), command->shortcut());
        break;
    case ToolBar: {
        QWidget *button = m_window->standardToolBar()->widgetForAction(command);
        if (!button)
            button = m_window->buildToolBar()->widgetForAction(command);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        break;
    }
    }
    QVERIFY(!openEditorOf(m_view->tree()));
    // Close Project was cancelled at the save question.
    QVERIFY(m_window->project());
    QUndoStack *stack = m_window->project()->system()->undoStack();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(m_window->project()->system()->node("North"), m_window->project()->system()->nodes().first());
    // Closing asks about the change (and stays open when cancelled).
    QCOMPARE(m_prompt->calls.contains("question|Korvel|The system has been modified.\nDo you want to save your changes?"),
             asks);
}

void TestPendingEdits::closingTheWindowAsksAboutThePendingEdit()
{
    typePendingName();
    m_prompt->answer = PXPrompt::Cancel;
    QVERIFY(!m_window->close());
    QCOMPARE(m_prompt->calls, QStringList{"question|Korvel|The system has been modified.\nDo you want to save your changes?"});
    QCOMPARE(m_window->project()->system()->undoStack()->count(), 1);
}

void TestPendingEdits::nothingPendingChangesNothing()
{
    m_window->commitPendingEdits();
    m_window->selectObject(m_window->project()->system()->node("Gateway"));
    m_window->commitPendingEdits();
    QCOMPARE(m_window->project()->system()->undoStack()->count(), 0);
    QVERIFY(m_window->close());
    QVERIFY(m_prompt->calls.isEmpty());
}

QTEST_MAIN(TestPendingEdits)
#include "tst_PendingEdits.moc"
