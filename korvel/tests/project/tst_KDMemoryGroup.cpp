/*
 * Checks that memory groups survive reading, editing, undo and saving, and that a group's member
 * list stays in step with the memoryGroup property of its entities. Tests open one small system
 * through openGrouped, or a variant whose group section withGroups has swapped, and compare both
 * sides of that relation. Edits arrive by three ways: setting the property, calling the system's
 * add and remove methods, and running commands on its undo stack. A test that expects a prompt
 * must clear the record itself, because cleanup compares it with an empty list.
 */
#include "ModelTestSupport.h"
#include "PromptRecorder.h"
#include "project/PXEntity.h"
#include "project/PXGroup.h"
#include "project/PXMemoryGroupCommands.h"
#include "project/PXSystem.h"
#include "SystemFixture.h"

#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

namespace {

// Two tasks and a hub; groups A and B, the Dispatcher in A.
const QByteArray grouped = R"(<?xml version="1.0"?>
<system rtosDir="@RTOS@" version="1.8.0">
    <node name="Gateway" type="posix32">
        <task name="Dispatcher"><entrypoint value="DispatcherBody"/></task>
        <task name="Logger"><entrypoint value="LoggerBody"/></task>
        <hub name="Commands" type="Port" version="1.0"><properties/></hub>
    </node>
    <memoryGroups>
        <memoryGroup name="A">
            <member name="Dispatcher"/>
            <member name="Vanished"/>
        </memoryGroup>
        <memoryGroup name="B"/>
    </memoryGroups>
</system>
)";

// Cuts from the indentation before the opening memoryGroups tag up to, but not including, the
// closing system tag, so the new text stands in the same place and the document stays closed. Both
// marks must remain in grouped as they are: indexOf gives -1 for a missing one and the cut would
// go wrong.
QByteArray withGroups(const QByteArray &groups)
{
    QByteArray text = grouped;
    const int start = text.indexOf("    <memoryGroups>");
    const int end = text.indexOf("</system>");
    return text.replace(start, end - start, groups);
}

} // namespace

// QtTest runs init and cleanup around each test function and around each row of its data, so no
// row sees changes made by another.
class TestKDMemoryGroup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadsAndSavesGroups();
    void readingFailures_data();
    void readingFailures();
    void propertyTransitions_data();
    void propertyTransitions();
    void memberOperations();
    void removeMemberIsUndoable();
    void removeFromGroupOfUngroupedEntityOnlyMarksModified();
    void removingAGroupIsUndoable();

private:
    PXSystem *openGrouped();

    // Members are destroyed in reverse order of declaration, which would drop the recorder before
    // the fixture; cleanup therefore resets the fixture explicitly.
    std::unique_ptr<SystemFixture> m_fixture;
    std::unique_ptr<PromptRecorder> m_prompt;
};

void TestKDMemoryGroup::init()
{
    // QSignalSpy stores signal arguments as QVariant, so a pointer type in a spied signal has to
    // be known to the meta-type system. Registering it again for each test does no harm.
    qRegisterMetaType<PXEntity *>("PXEntity*");
    m_prompt = std::make_unique<PromptRecorder>();
    m_fixture = std::make_unique<SystemFixture>();
}

void TestKDMemoryGroup::cleanup()
{
    // The fixture goes before the comparison, so a prompt raised while the system is closing still
    // counts.
    m_fixture.reset();
    QCOMPARE(m_prompt->calls, QStringList());
}

// Gives null when the text cannot be opened. QVERIFY returns from the function it stands in, so
// each test checks the pointer itself before using it.
PXSystem *TestKDMemoryGroup::openGrouped()
{
    PXProject *project = m_fixture->open(grouped);
    return project ? project->system() : nullptr;
}

void TestKDMemoryGroup::loadsAndSavesGroups()
{
    PXSystem *system = openGrouped();
    QVERIFY(system);
    QCOMPARE(system->memoryGroups().keys(), (QStringList{"A", "B"}));
    // The text also lists Vanished, which names no entity; reading drops it from A without a
    // prompt.
    QCOMPARE(memberNames(system->memoryGroup("A")), QStringList{"Dispatcher"});
    QCOMPARE(system->entity("Dispatcher")->value("memoryGroup"), QString("A"));
    QCOMPARE(system->entity("Logger")->value("memoryGroup"), QString("Isolated"));
    // Group names and entity names answer to the same check, while the name of the dropped member
    // stays free.
    QVERIFY(system->isNameUsed("B"));
    QVERIFY(system->isNameUsed("Logger"));
    QVERIFY(!system->isNameUsed("Vanished"));

    QVERIFY(system->saveSystem(true));
    const QByteArray saved = m_fixture->systemText();
    // The empty group B is written as a closed element and not left out, and Vanished is gone for
    // good.
    QVERIFY(saved.contains("    <memoryGroups>\n"
                           "        <memoryGroup name=\"A\">\n"
                           "            <member name=\"Dispatcher\"/>\n"
                           "        </memoryGroup>\n"
                           "        <memoryGroup name=\"B\"/>\n"
                           "    </memoryGroups>\n"));
    m_fixture->close();
    QVERIFY(m_fixture->open(saved));
    QVERIFY(m_fixture->open(saved)->system()->saveSystem(true));
    // Saving what was just read must give the same bytes, so the written form no longer changes
    // from one save to the next.
    QCOMPARE(m_fixture->systemText(), saved);
}

void TestKDMemoryGroup::readingFailures_data()
{
    QTest::addColumn<QByteArray>("groups");
    // Serves as both log line and prompt text. An empty one marks a failure told without any text:
    // no log line is expected and the record is just "critical|".
    QTest::addColumn<QString>("message");
    QTest::newRow("group without name") << QByteArray("<memoryGroups><memoryGroup/></memoryGroups>")
                                        << "<group> misses attribute displayText";
    QTest::newRow("member without name")
        << QByteArray("<memoryGroups><memoryGroup name=\"A\"><member/></memoryGroup></memoryGroups>") << QString();
    QTest::newRow("other child")
        << QByteArray("<memoryGroups><memoryGroup name=\"A\"><task name=\"Logger\"/></memoryGroup></memoryGroups>")
        << QString();
    QTest::newRow("group named twice")
        << QByteArray("<memoryGroups><memoryGroup name=\"A\"/><memoryGroup name=\"A\"/></memoryGroups>")
        << "The memory group A is listed twice.";
}

void TestKDMemoryGroup::readingFailures()
{
    QFETCH(QByteArray, groups);
    QFETCH(QString, message);
    // ignoreMessage also fails the test when the announced line does not come, so it is set only
    // for rows that have one.
    if (!message.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, message.toUtf8());
    QVERIFY(!m_fixture->open(withGroups(groups)));
    QCOMPARE(m_prompt->projectFailure(), "critical|" + message);
    m_prompt->calls.clear();
}

void TestKDMemoryGroup::propertyTransitions_data()
{
    QTest::addColumn<QString>("entity");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QStringList>("membersOfA");
    QTest::addColumn<QStringList>("membersOfB");
    QTest::newRow("A to B") << "Dispatcher" << "B" << "B" << QStringList() << QStringList{"Dispatcher"};
    // Leaving a group for an unknown name falls back to the default: Dispatcher leaves A and reads
    // Isolated, not Nowhere.
    QTest::newRow("A to unknown name") << "Dispatcher" << "Nowhere" << "Isolated" << QStringList() << QStringList();
    // An entity that is in no group keeps the unknown text as typed, so Logger reads Nowhere.
    QTest::newRow("none to unknown name") << "Logger" << "Nowhere" << "Nowhere" << QStringList{"Dispatcher"}
                                          << QStringList();
    // A new member goes to the end of the list, after Dispatcher.
    QTest::newRow("hub from none to A") << "Commands" << "A" << "A" << QStringList{"Dispatcher", "Commands"}
                                        << QStringList();
}

void TestKDMemoryGroup::propertyTransitions()
{
    QFETCH(QString, entity);
    QFETCH(QString, typed);
    QFETCH(QString, property);
    QFETCH(QStringList, membersOfA);
    QFETCH(QStringList, membersOfB);
    PXSystem *system = openGrouped();
    QVERIFY(system);
    QSignalSpy changed(system, &PXSystem::entityChanged);
    system->entity(entity)->setValue("memoryGroup", typed);
    QCOMPARE(system->entity(entity)->value("memoryGroup"), property);
    QCOMPARE(memberNames(system->memoryGroup("A")), membersOfA);
    QCOMPARE(memberNames(system->memoryGroup("B")), membersOfB);
    QVERIFY(!changed.isEmpty());
}

void TestKDMemoryGroup::memberOperations()
{
    PXSystem *system = openGrouped();
    QVERIFY(system);
    QSignalSpy added(system, &PXSystem::groupMemberAdded);
    QSignalSpy removed(system, &PXSystem::groupMemberRemoved);

    // Adding a member that the group already has succeeds but sends no signal; an unknown group or
    // entity gives false.
    QVERIFY(system->addGroupMember("A", "Dispatcher"));
    QCOMPARE(added.count(), 0);
    QVERIFY(!system->addGroupMember("C", "Dispatcher"));
    QVERIFY(!system->addGroupMember("A", "Nobody"));

    // An entity is in one group at a time, so adding Dispatcher to B takes it out of A and sends
    // one signal for each side.
    QVERIFY(system->addGroupMember("B", "Dispatcher"));
    QCOMPARE(memberNames(system->memoryGroup("A")), QStringList());
    QCOMPARE(memberNames(system->memoryGroup("B")), QStringList{"Dispatcher"});
    QCOMPARE(system->entity("Dispatcher")->value("memoryGroup"), QString("B"));
    QVERIFY(removed.contains(QVariantList{"A", "Dispatcher"}));
    QVERIFY(added.contains(QVariantList{"B", "Dispatcher"}));

    removed.clear();
    system->entity("Commands")->setValue("memoryGroup", "Custom");
    // Commands is not in A, yet the call succeeds because the group exists: it replaces Custom
    // with the hub's default, Shared, and sends one signal. The tasks in this file fall back to
    // Isolated instead.
    QVERIFY(system->removeGroupMember("A", "Commands"));
    QCOMPARE(system->entity("Commands")->value("memoryGroup"), QString("Shared"));
    QCOMPARE(removed.count(), 1);
    QVERIFY(!system->removeGroupMember("C", "Commands"));
}

void TestKDMemoryGroup::removeMemberIsUndoable()
{
    PXSystem *system = openGrouped();
    QVERIFY(system);
    system->removeEntityFromGroup("Dispatcher");
    QCOMPARE(system->undoStack()->undoText(), QString("Remove member from group"));
    QCOMPARE(memberNames(system->memoryGroup("A")), QStringList());
    QCOMPARE(system->entity("Dispatcher")->value("memoryGroup"), QString("Isolated"));
    system->undoStack()->undo();
    QCOMPARE(memberNames(system->memoryGroup("A")), QStringList{"Dispatcher"});
    QCOMPARE(system->entity("Dispatcher")->value("memoryGroup"), QString("A"));
    // Undo brings the stack back to where it was after loading, so the system counts as unmodified
    // again.
    QVERIFY(!system->isModified());
}

void TestKDMemoryGroup::removeFromGroupOfUngroupedEntityOnlyMarksModified()
{
    PXSystem *system = openGrouped();
    QVERIFY(system);
    system->removeEntityFromGroup("Logger");
    system->removeEntityFromGroup("Nobody");
    // Two calls leave one command on the stack; it marks the system modified though no membership
    // changes.
    QCOMPARE(system->undoStack()->count(), 1);
    QVERIFY(system->isModified());
    QCOMPARE(system->entity("Logger")->value("memoryGroup"), QString("Isolated"));
    QCOMPARE(memberNames(system->memoryGroup("A")), QStringList{"Dispatcher"});
}

void TestKDMemoryGroup::removingAGroupIsUndoable()
{
    PXSystem *system = openGrouped();
    QVERIFY(system);
    QVERIFY(system->addGroupMember("A", "Logger"));
    QSignalSpy groupRemoved(system, &PXSystem::groupRemoved);
    // push runs the command at once and the stack takes ownership of it, so the group is gone when
    // the next line looks for it.
    system->undoStack()->push(new RemoveMemoryGroup(system, "A"));
    QVERIFY(!system->memoryGroup("A"));
    QCOMPARE(groupRemoved.count(), 1);
    // Losing the whole group empties the property, unlike removing a single member, which sets the
    // default.
    QCOMPARE(system->entity("Dispatcher")->value("memoryGroup"), QString());
    QCOMPARE(system->entity("Logger")->value("memoryGroup"), QString());
    QVERIFY(!system->removeMemoryGroup("A"));

    system->undoStack()->undo();
    // Undo restores the members in their old order along with their properties; the name A is then
    // taken, so adding it again is refused.
    QCOMPARE(memberNames(system->memoryGroup("A")), (QStringList{"Dispatcher", "Logger"}));
    QCOMPARE(system->entity("Dispatcher")->value("memoryGroup"), QString("A"));
    QCOMPARE(system->entity("Logger")->value("memoryGroup"), QString("A"));
    QVERIFY(!system->addMemoryGroup("A"));
}

// The Q_OBJECT class is declared in a source file, so its moc output has to be included below it.
QTEST_MAIN(TestKDMemoryGroup)
#include "tst_KDMemoryGroup.moc"
