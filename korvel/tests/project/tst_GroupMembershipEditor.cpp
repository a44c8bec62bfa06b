/*
 * Checks a GroupMembershipEditor, a combo box with "+" and "-" buttons that shows and changes the
 * memory group of an entity. The system is loaded anew for each test function and data row, so
 * Dispatcher starts in A, the other two entities in no group, and the undo stack empty. editorOf()
 * sets the wizard's answer, builds the editor and selects the entity's present group; button()
 * then finds what to click. Results are read from three sides: the combo box, the system's groups
 * and entity values, and the undo stack, where a successful click on either button leaves one
 * command.
 */
#include "EditorTestSupport.h"
#include "project/editors/GroupMembershipEditor.h"
#include "ModelTestSupport.h"
#include "project/PXSystem.h"

#include <QComboBox>
#include <QLayout>
#include <QSignalSpy>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

namespace {

// Two tasks and a hub; groups B and A (listed in name order), the Dispatcher in A.
const QByteArray grouped = R"(<?xml version="1.0"?>
<system rtosDir="@RTOS@" version="1.8.0">
    <node name="Gateway" type="posix32">
        <task name="Dispatcher"><entrypoint value="DispatcherBody"/></task>
        <task name="Logger"><entrypoint value="LoggerBody"/></task>
        <hub name="Commands" type="Port" version="1.0"><properties/></hub>
    </node>
    <memoryGroups>
        <memoryGroup name="B"/>
        <memoryGroup name="A"><member name="Dispatcher"/></memoryGroup>
    </memoryGroups>
</system>
)";

} // namespace

class TestGroupMembershipEditor : public QObject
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
    void newGroupMovesTheMembership();
    void newGroupForAnUngroupedEntity();
    void newGroupForAnEntityOutsideTheSystem();
    void newGroupThatCannotBeAdded_data();
    void newGroupThatCannotBeAdded();
    void removeGroupMembershipPushesACommand();
    void removeGroupMembershipWithoutNameDoesNothing();

private:
    // Without groupAnswer the wizard counts as cancelled.
    GroupMembershipEditor *editorOf(const QString &entityName, const QString &groupAnswer = QString());
    QToolButton *button(const QString &text) const;
    QComboBox *comboBox() const { return m_editor->findChild<QComboBox *>(); }

    std::unique_ptr<EditorFixture> m_fixture;
    PXSystem *m_system = nullptr;
    // The editor that button() and comboBox() search. Usually a child of the fixture's parent
    // widget and deleted with it, but one test deletes it itself and another points it at a local
    // editor, so it holds good just within the test that set it.
    GroupMembershipEditor *m_editor = nullptr;
};

void TestGroupMembershipEditor::init()
{
    m_fixture = std::make_unique<EditorFixture>();
    QVERIFY(m_fixture->open(grouped));
    m_system = m_fixture->system;
}

void TestGroupMembershipEditor::cleanup()
{
    m_fixture.reset();
}

GroupMembershipEditor *TestGroupMembershipEditor::editorOf(const QString &entityName, const QString &groupAnswer)
{
    m_fixture->prompt.groupAnswer = groupAnswer;
    PXEntity *entity = m_system->entity(entityName);
    m_editor = new GroupMembershipEditor(entity, &m_fixture->parent);
    // Selects what the entity itself reports, "A" for Dispatcher, as the tests of the buttons need
    // editor and system to agree at the start.
    m_editor->setValue(entity->value("memoryGroup"));
    return m_editor;
}

// Tells the two tool buttons apart by their text. The tests click the result without checking it,
// so a text that no button has would end in a null pointer.
QToolButton *TestGroupMembershipEditor::button(const QString &text) const
{
    for (QToolButton *candidate : m_editor->findChildren<QToolButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

void TestGroupMembershipEditor::layout()
{
    GroupMembershipEditor *editor = editorOf("Dispatcher");
    QCOMPARE(editor->focusProxy(), comboBox());
    auto *layout = editor->layout();
    // The positions matter as well as the count: combo box first, then "+", then "-".
    QCOMPARE(layout->count(), 3);
    QCOMPARE(layout->itemAt(0)->widget(), comboBox());
    QCOMPARE(layout->itemAt(1)->widget(), button("+"));
    QCOMPARE(layout->itemAt(2)->widget(), button("-"));
    QCOMPARE(layout->contentsMargins(), QMargins());
    QCOMPARE(layout->spacing(), 0);
}

void TestGroupMembershipEditor::filling_data()
{
    QTest::addColumn<QString>("entity");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("selected");
    // The first item stands for no group and depends on the entity: "Isolated" for a task,
    // "Shared" for the hub. The groups follow by name, A before B, although the XML lists B first.
    // A value that is not among the items selects the first one.
    QTest::newRow("task in a group") << "Dispatcher" << "A" << QStringList{"Isolated", "A", "B"} << "A";
    QTest::newRow("task alone") << "Logger" << "Isolated" << QStringList{"Isolated", "A", "B"} << "Isolated";
    QTest::newRow("unknown group") << "Logger" << "Z" << QStringList{"Isolated", "A", "B"} << "Isolated";
    // Commands is not a member of B. setValue() just selects an item, so the editor shows the
    // value it is given and not the entity's membership.
    QTest::newRow("hub") << "Commands" << "B" << QStringList{"Shared", "A", "B"} << "B";
    QTest::newRow("hub alone") << "Commands" << "Shared" << QStringList{"Shared", "A", "B"} << "Shared";
}

void TestGroupMembershipEditor::filling()
{
    QFETCH(QString, entity);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    QFETCH(QString, selected);
    GroupMembershipEditor editor(m_system->entity(entity), &m_fixture->parent);
    editor.setValue(value);
    QCOMPARE(comboItems(editor.findChild<QComboBox *>()), expected);
    QCOMPARE(editor.value(), selected);
}

void TestGroupMembershipEditor::propertyMakesFillsAndReadsTheEditor()
{
    PXAbstractProperty *property = m_system->entity("Dispatcher")->property("memoryGroup");
    SyncCounter counter;
    auto *editor = qobject_cast<GroupMembershipEditor *>(property->createEditor(&m_fixture->parent, &counter, SLOT(sync())));
    QVERIFY(editor);
    QCOMPARE(editor->parent(), &m_fixture->parent);
    property->setEditorData(editor);
    QCOMPARE(editor->value(), QString("A"));
    // Selecting B leaves Dispatcher in A, which shows that editorValue() reads the editor and not
    // the entity.
    editor->setValue("B");
    QCOMPARE(property->editorValue(editor), QString("B"));
    emit editor->sync();
    QCOMPARE(counter.count, 1);
}

void TestGroupMembershipEditor::activatingTheComboSyncs()
{
    GroupMembershipEditor *editor = editorOf("Dispatcher");
    QSignalSpy synced(editor, &GroupMembershipEditor::sync);
    // Emitted by hand in place of a user's choice; the index 2 is the last of the three items, B.
    emit comboBox()->activated(2);
    QCOMPARE(synced.size(), 1);
}

void TestGroupMembershipEditor::cancelledWizardChangesNothing()
{
    GroupMembershipEditor *editor = editorOf("Dispatcher");
    QSignalSpy synced(editor, &GroupMembershipEditor::sync);
    button("+")->click();
    QCOMPARE(m_fixture->prompt.calls, QStringList{"newMemoryGroup"});
    QCOMPARE(synced.size(), 0);
    QCOMPARE(m_system->memoryGroups().keys(), (QStringList{"A", "B"}));
    QCOMPARE(memberNames(m_system->memoryGroup("A")), QStringList{"Dispatcher"});
}

void TestGroupMembershipEditor::newGroupMovesTheMembership()
{
    GroupMembershipEditor *editor = editorOf("Dispatcher", "C");
    QStringList valueAtSync;
    // The editor must already show the new group when sync() goes out, since a handler reads the
    // value from it.
    connect(editor, &GroupMembershipEditor::sync, this, [&] { valueAtSync << editor->value(); });
    QSignalSpy left(m_system, &PXSystem::groupMemberRemoved);
    button("+")->click();

    // The number of signals is left open, but each has to name the old group A first and then the
    // member that left it.
    QVERIFY(!left.isEmpty());
    for (const QVariantList &signal : qAsConst(left))
        QCOMPARE(signal, (QVariantList{"A", "Dispatcher"}));
    QVERIFY(m_system->memoryGroup("A")->members().isEmpty());
    QCOMPARE(memberNames(m_system->memoryGroup("C")), QStringList{"Dispatcher"});
    QCOMPARE(m_system->entity("Dispatcher")->value("memoryGroup"), QString("C"));
    // The list is filled again, with the new group in its place by name.
    QCOMPARE(comboItems(comboBox()), (QStringList{"Isolated", "A", "B", "C"}));
    QCOMPARE(valueAtSync, QStringList{"C"});
    // Making the group and joining it is one step of the system's undo stack.
    QUndoStack *stack = m_system->undoStack();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QString("new memory group"));
    QVERIFY(m_system->isModified());
    // One undo has to take back both halves, the new group and the move. If they were separate
    // commands, this would leave C standing or Dispatcher outside A.
    stack->undo();
    QVERIFY(!m_system->memoryGroup("C"));
    QCOMPARE(memberNames(m_system->memoryGroup("A")), QStringList{"Dispatcher"});
    QCOMPARE(m_system->entity("Dispatcher")->value("memoryGroup"), QString("A"));
    stack->redo();
    // The group is looked up by name again after each undo and redo, so the test does not depend
    // on the same group object coming back.
    QCOMPARE(memberNames(m_system->memoryGroup("C")), QStringList{"Dispatcher"});
    QVERIFY(m_system->memoryGroup("A")->members().isEmpty());
}

void TestGroupMembershipEditor::newGroupForAnUngroupedEntity()
{
    editorOf("Commands", "Hubs");
    // Kept for the comparison after undo, so the test need not spell out how a hub without a group
    // reads.
    const QString before = m_system->entity("Commands")->value("memoryGroup");
    QSignalSpy left(m_system, &PXSystem::groupMemberRemoved);
    button("+")->click();
    // There was no old group, so no removal may be announced.
    QCOMPARE(left.size(), 0);
    QCOMPARE(memberNames(m_system->memoryGroup("Hubs")), QStringList{"Commands"});
    QCOMPARE(m_editor->value(), QString("Hubs"));
    m_system->undoStack()->undo();
    QCOMPARE(m_system->entity("Commands")->value("memoryGroup"), before);
    QVERIFY(!m_system->memoryGroup("Hubs"));
}

void TestGroupMembershipEditor::newGroupForAnEntityOutsideTheSystem()
{
    // A new entity being filled in, not yet in the system.
    auto *entity = new PXEntity(m_system);
    entity->setType("task");
    entity->setValue("name", "Fresh");
    m_fixture->prompt.groupAnswer = "C";
    m_editor = new GroupMembershipEditor(entity, &m_fixture->parent);
    m_editor->setValue(entity->value("memoryGroup"));
    button("+")->click();
    QVERIFY(m_system->memoryGroup("C"));
    // The new group stays empty because the entity is not part of the system; the choice is kept
    // in the entity's own value instead.
    QVERIFY(m_system->memoryGroup("C")->members().isEmpty());
    QCOMPARE(entity->value("memoryGroup"), QString("C"));
    // The entity is dropped; the group stays a change of the system that undo takes back.
    delete m_editor;
    // The editor was built on this entity and is therefore deleted before it.
    entity->releaseUniqueProperties();
    delete entity;
    // Undo runs when the entity is already gone, so the command has to manage without it.
    m_system->undoStack()->undo();
    QVERIFY(!m_system->memoryGroup("C"));
}

// Groups and entities share one set of names, and both words for no group are refused for any
// group: "Shared" belongs to hubs, yet a task's editor may not use it either.
void TestGroupMembershipEditor::newGroupThatCannotBeAdded_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a group's") << "B";
    QTest::newRow("an entity's") << "Logger";
    QTest::newRow("no group of a task") << "Isolated";
    QTest::newRow("no group of another entity") << "Shared";
}

void TestGroupMembershipEditor::newGroupThatCannotBeAdded()
{
    QFETCH(QString, name);
    GroupMembershipEditor *editor = editorOf("Dispatcher", name);
    QSignalSpy synced(editor, &GroupMembershipEditor::sync);
    button("+")->click();
    // The name is taken, or reads as no group: nothing changes.
    QCOMPARE(memberNames(m_system->memoryGroup("A")), QStringList{"Dispatcher"});
    QVERIFY(m_system->memoryGroup("B")->members().isEmpty());
    QCOMPARE(m_system->memoryGroups().keys(), (QStringList{"A", "B"}));
    QCOMPARE(m_system->entity("Dispatcher")->value("memoryGroup"), QString("A"));
    // A refused name must not even leave a command without effect, which would show up as an undo
    // step that does nothing.
    QCOMPARE(m_system->undoStack()->count(), 0);
    QCOMPARE(synced.size(), 0);
}

void TestGroupMembershipEditor::removeGroupMembershipPushesACommand()
{
    GroupMembershipEditor *editor = editorOf("Dispatcher");
    QSignalSpy synced(editor, &GroupMembershipEditor::sync);
    button("-")->click();
    // Unlike "+", the "-" button does not emit sync(): it pushes its command itself and moves the
    // combo box to "Isolated".
    QCOMPARE(synced.size(), 0);
    QCOMPARE(editor->value(), QString("Isolated"));
    QCOMPARE(m_system->entity("Dispatcher")->value("memoryGroup"), QString("Isolated"));
    QUndoStack *stack = m_system->undoStack();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QString("Remove member from group"));
    stack->undo();
    QCOMPARE(memberNames(m_system->memoryGroup("A")), QStringList{"Dispatcher"});
}

void TestGroupMembershipEditor::removeGroupMembershipWithoutNameDoesNothing()
{
    PXEntity *logger = m_system->entity("Logger");
    // Set directly on the entity, without a command, so the count of 0 below speaks for the button
    // alone.
    logger->setValue("name", "");
    GroupMembershipEditor editor(logger, &m_fixture->parent);
    editor.setValue("B");
    // button() searches m_editor, so it is pointed at the local editor. That editor is destroyed
    // on return, before cleanup() drops its parent widget.
    m_editor = &editor;
    button("-")->click();
    QCOMPARE(m_system->undoStack()->count(), 0);
    // B was merely selected; that it is still shown proves that the click stopped before touching
    // the combo box.
    QCOMPARE(editor.value(), QString("B"));
}

QTEST_MAIN(TestGroupMembershipEditor)
#include "tst_GroupMembershipEditor.moc"
