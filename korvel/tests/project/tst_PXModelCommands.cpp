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
    void undoingAnAddRemovesEveryEqualEntry_data();
    void undoingAnAddRemovesEveryEqualEntry();
    void removingASettingIsUndoneAtTheEnd();
    void removeNodeReleasesUniqueValues();
    void undoingNodeDeletionRestoresEverything();
    void undoingEntityRemovalRestoresMembership();
    void insertedEntityLeavesOnUndo();
    void lookUpsFollowRenames();

private:
    PXSystem *open();

    std::unique_ptr<PromptRecorder> m_prompt;
    std::unique_ptr<SystemFixture> m_fixture;
};

void TestPXModelCommands::init()
{
    qRegisterMetaType<KDAbstractNode *>("KDAbstractNode*");
    qRegisterMetaType<PXNode *>("PXNode*");
    qRegisterMetaType<PXEntity *>("PXEntity*");
    m_prompt = std::make_unique<PromptRecorder>();
    m_fixture = std::make_unique<SystemFixture>();
}

void TestPXModelCommands::cleanup()
{
    m_fixture.reset();
    QVERIFY(m_prompt->calls.isEmpty() || m_prompt->calls == QStringList{"settings"});
}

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
    QCOMPARE(system->topologyScene()->parent(), system);
}

// The node-group menu's addition of that kind.
QUndoCommand *addCommand(KDAbstractNode *node, Kind kind, const QString &value)
{
    switch (kind) {
    case Kind::Files: return new KDAbstractNode::AddFile(node, value);
    case Kind::Libs: return new KDAbstractNode::AddLib(node, value);
    case Kind::QelLibs: return new KDAbstractNode::AddQelLib(node, value);
    case Kind::LibraryPaths: return new KDAbstractNode::AddLibraryPath(node, value);
    case Kind::IncludePaths: return new KDAbstractNode::AddIncludePath(node, value);
    case Kind::CFlags: return new KDAbstractNode::AddCFlag(node, value);
    case Kind::LdFlags: break;
    }
    return nullptr;
}

void TestPXModelCommands::undoingAnAddRemovesEveryEqualEntry_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    QTest::newRow("cflag already present") << int(Kind::CFlags) << "-O2";
    QTest::newRow("file") << int(Kind::Files) << "Source/a.c";
    QTest::newRow("library") << int(Kind::Libs) << "m";
    QTest::newRow("QEL library") << int(Kind::QelLibs) << "L1_Trace";
    QTest::newRow("library path") << int(Kind::LibraryPaths) << "${RTOS_PROJECT_DIR}/lib";
    QTest::newRow("include path") << int(Kind::IncludePaths) << "Include";
}

void TestPXModelCommands::undoingAnAddRemovesEveryEqualEntry()
{
    QFETCH(int, kind);
    QFETCH(QString, value);
    PXSystem *system = open();
    QVERIFY(system);
    PXNode *gateway = system->node("Gateway");
    const auto setting = Kind(kind);
    gateway->addBuildSetting(setting, "-first");
    gateway->addBuildSetting(setting, value);
    gateway->addBuildSetting(setting, "-last");
    const QStringList before = gateway->buildSetting(setting);
    QStringList without = before;
    without.removeAll(value);

    QSignalSpy removed(system, &PXSystem::cFlagRemoved);
    system->undoStack()->push(addCommand(gateway, setting, value));
    QCOMPARE(gateway->buildSetting(setting), QStringList(before) << value);
    system->undoStack()->undo();
    QCOMPARE(gateway->buildSetting(setting), without);
    system->undoStack()->redo();
    QCOMPARE(gateway->buildSetting(setting), QStringList(without) << value);
    QCOMPARE(removed.count(), setting == Kind::CFlags ? 1 : 0);
}

void TestPXModelCommands::removingASettingIsUndoneAtTheEnd()
{
    PXSystem *system = open();
    QVERIFY(system);
    PXNode *gateway = system->node("Gateway");
    gateway->addCFlag("-Wall");
    gateway->addCFlag("-g");
    gateway->addCFlag("-Wall");
    QSignalSpy removed(system, &PXSystem::cFlagRemoved);
    system->undoStack()->push(new RemoveBuildSetting<Kind::CFlags>(gateway, "-Wall"));
    QCOMPARE(gateway->cFlags(), (QStringList{"-O2", "-g"}));
    QCOMPARE(removed.count(), 1);
    system->undoStack()->undo();
    QCOMPARE(gateway->cFlags(), (QStringList{"-O2", "-g", "-Wall"}));
}

void TestPXModelCommands::removeNodeReleasesUniqueValues()
{
    PXSystem *system = open();
    QVERIFY(system);
    PXProject *project = system->project();
    PXNode *monitor = system->node("Monitor");
    system->removeNode(monitor);
    QVERIFY(!system->node("Monitor"));
    QVERIFY(!project->uniqueValues("nodeName")->contains("Monitor"));
    QVERIFY(project->uniqueValues("nodeName")->contains("Gateway"));
    delete monitor;

    PXEntity *logger = system->entity("Logger");
    system->removeEntity(logger);
    QVERIFY(!system->entity("Logger"));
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
    system->removeEntity(dispatcher);
    delete dispatcher;
    QCOMPARE(system->links().size(), 1);

    QSignalSpy removed(system, &PXSystem::nodeRemoved);
    system->undoStack()->push(new InsertNode(system, gateway, false));
    QCOMPARE(removed.count(), 1);
    QVERIFY(!system->node("Gateway"));
    QVERIFY(system->links().isEmpty());
    QVERIFY(!project->uniqueValues("nodeName")->contains("Gateway"));

    system->undoStack()->undo();
    QCOMPARE(system->node("Gateway"), gateway);
    QCOMPARE(system->links().size(), 1);
    QVERIFY(project->uniqueValues("nodeName")->contains("Gateway"));
    QVERIFY(gateway->isValid());
    // A second node may not take the name back while the first is in the model.
    QVERIFY(!system->node("Monitor")->isValidValue("name", "Gateway"));

    // Redone and dropped from the stack, the node goes with its command.
    system->undoStack()->redo();
    QSignalSpy destroyed(gateway, &QObject::destroyed);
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
    system->undoStack()->push(new InsertEntity(system, dispatcher, false));
    QVERIFY(!system->entities().contains(dispatcher));
    QCOMPARE(removed.count(), 1);
    QVERIFY(!system->project()->uniqueValues("entityName")->contains("Dispatcher"));
    QVERIFY(system->memoryGroup("Telemetry")->members().isEmpty());

    system->undoStack()->undo();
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
    monitor->setValue("name", "Watcher");
    QVERIFY(!system->node("Monitor"));
    QCOMPARE(system->node("Watcher"), monitor);
    PXEntity *logger = system->entity("Logger");
    logger->setValue("name", "Journal");
    QVERIFY(!system->entity("Logger"));
    QCOMPARE(system->entity("Journal"), logger);
}

QTEST_MAIN(TestPXModelCommands)
#include "tst_PXModelCommands.moc"
