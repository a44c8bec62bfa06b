/*
 * Loads a small project and checks the model built from its system description, the bytes that
 * saving it writes, the parsing of the bodies' sources and the treatment of a node that cannot be
 * read. A project reaches the disk in one of two ways: as a bare description with a minimal
 * project file around it, or as the whole staged tree with its sources. Either way it lies in a
 * temporary directory made anew for each test, and the path of its project file goes to
 * PXProject::load. A recorder notes the prompts shown meanwhile, which each test compares with
 * those it expects.
 */
#include "editor/FlowDocument.h"
#include "project/KDMetaNodeGroup.h"
#include "project/KDNodeGroup.h"
#include "PromptRecorder.h"
#include "SystemFixture.h"
#include "project/PXBody.h"
#include "project/PXEntity.h"
#include "project/PXGroup.h"
#include "project/PXLink.h"
#include "project/PXLinkPort.h"
#include "project/PXNode.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"
#include "project/scenes/ApplicationNode.h"
#include "project/scenes/ApplicationScene.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Opens the sample project's system description with the sample installation.
class TestSampleProject : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void opensWithTheExpectedObjects();
    void saveLoadSaveGivesIdenticalFiles();
    void loadingParsesTheSourcesOfTheBodies();
    void unreadGroupMemberLeavesTheRestOpen();

private:
    QString copySample(const QByteArray &system);
    QString copyStagedSample();

    std::unique_ptr<QTemporaryDir> m_dir;
    // Keeps progress apart from calls: a load that reports its parsing steps still leaves calls
    // empty.
    std::unique_ptr<PromptRecorder> m_prompt;
};

// Qt Test runs this before each test function, so neither changed files nor recorded prompts carry
// over to the next one.
void TestSampleProject::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_prompt = std::make_unique<PromptRecorder>();
}

// Takes the bytes of a description and gives the path of the project file. No sources are written,
// so a test that needs parsed functions has to use copyStagedSample.
QString TestSampleProject::copySample(const QByteArray &system)
{
    // Opening a file for writing creates the file but not a missing directory above it.
    QDir(m_dir->path()).mkpath("Configuration");
    QFile project(m_dir->filePath("sample.tnx"));
    project.open(QIODevice::WriteOnly);
    project.write("<?xml version=\"1.0\"?>\n<project systemRelativePath=\"Configuration/sample.system\"/>\n");
    project.close();
    QFile file(m_dir->filePath("Configuration/sample.system"));
    file.open(QIODevice::WriteOnly);
    // The description names the installation by a placeholder, filled in here. The replacement
    // works in place, hence the copy of the const parameter.
    file.write(QByteArray(system).replace("@RTOS_DIR@", SAMPLE_RTOS_DIR));
    file.close();
    return m_dir->filePath("sample.tnx");
}

void TestSampleProject::opensWithTheExpectedObjects()
{
    PXProject project;
    QVERIFY(project.load(copySample(SystemFixture::readAll(FIXTURES_DIR "/projects/sample/Configuration/sample.system"))));
    PXSystem *system = project.system();
    // Members of node groups count here too: two of the four belong to Board.
    QCOMPARE(system->nodes().size(), 4);
    QCOMPARE(system->nodeGroups().size(), 1);
    KDNodeGroup *board = system->nodeGroups().first();
    QCOMPARE(board->value("boardRevision"), QString("B"));
    QCOMPARE(board->value("KernelTask_StackSize"), QString("1024"));
    QCOMPARE(board->nodes().size(), 2);
    // A group's member is looked up by its full name, group and member joined by a colon.
    QVERIFY(system->node("Board:cpu0"));
    QCOMPARE(system->node("Board:cpu1")->index(), QString("1"));
    QCOMPARE(system->node("Board:cpu0")->value("clockFrequency"), QString("72000000"));
    QCOMPARE(system->links().size(), 4);
    QCOMPARE(board->links().size(), 1);
    for (PXLink *link : system->links())
        QVERIFY(link->sourcePort()->isInUse() && link->targetPort()->isInUse());
    QCOMPARE(system->entities().size(), 7);
    QCOMPARE(system->entity("Samples")->value("node"), QString("Board:cpu1"));
    QCOMPARE(system->entity("AdcIsr")->type(), QString("InterruptServiceRoutine"));
    QCOMPARE(system->body("AdcIsrBody")->type(), QString("isr_body"));
    QCOMPARE(system->memoryGroup("Telemetry")->members().size(), 3);
    QCOMPARE(system->entity("Sampler")->value("memoryGroup"), QString("Telemetry"));
    QVERIFY(system->metamodel()->metaNodeGroups.value("dualboard")->templateNodes.contains("cpu0"));
    // Filling the model from the file must not count as an edit.
    QVERIFY(!system->isModified());
    QVERIFY(m_prompt->calls.isEmpty());
}

void TestSampleProject::saveLoadSaveGivesIdenticalFiles()
{
    // Outlives the block below, at whose end the first project is destroyed. The second project
    // then has nothing but the saved file to build its model from.
    QByteArray saved;
    {
        PXProject project;
        QVERIFY(project.load(copySample(SystemFixture::readAll(FIXTURES_DIR "/projects/sample/Configuration/sample.system"))));
        QVERIFY(project.system()->saveSystem(true));
        saved = SystemFixture::readAll(m_dir->filePath("Configuration/sample.system"));
    }
    PXProject again;
    // Loads the path directly: another copySample would put the fixture's text back over the saved
    // file.
    QVERIFY(again.load(m_dir->filePath("sample.tnx")));
    QVERIFY(again.system()->saveSystem(true));
    QCOMPARE(SystemFixture::readAll(m_dir->filePath("Configuration/sample.system")), saved);
    // Equal bytes alone would also come from a first save that had dropped objects, so the counts
    // are compared with those of the fixture.
    QCOMPARE(again.system()->nodes().size(), 4);
    QCOMPARE(again.system()->links().size(), 4);
    QCOMPARE(again.system()->entities().size(), 7);
    QVERIFY(m_prompt->calls.isEmpty());
}

// The whole staged sample project (sources included), its rtosDir already set.
QString TestSampleProject::copyStagedSample()
{
    return SystemFixture::copyTree(SAMPLE_PROJECTS_DIR "/sample", m_dir->path()) ? m_dir->filePath("sample.tnx") : QString();
}

void TestSampleProject::loadingParsesTheSourcesOfTheBodies()
{
    const QString projectFile = copyStagedSample();
    QVERIFY(!projectFile.isEmpty());
    // A body's file that is missing is skipped.
    QVERIFY(QFile::remove(m_dir->filePath("Source/Monitor/logger.c")));
    PXProject project;
    QVERIFY(project.load(projectFile));
    PXSystem *system = project.system();
    // The total given at the start, 4, is matched by four advances, and the sequence has ended by
    // the time load returns, although the functions appear only later.
    QCOMPARE(m_prompt->progress,
             (QStringList{"begin|Parsing...|4", "advance", "advance", "advance", "advance", "end"}));
    QVERIFY(!system->watchSourceFile(m_dir->filePath("Source/Monitor/logger.c"), "LoggerBody"));

    // The first parses run from the documents' timers.
    const PXBody *dispatcher = system->body("DispatcherBody");
    // Retries while the event loop runs, since the timers fire only there; a plain check right
    // after load would come too early.
    QTRY_VERIFY(dispatcher->function("Dispatcher_main"));
    QVERIFY(dispatcher->function("forward_command"));
    QTRY_VERIFY(system->body("ControllerBody")->function("Controller_main"));
    QTRY_VERIFY(system->body("AdcIsrBody")->function("AdcIsr_handler"));
    // Checked after the other bodies have their functions, so that an empty list does not merely
    // mean that parsing has yet to start.
    QVERIFY(system->body("LoggerBody")->functions().isEmpty());
    // Asked again for a file that loading already watches, the system gives a document that still
    // carries its body's name.
    const FlowDocument *document = system->watchSourceFile(m_dir->filePath("Source/Gateway/dispatcher.c"), QString());
    QCOMPARE(document->bodyName(), QString("DispatcherBody"));
    QCOMPARE(dispatcher->function("Dispatcher_main")->file, m_dir->filePath("Source/Gateway/dispatcher.c"));
    QVERIFY(m_prompt->calls.isEmpty());
}

void TestSampleProject::unreadGroupMemberLeavesTheRestOpen()
{
    // The member cpu0 of the node group Board gets a device driver of a type that
    // the installation does not define, after its task Sampler and routine AdcIsr.
    const QString projectFile = copyStagedSample();
    QVERIFY(!projectFile.isEmpty());
    const QString systemPath = m_dir->filePath("Configuration/sample.system");
    QList<QByteArray> lines = SystemFixture::readAll(systemPath).split('\n');
    // Index 131 is the 132nd line. The check stops the test here if the sample's lines have
    // shifted, and value() gives an empty array where operator[] would run past the end.
    QVERIFY(lines.value(131).contains("<deviceDriver type=\"UART\" name=\"uart0\">"));
    lines[131].replace("UART", "NOSUCH");
    SystemFixture::writeAll(systemPath, lines.join('\n'));

    // Announced before the load that causes them; a message announced but not received fails the
    // test as well.
    QTest::ignoreMessage(QtCriticalMsg, "unknown device driver type NOSUCH");
    QTest::ignoreMessage(QtCriticalMsg, "The node cpu0 of the node group Board could not be read and is left out.");
    PXProject project;
    QVERIFY(project.load(projectFile));
    // One warning gathers all that is lost: the node itself and the two links that ended at it,
    // each with its reason.
    QCOMPARE(m_prompt->calls, QStringList{"warning|Korvel|These parts of the system description could not be read and "
                                          "are left out; saving the system removes them from its file:\n"
                                          "the node cpu0 of the node group Board, which could not be read\n"
                                          "the link from Board:cpu0:toPeer to Board:cpu1:toPeer: the node Board:cpu0 "
                                          "does not exist\n"
                                          "the link from Gateway:toBoard to Board:cpu0:toGateway: the node Board:cpu0 "
                                          "does not exist"});
    PXSystem *system = project.system();
    // What remains is the sample less cpu0: 4 - 1 nodes, 4 - 2 links, and 7 - 2 entities without
    // Sampler and AdcIsr. Telemetry goes from three members to two, as Sampler was one of them.
    QCOMPARE(system->nodes().size(), 3);
    QCOMPARE(system->links().size(), 2);
    QVERIFY(!system->node("Board:cpu0"));
    QVERIFY(system->node("Board:cpu1"));
    QCOMPARE(system->entities().size(), 5);
    QVERIFY(!system->entity("Sampler"));
    QVERIFY(!system->entity("AdcIsr"));
    QCOMPARE(system->memoryGroup("Telemetry")->members().size(), 2);
    // The entities of cpu0 come before the driver that fails, so the diagram is checked for items
    // left over from them. Each item drawn must stand for an entity still in the system, and their
    // number must match the five that remain.
    int drawn = 0;
    for (QGraphicsItem *item : system->applicationScene()->items()) {
        if (auto *node = dynamic_cast<ApplicationNode *>(item)) {
            QVERIFY(system->entities().contains(node->entity()));
            ++drawn;
        }
    }
    QCOMPARE(drawn, 5);
    QCOMPARE(system->entity("Samples")->value("node"), QString("Board:cpu1"));
}

QTEST_MAIN(TestSampleProject)
#include "tst_SampleProject.moc"
