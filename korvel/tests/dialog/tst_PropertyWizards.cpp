/*
 * Drives the real wizards through a visible property tree and checks the model, project files and
 * undo stack afterwards. Each test opens an editor on the Logger entity, queues a callback with
 * driveNextModal, and only then clicks "+", because the click runs the wizard modally and the
 * callback has to act inside it. QtTest calls init and cleanup around every test function, so each
 * test gets its own system and undo stack.
 */
#include "PropertyTestSupport.h"
#include "WorkbenchRecorder.h"
#include "dialog/DialogPrompt.h"
#include "dialog/NewEntryPointWizard.h"
#include "dialog/NewGroupWizard.h"
#include "project/PXBody.h"
#include "view/Properties/PropertyListModel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QtTest>

// The two wizards run from "+" of the entry-point and membership editors in a
// property list, as the program's prompt runs them: the edit goes on while the
// wizard has the focus, and what the wizard collected reaches the model.
class TestPropertyWizards : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newEntryPoint();
    void newMemoryGroup();
    void cancelledWizardLeavesTheEditOpen();

private:
    // Shows the entity's properties and opens the editor of one of them.
    QWidget *editorOf(const QString &entity, const QString &property);
    void clickPlus(QWidget *editor);

    std::unique_ptr<EditorFixture> m_fixture;
    std::unique_ptr<WorkbenchRecorder> m_workbench;
    std::unique_ptr<DialogPrompt> m_dialogs;
    std::unique_ptr<QWidget> m_host;
    // Not owned: the tree is a child of m_host, and m_system is reached through m_fixture. Both
    // pointers are valid only between init and cleanup.
    PropertyTreeView *m_tree = nullptr;
    PXSystem *m_system = nullptr;
};

void TestPropertyWizards::init()
{
    m_fixture = std::make_unique<EditorFixture>();
    QVERIFY(m_fixture->open(twoNodeSystem()));
    m_system = m_fixture->system;
    m_workbench = std::make_unique<WorkbenchRecorder>();
    m_dialogs = std::make_unique<DialogPrompt>();
    // Replaces the fixture's own prompt, so that "+" opens real dialogs.
    PXPrompt::install(m_dialogs.get());
    m_host = std::make_unique<QWidget>();
    m_tree = new PropertyTreeView(PropertyTreeView::RevertInvalidEdits, m_host.get());
    (new QVBoxLayout(m_host.get()))->addWidget(m_tree);
    m_host->show();
    QApplication::setActiveWindow(m_host.get());
    // The host must be active first, so that the wizard later takes the activation away from an
    // open edit.
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
}

void TestPropertyWizards::cleanup()
{
    // The tree goes first, while the system it shows still exists. The fixture's prompt is then
    // reinstalled before m_dialogs is destroyed, so the installed pointer never dangles, and the
    // fixture goes last.
    m_host.reset();
    PXPrompt::install(&m_fixture->prompt);
    m_dialogs.reset();
    m_workbench.reset();
    m_fixture.reset();
}

QWidget *TestPropertyWizards::editorOf(const QString &entity, const QString &property)
{
    m_tree->setObject(m_system->entity(entity));
    return openEditor(m_tree, property);
}

void TestPropertyWizards::clickPlus(QWidget *editor)
{
    for (QToolButton *button : editor->findChildren<QToolButton *>()) {
        if (button->text() == "+")
            return button->click();
    }
    // QFAIL returns from this helper only; the calling test runs on with the failure recorded.
    QFAIL("no + button");
}

void TestPropertyWizards::newEntryPoint()
{
    QWidget *editor = editorOf("Logger", "entrypoint");
    QVERIFY(editor);
    QString title;
    driveNextModal<NewEntryPointWizard>([&title](NewEntryPointWizard *wizard) {
        QVERIFY(QTest::qWaitForWindowActive(wizard));
        title = wizard->windowTitle();
        QVERIFY(!wizard->button(QWizard::FinishButton)->isEnabled());
        // The templates come in the meta-model's own order.
        wizard->findChild<QComboBox *>()->setCurrentText("C entry point");
        wizard->findChild<QLineEdit *>()->setText("Watcher");
        wizard->button(QWizard::FinishButton)->click();
    });
    // Returns once the wizard has closed, so title is filled in by the next line.
    clickPlus(editor);
    QCOMPARE(title, QString("New Entrypoint"));
    // The same editor widget must still be open: losing the focus to the wizard did not end the
    // edit.
    QCOMPARE(openEditorOf(m_tree), editor);
    PXEntity *logger = m_system->entity("Logger");
    // The value is in the model before the commit below, which must leave one undo step in total.
    QCOMPARE(logger->value("entrypoint"), QString("Watcher"));
    const QString file = m_fixture->project.path("Source/Watcher.c");
    QVERIFY(QFile::exists(file));
    PXBody *body = m_system->body("Watcher");
    QVERIFY(body);
    QCOMPARE(body->sourceFiles().first(), QString("Source/Watcher.c"));
    QVERIFY(m_workbench->opened.first().startsWith(QDir(m_system->projectDirectory()).filePath("Source/Watcher.c")));
    QVERIFY(m_workbench->editor.toPlainText().contains("Watcher"));
    m_tree->commitPendingEdit();
    QCOMPARE(m_system->undoStack()->count(), 1);
}

void TestPropertyWizards::newMemoryGroup()
{
    QWidget *editor = editorOf("Logger", "memoryGroup");
    QVERIFY(editor);
    driveNextModal<NewGroupWizard>([](NewGroupWizard *wizard) {
        QVERIFY(QTest::qWaitForWindowActive(wizard));
        auto *name = wizard->findChild<QLineEdit *>();
        // A name in use, entity or group, keeps Finish disabled.
        for (const char *used : {"Dispatcher", "A"}) {
            name->setText(used);
            QVERIFY(!wizard->button(QWizard::FinishButton)->isEnabled());
        }
        name->setText("Logs");
        // click() does nothing on a disabled button, so this also relies on "Logs" having enabled
        // Finish after the two refused names.
        wizard->button(QWizard::FinishButton)->click();
    });
    clickPlus(editor);
    QCOMPARE(openEditorOf(m_tree), editor);
    // The new group already holds the edited entity before the edit is committed.
    QCOMPARE(memberNames(m_system->memoryGroup("Logs")), QStringList{"Logger"});
    m_tree->commitPendingEdit();
    QCOMPARE(m_system->undoStack()->count(), 1);
    QCOMPARE(m_system->undoStack()->text(0), QString("new memory group"));
}

void TestPropertyWizards::cancelledWizardLeavesTheEditOpen()
{
    QWidget *editor = editorOf("Logger", "memoryGroup");
    driveNextModal<NewGroupWizard>([](NewGroupWizard *wizard) {
        QVERIFY(QTest::qWaitForWindowActive(wizard));
        wizard->reject();
    });
    clickPlus(editor);
    QCOMPARE(openEditorOf(m_tree), editor);
    QCOMPARE(m_system->memoryGroups().keys(), (QStringList{"A", "B"}));
    // Checked without a commit, so a step here could only come from opening the editor or from the
    // cancelled wizard.
    QCOMPARE(m_system->undoStack()->count(), 0);
}

QTEST_MAIN(TestPropertyWizards)
#include "tst_PropertyWizards.moc"
