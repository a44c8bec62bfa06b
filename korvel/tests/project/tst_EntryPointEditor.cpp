/*
 * Drives an EntryPointEditor, a combo box with a "+" button, on a small system loaded from XML,
 * and checks what choosing or making an entry point does to the editor, the system, the disk and
 * the opened pages. Most tests first call editorAnswering(), which stores the wizard's answer and
 * builds the editor; clickNew() then sets off the whole chain of name, sync(), file, body and
 * pages. The failing cases break that chain at different points and check what has happened by
 * then. The fixture is made anew around each test function and data row, while m_pages lives as
 * long as the test object and is reset in init().
 */
#include "EditorTestSupport.h"
#include "project/editors/EntryPointEditor.h"
#include "ModelTestSupport.h"
#include "project/PXBody.h"
#include "project/PXEntity.h"
#include "project/PXMetaAttribute.h"
#include "project/PXSystem.h"
#include "WorkbenchRecorder.h"

#include <QComboBox>
#include <QLayout>
#include <QSignalSpy>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

namespace {

// A task whose entry point is one of two bodies of the type "entrypoint"; a
// third body is of another type.
const QByteArray withBodies = R"(<?xml version="1.0"?>
<system rtosDir="@RTOS@" version="1.8.0">
    <node name="Gateway" type="posix32">
        <task name="Dispatcher"><entrypoint value="DispatcherBody"/></task>
    </node>
    <bodies>
        <body name="DispatcherBody" entryPoint="Dispatcher_main" type="entrypoint">
            <sourceFiles><sourceFile value="Source/dispatcher.c"/></sourceFiles>
        </body>
        <body name="RelayBody" entryPoint="Relay_main" type="entrypoint"><sourceFiles/></body>
        <body name="OnAbort" entryPoint="abort_main" type="abortHandler"><sourceFiles/></body>
    </bodies>
</system>
)";

// A file that cannot be opened reads as "<missing>", so a comparison with an empty string passes
// just for a file that exists and is empty.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

} // namespace

class TestEntryPointEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layout();
    void filling_data();
    void filling();
    void propertyMakesFillsAndReadsTheEditor();
    void activatingTheComboSyncs();
    void cancelledWizardChangesNothing();
    void newEntryPointMakesBodyFilesAndPages();
    void existingFileKeepsItsContents();
    void takenBodyNameOpensNoPage();
    void fileThatCannotBeMadeIsReported();
    void noPageMeansNoInsertedText();

private:
    PXEntity *dispatcher() const { return m_system->entity("Dispatcher"); }
    const PXEntryPointMetaAttribute *taskAttribute() const;
    // An editor of the Dispatcher's entry point, with the wizard answering entryPoint.
    EntryPointEditor *editorAnswering(const std::optional<PXNewEntryPoint> &entryPoint);
    // Works on m_editor, so editorAnswering() has to run first; the same holds for comboBox().
    void clickNew() { m_editor->findChild<QToolButton *>()->click(); }
    QComboBox *comboBox() const { return m_editor->findChild<QComboBox *>(); }

    WorkbenchRecorder m_pages;
    std::unique_ptr<EditorFixture> m_fixture;
    PXSystem *m_system = nullptr;
    // A child of the fixture's parent widget, which deletes it; the pointer dangles after
    // cleanup() until editorAnswering() sets it again.
    EntryPointEditor *m_editor = nullptr;
};

void TestEntryPointEditor::init()
{
    // QSignalSpy stores signal arguments as QVariants, for which their types must be known by
    // name. Registering the same type before every test just yields the same id again.
    qRegisterMetaType<PXBody *>("PXBody*");
    m_fixture = std::make_unique<EditorFixture>();
    // On failure QVERIFY leaves init() and Qt Test skips the test function, so no test runs with
    // the m_system of an earlier fixture.
    QVERIFY(m_fixture->open(withBodies));
    m_system = m_fixture->system;
    m_pages.opened.clear();
    m_pages.makesPages = true;
    m_pages.editor.setPlainText("/* kept */\n");
}

void TestEntryPointEditor::cleanup()
{
    m_fixture.reset();
}

const PXEntryPointMetaAttribute *TestEntryPointEditor::taskAttribute() const
{
    // The cast is unchecked: it relies on the "entrypoint" property of the task being a
    // PXEntryPointProperty.
    return static_cast<PXEntryPointProperty *>(dispatcher()->property("entrypoint"))->metaAttribute();
}

EntryPointEditor *TestEntryPointEditor::editorAnswering(const std::optional<PXNewEntryPoint> &entryPoint)
{
    // The click on "+" reads this answer; std::nullopt plays a cancelled wizard.
    m_fixture->prompt.entryPointAnswer = entryPoint;
    m_editor = new EntryPointEditor(dispatcher(), &m_fixture->parent, taskAttribute());
    // Gives the tests a known starting value, so that an unchanged editor can be told from a
    // changed one.
    m_editor->setValue("DispatcherBody");
    return m_editor;
}

void TestEntryPointEditor::layout()
{
    EntryPointEditor *editor = editorAnswering(std::nullopt);
    QCOMPARE(editor->parent(), &m_fixture->parent);
    QCOMPARE(editor->focusProxy(), comboBox());
    const auto buttons = editor->findChildren<QToolButton *>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->text(), QString("+"));
    QCOMPARE(editor->layout()->contentsMargins(), QMargins());
    QCOMPARE(editor->layout()->spacing(), 0);
}

// Each row gives the attribute's XML, the value to set, the items expected and the one then
// selected. Where fileTemplateType is given, just the bodies of that type are offered; a
// defaultValue comes before the bodies although no body has that name.
void TestEntryPointEditor::filling_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("selected");

    const QString entrypoint = "<function name='entrypoint'/>";
    const QString withDefault = "<function name='entrypoint' defaultValue='L1_Idle'/>";
    QTest::newRow("body selected") << entrypoint << "RelayBody" << QStringList{"DispatcherBody", "RelayBody"}
                                   << "RelayBody";
    QTest::newRow("default first") << withDefault << "DispatcherBody"
                                   << QStringList{"L1_Idle", "DispatcherBody", "RelayBody"} << "DispatcherBody";
    QTest::newRow("default chosen") << withDefault << "L1_Idle"
                                    << QStringList{"L1_Idle", "DispatcherBody", "RelayBody"} << "L1_Idle";
    QTest::newRow("unknown value takes the first item")
        << withDefault << "NoSuchBody" << QStringList{"L1_Idle", "DispatcherBody", "RelayBody"} << "L1_Idle";
    // DispatcherBody is of the type "entrypoint" and so not on offer here; the selection falls to
    // the first item, OnAbort.
    QTest::newRow("other template type") << "<function name='handler' fileTemplateType='abortHandler'/>"
                                         << "DispatcherBody" << QStringList{"OnAbort"} << "OnAbort";
    QTest::newRow("nothing offered") << "<function name='handler' fileTemplateType='isr_body'/>"
                                     << "DispatcherBody" << QStringList() << "";
}

void TestEntryPointEditor::filling()
{
    QFETCH(QString, function);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    QFETCH(QString, selected);
    // Declared before the editor, which gets a pointer to it, and therefore destroyed after it.
    PXEntryPointMetaAttribute attribute(elementOf(function));
    EntryPointEditor editor(dispatcher(), &m_fixture->parent, &attribute);
    editor.setValue(value);
    QStringList offered = comboItems(editor.findChild<QComboBox *>());
    // The bodies come in the order of the system's body table.
    const int bodiesFrom = attribute.defaultValue().isEmpty() ? 0 : 1;
    // Sorting makes the comparison independent of the table's order but leaves a default where it
    // is. With "L1_Idle" in front, bodiesFrom is 1; sorting from 0 would move DispatcherBody ahead
    // of it and lose the check that the default comes first.
    std::sort(offered.begin() + bodiesFrom, offered.end());
    QCOMPARE(offered, expected);
    QCOMPARE(editor.value(), selected);
}

void TestEntryPointEditor::propertyMakesFillsAndReadsTheEditor()
{
    PXAbstractProperty *property = dispatcher()->property("entrypoint");
    SyncCounter counter;
    QWidget *widget = property->createEditor(&m_fixture->parent, &counter, SLOT(sync()));
    auto *editor = qobject_cast<EntryPointEditor *>(widget);
    QVERIFY(editor);
    QCOMPARE(editor->parent(), &m_fixture->parent);
    property->setEditorData(editor);
    QCOMPARE(editor->value(), QString("DispatcherBody"));
    QCOMPARE(property->editorValue(editor), QString("DispatcherBody"));
    // One emission must arrive exactly once, so createEditor() has to connect the given slot and
    // must not do so twice.
    emit editor->sync();
    QCOMPARE(counter.count, 1);
}

void TestEntryPointEditor::activatingTheComboSyncs()
{
    EntryPointEditor *editor = editorAnswering(std::nullopt);
    QSignalSpy synced(editor, &EntryPointEditor::sync);
    // QComboBox emits activated() for a choice by the user, not for setCurrentIndex(). Filling the
    // editor from code therefore causes no sync(); the user's choice is played by emitting the
    // signal by hand.
    comboBox()->setCurrentIndex(1);
    QCOMPARE(synced.size(), 0);
    emit comboBox()->activated(1);
    QCOMPARE(synced.size(), 1);
}

void TestEntryPointEditor::cancelledWizardChangesNothing()
{
    EntryPointEditor *editor = editorAnswering(std::nullopt);
    QSignalSpy synced(editor, &EntryPointEditor::sync);
    QSignalSpy added(m_system, &PXSystem::bodyAdded);
    clickNew();
    // The wizard was really asked, so the unchanged state below comes from its answer and not from
    // a dead button.
    QCOMPARE(m_fixture->prompt.calls, QStringList{"newEntryPoint|New Entrypoint"});
    QCOMPARE(synced.size(), 0);
    QCOMPARE(added.size(), 0);
    QCOMPARE(comboBox()->count(), 2);
    QCOMPARE(editor->value(), QString("DispatcherBody"));
    QVERIFY(m_pages.opened.isEmpty());
}

void TestEntryPointEditor::newEntryPointMakesBodyFilesAndPages()
{
    const QString projectDir = m_system->projectDirectory();
    const QString file = projectDir + "/Source/Tasks/Relay.c";
    EntryPointEditor *editor = editorAnswering(PXNewEntryPoint{"Relay", file, "/* Relay */\n", "C"});
    QStringList valueAtSync;
    // Records the value at the moment of the signal, which a QSignalSpy could not show: whoever
    // handles sync() must already read the new name from the editor.
    connect(editor, &EntryPointEditor::sync, this, [&] { valueAtSync << editor->value(); });
    clickNew();

    QCOMPARE(valueAtSync, QStringList{"Relay"});
    QCOMPARE(comboBox()->itemText(0), QString("Relay"));
    QCOMPARE(comboBox()->count(), 3);
    // The file is there but empty: the generated text goes to the page, not to the disk.
    QCOMPARE(readFile(file), QString(""));
    PXBody *body = m_system->body("Relay");
    QVERIFY(body);
    QCOMPARE(body->entryPoint(), QString("Relay"));
    QCOMPARE(body->type(), QString("entrypoint"));
    // The language's templates add the task body named after the body.
    QCOMPARE(body->sourceFiles(), (QStringList{"Source/Tasks/Relay.c", "Source/task_relay.c"}));
    QVERIFY(QFile::exists(projectDir + "/Source/task_relay.c"));
    // The chosen file is requested twice and the file from the templates once. The same sum
    // explains the 2 openings without a template in existingFileKeepsItsContents() and the 3 in
    // noPageMeansNoInsertedText().
    QCOMPARE(m_pages.opened, (QStringList{file + "|current|Relay", file + "|current|Relay",
                                          projectDir + "/Source/task_relay.c|current|Relay"}));
    // The generated text goes in at the page's cursor, unsaved.
    QCOMPARE(m_pages.editor.toPlainText(), QString("/* Relay */\n/* kept */\n"));
    // The cursor ends behind the inserted text, at position 12: eleven characters and the line
    // break.
    QCOMPARE(m_pages.editor.textCursor().position(), QString("/* Relay */\n").size());
    QCOMPARE(readFile(file), QString(""));
    // Made without a command.
    QCOMPARE(m_system->undoStack()->count(), 0);
}

void TestEntryPointEditor::existingFileKeepsItsContents()
{
    m_fixture->project.writeFile("Source/Old.c", "int old;\n");
    const QString file = m_fixture->project.path("Source/Old.c");
    editorAnswering(PXNewEntryPoint{"Old", file, "/* Old */\n", QString()});
    clickNew();
    // Making the entry point must not truncate a file that is already there.
    QCOMPARE(readFile(file), QString("int old;\n"));
    PXBody *body = m_system->body("Old");
    QVERIFY(body);
    // Without a template no further files are made.
    QCOMPARE(body->sourceFiles(), QStringList{"Source/Old.c"});
    QCOMPARE(m_pages.opened.size(), 2);
}

void TestEntryPointEditor::takenBodyNameOpensNoPage()
{
    const QString file = m_fixture->project.path("Source/Again.c");
    EntryPointEditor *editor = editorAnswering(PXNewEntryPoint{"RelayBody", file, "text", "C"});
    QSignalSpy synced(editor, &EntryPointEditor::sync);
    clickNew();
    // The name is committed and the file made before the system refuses the body.
    QCOMPARE(synced.size(), 1);
    QCOMPARE(editor->value(), QString("RelayBody"));
    QVERIFY(QFile::exists(file));
    // The body loaded from the XML stays as it was: no source file added, and its entry point
    // still Relay_main rather than the wizard's name.
    QCOMPARE(m_system->body("RelayBody")->sourceFiles(), QStringList());
    QCOMPARE(m_system->body("RelayBody")->entryPoint(), QString("Relay_main"));
    QVERIFY(m_pages.opened.isEmpty());
}

void TestEntryPointEditor::fileThatCannotBeMadeIsReported()
{
    // A file stands where the folder would have to be.
    const QString file = m_fixture->project.path("sample.tnx/New.c");
    editorAnswering(PXNewEntryPoint{"New", file, "text", "C"});
    clickNew();
    // Told once the click on the editor's button has returned.
    QCOMPARE(m_fixture->prompt.calls.size(), 1);
    QTRY_COMPARE(m_fixture->prompt.calls.size(), 2);
    QVERIFY(m_fixture->prompt.calls.last().startsWith("warning|Korvel|Unable to create the file " + file));
    QVERIFY(!m_system->hasBody("New"));
    QVERIFY(m_pages.opened.isEmpty());
}

void TestEntryPointEditor::noPageMeansNoInsertedText()
{
    // The recorder still notes each request to open a page but provides none to write into, so the
    // text has nowhere to go while body and files are made as usual.
    m_pages.makesPages = false;
    const QString file = m_fixture->project.path("Source/Quiet.c");
    editorAnswering(PXNewEntryPoint{"Quiet", file, "/* Quiet */", "C"});
    clickNew();
    QCOMPARE(m_pages.editor.toPlainText(), QString("/* kept */\n"));
    QVERIFY(m_system->hasBody("Quiet"));
    QCOMPARE(m_system->body("Quiet")->sourceFiles().size(), 2);
    QCOMPARE(m_pages.opened.size(), 3);
}

QTEST_MAIN(TestEntryPointEditor)
#include "tst_EntryPointEditor.moc"
