#include "PropertyTestSupport.h"
#include "dialog/DialogPrompt.h"
#include "dialog/ProjectSettingsDialog.h"
#include "view/Properties/PropertyListModel.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QToolButton>
#include <QUndoStack>
#include <QMessageBox>
#include <QtTest>

// The dialog of the system's own settings: every edit undone on Cancel (however
// the dialog is left), kept on OK, never on the system's stack; and the project
// loader asking for a better RTOS folder through it.
class TestProjectSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void looks();
    void namesAndValuesAreShownWhole();
    void cancelRestores_data();
    void cancelRestores();
    void okKeeps();
    void nothingEditedChangesNothing();
    void loaderCorrectsTheRtosFolder();
    void theRtosFolderIsChosenInAFolderDialog();
    void loaderGivesUpWhenCancelled();

private:
    // Edits rtosDir and systemVersion, and leaves a third edit open in the editor,
    // whose line edit it returns.
    QLineEdit *editSeveral(ProjectSettingsDialog &dialog);

    std::unique_ptr<EditorFixture> m_fixture;
    PXSystem *m_system = nullptr;
    QString m_rtosDir;
};

void TestProjectSettingsDialog::init()
{
    m_fixture = std::make_unique<EditorFixture>();
    QVERIFY(m_fixture->open(twoNodeSystem()));
    m_system = m_fixture->system;
    m_rtosDir = m_system->value("rtosDir");
}

void TestProjectSettingsDialog::cleanup()
{
    m_fixture.reset();
}

QLineEdit *TestProjectSettingsDialog::editSeveral(ProjectSettingsDialog &dialog)
{
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    if (!QTest::qWaitForWindowActive(&dialog))
        return nullptr;
    typeInto(dialog.tree(), "rtosDir", "/opt/first");
    typeInto(dialog.tree(), "systemVersion", "2.0");
    QLineEdit *open = typeInto(dialog.tree(), "rtosDir", "/opt/second");
    return m_system->value("rtosDir") == "/opt/second" && m_system->value("systemVersion") == "2.0" ? open : nullptr;
}

void TestProjectSettingsDialog::looks()
{
    ProjectSettingsDialog dialog(m_system, nullptr);
    QCOMPARE(dialog.windowTitle(), QString("Project Settings"));
    QCOMPARE(dialog.okButton()->text(), QString("OK"));
    QVERIFY(dialog.okButton()->isEnabled());
    QCOMPARE(dialog.tree()->propertyModel()->object(), m_system);
    QCOMPARE(dialog.tree()->propertyModel()->undoStack(), dialog.undoStack());
    QVERIFY(propertyRow(dialog.tree()->model(), "rtosDir") >= 0);
    // Even an invalid value leaves OK enabled.
    m_system->setValue("rtosDir", "");
    QVERIFY(dialog.okButton()->isEnabled());
}

// The dialog opens as wide as its names and values, the path of an RTOS folder
// included, also while that value is being edited.
void TestProjectSettingsDialog::namesAndValuesAreShownWhole()
{
    m_system->setValue("rtosDir", "/home/dev/rtos/build/sample-rtos");
    m_system->setValue("systemVersion", "1.0");
    ProjectSettingsDialog dialog(m_system, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(cutTexts(dialog.tree()).join(", "), QString());
    QVERIFY(openEditor(dialog.tree(), "rtosDir"));
    QCOMPARE(cutTexts(dialog.tree()).join(", "), QString());
}

void TestProjectSettingsDialog::cancelRestores_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("Cancel") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("window closed") << 2;
}

void TestProjectSettingsDialog::cancelRestores()
{
    QFETCH(int, way);
    ProjectSettingsDialog dialog(m_system, nullptr);
    QLineEdit *open = editSeveral(dialog);
    QVERIFY(open);
    switch (way) {
    case 0:
        QTest::mouseClick(dialog.buttonBox()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        break;
    case 1:
        // The first Escape closes the editor, the second the dialog.
        QTest::keyClick(open, Qt::Key_Escape);
        QVERIFY(!openEditorOf(dialog.tree()));
        QTest::keyClick(dialog.tree(), Qt::Key_Escape);
        break;
    case 2:
        dialog.close();
        break;
    }
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(m_system->value("rtosDir"), m_rtosDir);
    QCOMPARE(m_system->value("systemVersion"), QString());
    QCOMPARE(m_system->undoStack()->count(), 0);
}

void TestProjectSettingsDialog::okKeeps()
{
    ProjectSettingsDialog dialog(m_system, nullptr);
    QVERIFY(editSeveral(dialog));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(m_system->value("rtosDir"), QString("/opt/second"));
    QCOMPARE(m_system->value("systemVersion"), QString("2.0"));
    // One macro on the dialog's stack, a child for each settled edit.
    QCOMPARE(dialog.undoStack()->count(), 1);
    QCOMPARE(dialog.undoStack()->text(0), QString("Edit project settings"));
    QCOMPARE(dialog.undoStack()->command(0)->childCount(), 3);
    QCOMPARE(m_system->undoStack()->count(), 0);
}

void TestProjectSettingsDialog::nothingEditedChangesNothing()
{
    for (bool accept : {true, false}) {
        ProjectSettingsDialog dialog(m_system, nullptr);
        accept ? dialog.accept() : dialog.reject();
        QCOMPARE(m_system->value("rtosDir"), m_rtosDir);
        QCOMPARE(m_system->undoStack()->count(), 0);
    }
}

void TestProjectSettingsDialog::loaderCorrectsTheRtosFolder()
{
    DialogPrompt dialogs;
    PXPrompt::install(&dialogs);
    QString shownFolder;
    // The settings open once the question that tells why is answered Yes.
    driveNextModal<QMessageBox>([&](QMessageBox *question) {
        driveNextModal<ProjectSettingsDialog>([&](ProjectSettingsDialog *dialog) {
            shownFolder = static_cast<PXSystem *>(dialog->object())->value("rtosDir");
            typeInto(dialog->tree(), "rtosDir", SAMPLE_RTOS_DIR);
            dialog->okButton()->click();
        });
        question->button(QMessageBox::Yes)->click();
    });
    SystemFixture moved;
    PXProject *project = moved.open(twoNodeSystem().replace("@RTOS@", "/nowhere/rtos"));
    PXPrompt::install(&m_fixture->prompt);
    QCOMPARE(shownFolder, QString("/nowhere/rtos"));
    QVERIFY(project);
    QCOMPARE(project->system()->value("rtosDir"), QString(SAMPLE_RTOS_DIR));
    QVERIFY(project->system()->node("Gateway"));
    // The corrected folder is written back at once.
    QVERIFY(moved.systemText().contains(SAMPLE_RTOS_DIR));
}

// The browse button of the RTOS folder asks through the designer's prompt; the
// folder chosen in its dialog becomes the value, and OK keeps it.
void TestProjectSettingsDialog::theRtosFolderIsChosenInAFolderDialog()
{
    DialogPrompt dialogs;
    PXPrompt::install(&dialogs);
    ProjectSettingsDialog dialog(m_system, nullptr);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QWidget *editor = openEditor(dialog.tree(), "rtosDir");
    QVERIFY(editor);
    QString shownTitle;
    driveNextModal<QFileDialog>([&](QFileDialog *folders) {
        shownTitle = folders->windowTitle();
        folders->selectFile(SAMPLE_RTOS_DIR);
        QMetaObject::invokeMethod(folders, "accept");
    });
    editor->findChild<QToolButton *>()->click();
    PXPrompt::install(&m_fixture->prompt);
    QCOMPARE(shownTitle, QString("Chose directory"));
    QCOMPARE(m_system->value("rtosDir"), QString(SAMPLE_RTOS_DIR));
    dialog.okButton()->click();
    QCOMPARE(m_system->value("rtosDir"), QString(SAMPLE_RTOS_DIR));
}

void TestProjectSettingsDialog::loaderGivesUpWhenCancelled()
{
    DialogPrompt dialogs;
    PXPrompt::install(&dialogs);
    bool settingsShown = false;
    driveNextModal<QMessageBox>([&](QMessageBox *question) {
        driveNextModal<ProjectSettingsDialog>([&](ProjectSettingsDialog *dialog) {
            settingsShown = true;
            dialog->reject();
        });
        question->button(QMessageBox::Yes)->click();
    });
    SystemFixture moved;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("."));
    PXProject *project = moved.open(twoNodeSystem().replace("@RTOS@", "/nowhere/rtos"));
    PXPrompt::install(&m_fixture->prompt);
    QVERIFY(settingsShown);
    QVERIFY(!project);
}

QTEST_MAIN(TestProjectSettingsDialog)
#include "tst_ProjectSettingsDialog.moc"
