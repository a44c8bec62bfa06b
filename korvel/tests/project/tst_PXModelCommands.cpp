/*
 * Checks that the undo commands for build settings, nodes and entities leave the system model as
 * they found it once they are undone. init() sets up a prompt recorder and a fixture, and each
 * test then opens the same two-node description, pushes commands on the system's undo stack and
 * compares lists, look-ups, taken names and signals after each step. The tests of build settings
 * are data driven and run once for each of seven lists, with helper functions choosing the command
 * and the signals for a list. cleanup() closes the project and fails a test that left an
 * unexpected prompt behind.
 */
#include "project/scenes/ApplicationScene.h"
#include "project/PXEntity.h"
#include "project/PXBuildSettingCommands.h"
#include "project/PXGroup.h"
#include "project/PXLink.h"
#include "project/PXLinkPort.h"
#include "project/PXModelCommands.h"
#include "project/PXNode.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "PromptRecorder.h"
#include "SystemFixture.h"
#include "project/scenes/TopologyScene.h"

#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

namespace {

// Two linked nodes; the gateway runs a task of a memory group.
const QByteArray linkedNodes = R"(<?xml version="1.0"?>
<system systemVersion="1.0" rtosDir="@RTOS@" version="1.8.0">
    <node name="Gateway" type="posix32">
        <CFLAGS>
            <CFLAG>-O2</CFLAG>
        </CFLAGS>
        <task name="Dispatcher">
            <entrypoint value="DispatcherBody"/>
            <priority value="10"/>
        </task>
        <deviceDriver type="TCP" name="net0">
            <linkPort type="tcp" name="toMonitor"/>
        </deviceDriver>
    </node>
    <node name="Monitor" type="posix32">
        <task name="Logger">
            <entrypoint value="LoggerBody"/>
        </task>
        <deviceDriver type="TCP" name="net0">
            <linkPort type="tcp" name="toGateway"/>
        </deviceDriver>
    </node>
    <netLink source="Gateway" target="Monitor" sourcePort="toMonitor" targetPort="toGateway" kind="bidirectional"/>
    <groups>
        <group name="Telemetry">
            <member name="Dispatcher"/>
        </group>
    </groups>
</system>
)";

using Kind = KDAbstractNode::BuildSetting;

} // namespace

class TestPXModelCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void systemCreatesItsScenes();
    void undoingAnAddTakesOutOnlyItsEntry_data();
    void undoingAnAddTakesOutOnlyItsEntry();
    void undoingARemovePutsBackTheEntriesAtTheirPlaces_data();
    void undoingARemovePutsBackTheEntriesAtTheirPlaces();
    void stackedAddAndRemoveUndoToTheFirstList_data();
    void stackedAddAndRemoveUndoToTheFirstList();
    void removeNodeReleasesUniqueValues();
    void undoingNodeDeletionRestoresEverything();
    void undoingEntityRemovalRestoresMembership();
    void insertedEntityLeavesOnUndo();
    void lookUpsFollowRenames();

private:
    PXSystem *open();

    // Declared before the fixture and therefore destroyed after it, so the recorder outlives the
    // project that may still report something while it closes.
    std::unique_ptr<PromptRecorder> m_prompt;
    std::unique_ptr<SystemFixture> m_fixture;
};

void TestPXModelCommands::init()
{
    // QSignalSpy keeps signal arguments as QVariants, which needs the pointer types to be known
    // under the names used in the signal signatures.
    qRegisterMetaType<KDAbstractNode *>("KDAbstractNode*");
    qRegisterMetaType<PXNode *>("PXNode*");
    qRegisterMetaType<PXEntity *>("PXEntity*");
    m_prompt = std::make_unique<PromptRecorder>();
    m_fixture = std::make_unique<SystemFixture>();
}

void TestPXModelCommands::cleanup()
{
    // The project is closed before the check, so a prompt raised during closing counts too. The
    // recorder stays alive until the next init() replaces it.
    m_fixture.reset();
    // Recorded prompts are accepted only when projectFailure() has a text; any other prompt fails
    // the test that caused it.
    QVERIFY(m_prompt->calls.isEmpty() || !m_prompt->projectFailure().isEmpty());
}

// Gives null when the fixture cannot open the description, so each test verifies the pointer
// before using it. The objects reached through it last until cleanup() resets the fixture.
PXSystem *TestPXModelCommands::open()
{
    PXProject *project = m_fixture->open(linkedNodes);
    return project ? project->system() : nullptr;
}

void TestPXModelCommands::systemCreatesItsScenes()
{
    PXSystem *system = open();
    QVERIFY(system);
    QVERIFY(system->topologyScene());
    QVERIFY(system->applicationScene());
    // As a QObject child of the system, the scene is deleted together with it and needs no owner
    // of its own.
    QCOMPARE(system->topologyScene()->parent(), system);
}

// The addition of that kind: the node-group menu's command, for linker flags
// (which the menu does not add) the command family's own.
QUndoCommand *addCommand(KDAbstractNode *node, Kind kind, const QString &value)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators points here
    // when a kind is added.
    switch (kind) {
    case Kind::Files: return new KDAbstractNode::AddFile(node, value);
    case Kind::Libs: return new KDAbstractNode::AddLib(node, value);
    case Kind::QelLibs: return new KDAbstractNode::AddQelLib(node, value);
    case Kind::LibraryPaths: return new KDAbstractNode::AddLibraryPath(node, value);
    case Kind::IncludePaths: return new KDAbstractNode::AddIncludePath(node, value);
    case Kind::CFlags: return new KDAbstractNode::AddCFlag(node, value);
    case Kind::LdFlags: return new AddBuildSetting<Kind::LdFlags>(node, value);
    }
    return nullptr;
}

// Unlike the additions, removals use one command template for all seven kinds. The caller hands
// the result to the undo stack, which takes ownership.
QUndoCommand *removeCommand(KDAbstractNode *node, Kind kind, const QString &value)
{
    switch (kind) {
    case Kind::Files: return new RemoveBuildSetting<Kind::Files>(node, value);
    case Kind::Libs: return new RemoveBuildSetting<Kind::Libs>(node, value);
    case Kind::QelLibs: return new RemoveBuildSetting<Kind::QelLibs>(node, value);
    case Kind::LibraryPaths: return new RemoveBuildSetting<Kind::LibraryPaths>(node, value);
    case Kind::IncludePaths: return new RemoveBuildSetting<Kind::IncludePaths>(node, value);
    case Kind::CFlags: return new RemoveBuildSetting<Kind::CFlags>(node, value);
    case Kind::LdFlags: return new RemoveBuildSetting<Kind::LdFlags>(node, value);
    }
    return nullptr;
}

using ListSignal = void (PXSystem::*)(KDAbstractNode *, QString);

// The system's signals that announce additions to and removals from the list.
QPair<ListSignal, ListSignal> listSignals(Kind kind)
{
    switch (kind) {
    case Kind::Files: return {&PXSystem::fileAdded, &PXSystem::fileRemoved};
    case Kind::Libs: return {&PXSystem::libAdded, &PXSystem::libRemoved};
    case Kind::QelLibs: return {&PXSystem::qelLibAdded, &PXSystem::qelLibRemoved};
    case Kind::LibraryPaths: return {&PXSystem::libraryPathAdded, &PXSystem::libraryPathRemoved};
    case Kind::IncludePaths: return {&PXSystem::includePathAdded, &PXSystem::includePathRemoved};
    case Kind::CFlags: return {&PXSystem::cFlagAdded, &PXSystem::cFlagRemoved};
    case Kind::LdFlags: return {&PXSystem::ldFlagAdded, &PXSystem::ldFlagRemoved};
    }
    // Reached only for a value outside the listed kinds. The pair then holds two null member
    // pointers, which a signal spy cannot connect to.
    return {};
}

// Shared by the three _data slots, so a row added here runs in all the list tests. The column is
// an int because QFETCH would need a registered meta type for the enumeration; the tests cast it
// back with Kind(kind).
void everyList()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("files") << int(Kind::Files);
    QTest::newRow("libraries") << int(Kind::Libs);
    QTest::newRow("QEL libraries") << int(Kind::QelLibs);
    QTest::newRow("library paths") << int(Kind::LibraryPaths);
    QTest::newRow("include paths") << int(Kind::IncludePaths);
    QTest::newRow("CFLAGS") << int(Kind::CFlags);
    QTest::newRow("LDFLAGS") << int(Kind::LdFlags);
}

// The (element, value) pairs a spy of a list signal saw.
QStringList announced(const QSignalSpy &spy)
{
    // Only argument 1, the value, is collected. Order and repeats are kept, so comparing the
    // result also checks how often the signal came.
    QStringList values;
    for (const QList<QVariant> &arguments : spy)
        values << arguments.at(1).toString();
    return values;
}

void TestPXModelCommands::undoingAnAddTakesOutOnlyItsEntry_data()
{
    everyList();
}

// A value that was in the list before the command is the user's: it survives the undo.
void TestPXModelCommands::undoingAnAddTakesOutOnlyItsEntry()
{
    QFETCH(int, kind);
    const auto setting = Kind(kind);
    PXSystem *system = open();
    QVERIFY(system);
    PXNode *gateway = system->node("Gateway");
    // "shared" stands between two other entries, so taking out the wrong copy later shows as a
    // changed order and not just as a changed count.
    for (const char *value : {"-first", "shared", "-last"})
        gateway->addBuildSetting(setting, value);
    // Read back from the node instead of written out, because a list need not start empty: the
    // description already gives Gateway the CFLAG -O2.
    const QStringList before = gateway->buildSetting(setting);
    // The spies start after the list is filled, so they see the signals of the commands and not
    // those of the set-up.
    QSignalSpy added(system, listSignals(setting).first);
    QSignalSpy removed(system, listSignals(setting).second);

    // push() runs the command at once. The list part -first, shared, -last becomes -first, shared,
    // -last, shared; an undo that removed the first match would leave -first, -last, shared and
    // fail the next comparison.
    system->undoStack()->push(addCommand(gateway, setting, "shared"));
    QCOMPARE(gateway->buildSetting(setting), QStringList(before) << "shared");
    system->undoStack()->undo();
    QCOMPARE(gateway->buildSetting(setting), before);
    // The second round shows that the command can be repeated and does not use up what it needs
    // for undoing.
    system->undoStack()->redo();
    QCOMPARE(gateway->buildSetting(setting), QStringList(before) << "shared");
    system->undoStack()->undo();
    QCOMPARE(gateway->buildSetting(setting), before);
    // Two announcements each way: push and redo add the value, and the two undos remove it. The
    // older "shared" is never announced.
    QCOMPARE(announced(added), (QStringList{"shared", "shared"}));
    QCOMPARE(announced(removed), (QStringList{"shared", "shared"}));
    // constData() points at the pointer stored in the variant, hence the cast to a pointer to a
    // pointer. It shows that the signal names the changed node.
    QCOMPARE(*static_cast<KDAbstractNode *const *>(added.first().first().constData()), gateway);
}

void TestPXModelCommands::undoingARemovePutsBackTheEntriesAtTheirPlaces_data()
{
    everyList();
}

void TestPXModelCommands::undoingARemovePutsBackTheEntriesAtTheirPlaces()
{
    QFETCH(int, kind);
    const auto setting = Kind(kind);
    PXSystem *system = open();
    QVERIFY(system);
    PXNode *gateway = system->node("Gateway");
    // The three equal entries stand at the start, in the middle and at the end of the added part,
    // so an undo that appends them or groups them together cannot pass.
    for (const char *value : {"-Wall", "-g", "-Wall", "-x", "-Wall"})
        gateway->addBuildSetting(setting, value);
    const QStringList before = gateway->buildSetting(setting);
    QStringList without = before;
    // The expected list comes from removeAll(): of -Wall, -g, -Wall, -x, -Wall only -g and -x
    // remain, after whatever the list held before.
    without.removeAll("-Wall");
    QSignalSpy added(system, listSignals(setting).first);
    QSignalSpy removed(system, listSignals(setting).second);

    system->undoStack()->push(removeCommand(gateway, setting, "-Wall"));
    QCOMPARE(gateway->buildSetting(setting), without);
    // One removal is announced although three entries go: the signal stands for the value, not for
    // a single entry.
    QCOMPARE(announced(removed), QStringList{"-Wall"});
    system->undoStack()->undo();
    QCOMPARE(gateway->buildSetting(setting), before);
    // Undoing announces each entry separately, so a listener that appends one item per signal ends
    // up with three.
    QCOMPARE(announced(added), (QStringList{"-Wall", "-Wall", "-Wall"}));
    system->undoStack()->redo();
    QCOMPARE(gateway->buildSetting(setting), without);
    system->undoStack()->undo();
    QCOMPARE(gateway->buildSetting(setting), before);
}

void TestPXModelCommands::stackedAddAndRemoveUndoToTheFirstList_data()
{
    everyList();
}

// A removal takes the user's entry and the one just added; undoing both gives
// the list back as it was.
void TestPXModelCommands::stackedAddAndRemoveUndoToTheFirstList()
{
    QFETCH(int, kind);
    const auto setting = Kind(kind);
    PXSystem *system = open();
    QVERIFY(system);
    PXNode *gateway = system->node("Gateway");
    for (const char *value : {"a", "b", "c"})
        gateway->addBuildSetting(setting, value);
    const QStringList before = gateway->buildSetting(setting);

    // From a, b, c the two additions give a, b, c, b, d, and the removal then takes both copies of
    // b and leaves a, c, d.
    system->undoStack()->push(addCommand(gateway, setting, "b"));
    system->undoStack()->push(addCommand(gateway, setting, "d"));
    system->undoStack()->push(removeCommand(gateway, setting, "b"));
    QStringList expected = before;
    expected.removeAll("b");
    QCOMPARE(gateway->buildSetting(setting), QStringList(expected) << "d");
    // Both copies must return to their own places, the second one in front of d. The additions
    // below it on the stack rely on finding the list as they left it.
    system->undoStack()->undo();
    QCOMPARE(gateway->buildSetting(setting), QStringList(before) << "b" << "d");
    // The additions are undone in reverse order, d first and then the later b, which leaves the
    // user's b where it was.
    system->undoStack()->undo();
    system->undoStack()->undo();
    QCOMPARE(gateway->buildSetting(setting), before);
}

void TestPXModelCommands::removeNodeReleasesUniqueValues()
{
    PXSystem *system = open();
    QVERIFY(system);
    PXProject *project = system->project();
    PXNode *monitor = system->node("Monitor");
    system->removeNode(monitor);
    QVERIFY(!system->node("Monitor"));
    // Checked before the node is deleted, so it is the removal that frees the name and not the
    // destructor.
    QVERIFY(!project->uniqueValues("nodeName")->contains("Monitor"));
    QVERIFY(project->uniqueValues("nodeName")->contains("Gateway"));
    // removeNode() takes the node out of the system without deleting it, which leaves that to the
    // caller. The same holds for removeEntity() below.
    delete monitor;

    PXEntity *logger = system->entity("Logger");
    system->removeEntity(logger);
    QVERIFY(!system->entity("Logger"));
    // Entities have a set of taken names of their own, separate from that of the nodes.
    QVERIFY(!project->uniqueValues("entityName")->contains("Logger"));
    delete logger;
}

void TestPXModelCommands::undoingNodeDeletionRestoresEverything()
{
    PXSystem *system = open();
    QVERIFY(system);
    PXProject *project = system->project();
    PXNode *gateway = system->node("Gateway");
    // The scene refuses nodes that entities run on; take the task off first.
    PXEntity *dispatcher = system->entity("Dispatcher");
    // Done directly and not through a command, so the undo further down brings back the node and
    // its link but not this task.
    system->removeEntity(dispatcher);
    delete dispatcher;
    QCOMPARE(system->links().size(), 1);

    QSignalSpy removed(system, &PXSystem::nodeRemoved);
    // With false the command works the other way round: running it removes the node, and undoing
    // it inserts the node again.
    system->undoStack()->push(new PXInsertNode(system, gateway, false));
    QCOMPARE(removed.count(), 1);
    QVERIFY(!system->node("Gateway"));
    // The description's only link ends at Gateway, so it has to leave with the node; otherwise it
    // would refer to a port outside the model.
    QVERIFY(system->links().isEmpty());
    QVERIFY(!project->uniqueValues("nodeName")->contains("Gateway"));

    system->undoStack()->undo();
    // The same object returns, not a copy, so pointers held elsewhere, such as those in older
    // commands, stay usable.
    QCOMPARE(system->node("Gateway"), gateway);
    QCOMPARE(system->links().size(), 1);
    QVERIFY(project->uniqueValues("nodeName")->contains("Gateway"));
    QVERIFY(gateway->isValid());
    // A second node may not take the name back while the first is in the model.
    QVERIFY(!system->node("Monitor")->isValidValue("name", "Gateway"));

    // Redone and dropped from the stack, the node goes with its command.
    system->undoStack()->redo();
    // Created while the node still exists: the redo took it out of the model, but the command
    // keeps it alive.
    QSignalSpy destroyed(gateway, &QObject::destroyed);
    // clear() deletes the commands without undoing them, so the node's fate depends on the
    // command's destructor alone.
    system->undoStack()->clear();
    QCOMPARE(destroyed.count(), 1);
    QVERIFY(system->node("Monitor")->isValidValue("name", "Gateway"));
}

void TestPXModelCommands::undoingEntityRemovalRestoresMembership()
{
    PXSystem *system = open();
    QVERIFY(system);
    PXEntity *dispatcher = system->entity("Dispatcher");
    QSignalSpy removed(system, &PXSystem::entityRemoved);
    // False again means removal. The entity leaves three places at once: the system's list, the
    // set of taken names and its memory group.
    system->undoStack()->push(new InsertEntity(system, dispatcher, false));
    QVERIFY(!system->entities().contains(dispatcher));
    QCOMPARE(removed.count(), 1);
    QVERIFY(!system->project()->uniqueValues("entityName")->contains("Dispatcher"));
    QVERIFY(system->memoryGroup("Telemetry")->members().isEmpty());

    system->undoStack()->undo();
    // Membership is held on both sides, in the group's list and in the entity's memoryGroup
    // property, and undo must restore the two together.
    QCOMPARE(system->memoryGroup("Telemetry")->members(), QList<PXEntity *>{dispatcher});
    QCOMPARE(dispatcher->value("memoryGroup"), QString("Telemetry"));
    QVERIFY(dispatcher->isValid());
    QVERIFY(system->project()->uniqueValues("entityName")->contains("Dispatcher"));
}

void TestPXModelCommands::insertedEntityLeavesOnUndo()
{
    PXSystem *system = open();
    QVERIFY(system);
    PXEntity *logger = system->entity("Logger");
    // Taken out without a command, so the push below starts from a model that does not know the
    // entity and the undo has to return to that state.
    system->removeEntity(logger);
    system->undoStack()->push(new InsertEntity(system, logger));
    QCOMPARE(system->entity("Logger"), logger);
    QVERIFY(logger->isValid());
    system->undoStack()->undo();
    QVERIFY(!system->entity("Logger"));
    QVERIFY(!system->project()->uniqueValues("entityName")->contains("Logger"));
}

void TestPXModelCommands::lookUpsFollowRenames()
{
    PXSystem *system = open();
    QVERIFY(system);
    PXNode *monitor = system->node("Monitor");
    // The rename goes straight to the object. A look-up table keyed by the name read at opening
    // would still find the old name and miss the new one.
    monitor->setValue("name", "Watcher");
    QVERIFY(!system->node("Monitor"));
    QCOMPARE(system->node("Watcher"), monitor);
    PXEntity *logger = system->entity("Logger");
    logger->setValue("name", "Journal");
    QVERIFY(!system->entity("Logger"));
    QCOMPARE(system->entity("Journal"), logger);
}

// The moc output is included below because the class with Q_OBJECT is defined in this source and
// not in a header.
QTEST_MAIN(TestPXModelCommands)
#include "tst_PXModelCommands.moc"
