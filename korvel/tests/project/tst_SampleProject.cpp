#include "editor/FlowDocument.h"
#include "project/KDMetaNodeGroup.h"
#include "project/KDNodeGroup.h"
#include "PromptRecorder.h"
#include "project/PXBody.h"
#include "project/PXEntity.h"
#include "project/PXGroup.h"
#include "project/PXLink.h"
#include "project/PXLinkPort.h"
#include "project/PXNode.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"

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

private:
    QString copySample(const QByteArray &system);
    QString copyStagedSample();
    static QByteArray readAll(const QString &path);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PromptRecorder> m_prompt;
};

void TestSampleProject::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_prompt = std::make_unique<PromptRecorder>();
}

QByteArray TestSampleProject::readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString TestSampleProject::copySample(const QByteArray &system)
{
    QDir(m_dir->path()).mkpath("Configuration");
    QFile project(m_dir->filePath("sample.tnx"));
    project.open(QIODevice::WriteOnly);
    project.write("<?xml version=\"1.0\"?>\n<project systemRelativePath=\"Configuration/sample.system\"/>\n");
    project.close();
    QFile file(m_dir->filePath("Configuration/sample.system"));
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(system).replace("@RTOS_DIR@", SAMPLE_RTOS_DIR));
    file.close();
    return m_dir->filePath("sample.tnx");
}

void TestSampleProject::opensWithTheExpectedObjects()
{
    PXProject project;
    QVERIFY(project.load(copySample(readAll(FIXTURES_DIR "/projects/sample/Configuration/sample.system"))));
    PXSystem *system = project.system();
    QCOMPARE(system->nodes().size(), 4);
    QCOMPARE(system->nodeGroups().size(), 1);
    KDNodeGroup *board = system->nodeGroups().first();
    QCOMPARE(board->value("boardRevision"), QString("B"));
    QCOMPARE(board->value("KernelTask_StackSize"), QString("1024"));
    QCOMPARE(board->nodes().size(), 2);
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
    QVERIFY(!system->isModified());
    QVERIFY(m_prompt->calls.isEmpty());
}

void TestSampleProject::saveLoadSaveGivesIdenticalFiles()
{
    QByteArray saved;
    {
        PXProject project;
        QVERIFY(project.load(copySample(readAll(FIXTURES_DIR "/projects/sample/Configuration/sample.system"))));
        QVERIFY(project.system()->saveSystem(true));
        saved = readAll(m_dir->filePath("Configuration/sample.system"));
    }
    PXProject again;
    QVERIFY(again.load(m_dir->filePath("sample.tnx")));
    QVERIFY(again.system()->saveSystem(true));
    QCOMPARE(readAll(m_dir->filePath("Configuration/sample.system")), saved);
    QCOMPARE(again.system()->nodes().size(), 4);
    QCOMPARE(again.system()->links().size(), 4);
    QCOMPARE(again.system()->entities().size(), 7);
    QVERIFY(m_prompt->calls.isEmpty());
}

// The whole staged sample project (sources included), its rtosDir already set.
QString TestSampleProject::copyStagedSample()
{
    const QString source = QStringLiteral(SAMPLE_PROJECTS_DIR "/sample");
    QDirIterator it(source, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = m_dir->filePath(QDir(source).relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(file, target))
            return QString();
    }
    return m_dir->filePath("sample.tnx");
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
    QCOMPARE(m_prompt->progress,
             (QStringList{"begin|Parsing...|4", "advance", "advance", "advance", "advance", "end"}));
    QVERIFY(!system->watchSourceFile(m_dir->filePath("Source/Monitor/logger.c"), "LoggerBody"));

    // The first parses run from the documents' timers.
    const PXBody *dispatcher = system->body("DispatcherBody");
    QTRY_VERIFY(dispatcher->function("Dispatcher_main"));
    QVERIFY(dispatcher->function("forward_command"));
    QTRY_VERIFY(system->body("ControllerBody")->function("Controller_main"));
    QTRY_VERIFY(system->body("AdcIsrBody")->function("AdcIsr_handler"));
    QVERIFY(system->body("LoggerBody")->functions().isEmpty());
    const FlowDocument *document = system->watchSourceFile(m_dir->filePath("Source/Gateway/dispatcher.c"), QString());
    QCOMPARE(document->bodyName(), QString("DispatcherBody"));
    QCOMPARE(dispatcher->function("Dispatcher_main")->file, m_dir->filePath("Source/Gateway/dispatcher.c"));
    QVERIFY(m_prompt->calls.isEmpty());
}

QTEST_MAIN(TestSampleProject)
#include "tst_SampleProject.moc"
