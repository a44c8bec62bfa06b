#include "PromptRecorder.h"
#include "SystemFixture.h"
#include "project/KDNodeGroup.h"
#include "project/PXEntity.h"
#include "project/PXNode.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "project/scenes/ApplicationNode.h"
#include "project/scenes/ApplicationScene.h"
#include "project/PXLink.h"
#include "project/PXMemoryGroupCommands.h"
#include "project/scenes/DiagramLink.h"
#include "project/scenes/TopologyLink.h"
#include "project/scenes/TopologyNode.h"
#include "project/scenes/TopologyScene.h"

#include <QDomDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

// The bundled projects, written by hand from the file formats, as a user's
// project comes to the designer: opening and saving one gives back the very
// bytes it was read from, the default values of attributes the file leaves out
// apart.
class TestProjectRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstSaveGivesTheReadBytes_data();
    void firstSaveGivesTheReadBytes();
    void editShowsAsTheLinesItChanges();
    void undoneDeletionSavesTheSameBytes_data();
    void undoneDeletionSavesTheSameBytes();
    void generatedOutputsCarryTheProject_data();
    void generatedOutputsCarryTheProject();
    void conveyorCallsAreItsDiagramsArrows();

private:
    // Copies the staged project (sources included); gives its project file.
    QString copyProject(const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PromptRecorder> m_prompt;
};

namespace {

void bundledProjects()
{
    QTest::addColumn<QString>("project");
    QTest::newRow("sample") << "sample";
    QTest::newRow("conveyor") << "conveyor";
    // Written as a person writes: attributes in orders of its own, blanks
    // before "/>", comments, blank lines, two-space indentation.
    QTest::newRow("harbour") << "harbour";
}

// What a save adds to a file read: an attribute that the file leaves out gets
// its default value, and a value is written. The sample's Linux nodes leave
// out their compiler.
QByteArray withDefaultsWritten(const QString &project, QByteArray bytes)
{
    if (project == "sample")
        bytes.replace("<kernelPacketPoolSize value=\"4\"/>\n        <properties/>",
                      "<kernelPacketPoolSize value=\"4\"/>\n        <compiler value=\"/usr/bin/gcc\"/>\n"
                      "        <properties/>");
    return bytes;
}

} // namespace

void TestProjectRoundTrip::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_prompt = std::make_unique<PromptRecorder>();
}

QString TestProjectRoundTrip::copyProject(const QString &name)
{
    return SystemFixture::copyTree(SAMPLE_PROJECTS_DIR "/" + name, m_dir->path()) ? m_dir->filePath(name + ".tnx") : QString();
}

void TestProjectRoundTrip::firstSaveGivesTheReadBytes_data()
{
    bundledProjects();
}

void TestProjectRoundTrip::firstSaveGivesTheReadBytes()
{
    QFETCH(QString, project);
    const QString projectFile = copyProject(project);
    QVERIFY(!projectFile.isEmpty());
    const QString systemFile = m_dir->filePath("Configuration/" + project + ".system");
    const QByteArray original = withDefaultsWritten(project, SystemFixture::readAll(systemFile));
    PXProject opened;
    QVERIFY(opened.load(projectFile));
    QVERIFY(opened.system()->saveSystem(true));
    const QByteArray saved = SystemFixture::readAll(systemFile);
    if (saved != original) {
        QFile::copy(systemFile, QDir::temp().filePath(project + ".saved.system"));
        QFAIL(qPrintable("the first save differs from the file read; saved as " + QDir::temp().filePath(project + ".saved.system")));
    }
    QVERIFY(m_prompt->calls.isEmpty());
}

// A library added after another and a compiler flag taken out of the
// hand-written project: the save adds and takes out one line each, in the
// file's indentation and way of closing empty elements, and keeps the rest.
void TestProjectRoundTrip::editShowsAsTheLinesItChanges()
{
    const QString projectFile = copyProject("harbour");
    QVERIFY(!projectFile.isEmpty());
    const QString systemFile = m_dir->filePath("Configuration/harbour.system");
    QByteArray expected = SystemFixture::readAll(systemFile);
    PXProject opened;
    QVERIFY(opened.load(projectFile));
    opened.system()->node("Harbourmaster")->addLib("m");
    opened.system()->node("Crane")->removeCFlag("-mthumb");
    QVERIFY(opened.system()->saveSystem(true));
    expected.replace("    <lib name=\"rt\" />\n", "    <lib name=\"rt\" />\n    <lib name=\"m\" />\n");
    expected.replace("      <CFLAG>-mthumb</CFLAG>\n", "");
    QCOMPARE(SystemFixture::readAll(systemFile), expected);
    QVERIFY(m_prompt->calls.isEmpty());
}

void TestProjectRoundTrip::undoneDeletionSavesTheSameBytes_data()
{
    // What is taken out of the hand-written harbour project, as "kind:names":
    // entities deleted in the application diagram, in the order selected; an
    // entity taken out of its memory group or moved into a new one; nodes and
    // links deleted in the topology diagram.
    QTest::addColumn<QString>("step");
    // The memory group Cargo holds Mooring, Berthing and Manifest in that
    // order, Water holds Sluice and Levels; Mooring and Berthing are the first
    // entities of the node Dock, Berthing with an Ada body.
    QTest::newRow("first task of a group and of its node") << "delete:Mooring";
    QTest::newRow("task with an Ada body amid its group") << "delete:Berthing";
    QTest::newRow("hub, last of its group") << "delete:Manifest";
    QTest::newRow("hub of a node group's member") << "delete:Levels";
    QTest::newRow("a whole group, last selected first") << "delete:Manifest,Berthing,Mooring";
    QTest::newRow("entities of several nodes and groups") << "delete:Sluice,Schedule,Berthing,Levels";
    QTest::newRow("interrupt service routine") << "delete:LimitIsr";
    QTest::newRow("component") << "delete:DockTrace";
    QTest::newRow("out of its group") << "ungroup:Berthing";
    QTest::newRow("into a new group") << "newGroup:Mooring";
    QTest::newRow("node amid others, with its links") << "deleteNodes:Pilot";
    QTest::newRow("links") << "deleteLinks:Dock,Pilot";
}

// A step taken and undone leaves the project as it was: saved, it gives the
// bytes that it gave before, the position files included.
void TestProjectRoundTrip::undoneDeletionSavesTheSameBytes()
{
    QFETCH(QString, step);
    const QString projectFile = copyProject("harbour");
    QVERIFY(!projectFile.isEmpty());
    PXProject opened;
    QVERIFY(opened.load(projectFile));
    PXSystem *system = opened.system();
    const QStringList files{"Configuration/harbour.system", "Configuration/harbour.system.topology.map",
                            "Configuration/harbour.system.application.map"};
    QVERIFY(system->saveSystem(true));
    QHash<QString, QByteArray> before;
    for (const QString &file : files)
        before.insert(file, SystemFixture::readAll(m_dir->filePath(file)));

    const QString kind = step.section(':', 0, 0);
    const QStringList names = step.section(':', 1).split(',');
    if (kind == "delete") {
        for (const QString &name : names)
            system->entity(name)->diagramItem()->setSelected(true);
        system->applicationScene()->deleteSelected();
    } else if (kind == "ungroup") {
        system->removeEntityFromGroup(names.first());
    } else if (kind == "newGroup") {
        system->undoStack()->push(new NewMemoryGroup(system, "Spare", system->entity(names.first())));
    } else if (kind == "deleteNodes") {
        for (const QString &name : names)
            system->node(name)->diagramItem()->setSelected(true);
        system->topologyScene()->deleteSelected();
    } else {
        for (PXLink *link : system->links()) {
            if (names.contains(link->sourceNode()->fullName()))
                link->diagramItem()->setSelected(true);
        }
        system->topologyScene()->deleteSelected();
    }
    QCOMPARE(system->undoStack()->count(), 1);
    QVERIFY(system->saveSystem(true));
    QVERIFY(SystemFixture::readAll(m_dir->filePath(files.first())) != before.value(files.first()));

    system->undoStack()->undo();
    QVERIFY(system->saveSystem(true));
    for (const QString &file : files)
        QCOMPARE(SystemFixture::readAll(m_dir->filePath(file)), before.value(file));
    QCOMPARE(m_prompt->calls, QStringList());
}

namespace {

// The name under which the generator builds the node.
QString builtName(const PXNode *node)
{
    return node->nodeGroup() ? node->nodeGroup()->value("name") + "_ngs_" + node->name() : node->name();
}

QString definitionPath(const PXNode *node)
{
    const QString built = builtName(node);
    return node->nodeGroup() ? QString("Output/%1/nodes/%2/tmp%2.xml").arg(node->nodeGroup()->value("name"), built)
                             : QString("Output/%1/tmp%1.xml").arg(built);
}

// The build settings of one kind as the generated node definition holds them:
// the values of the node element's children of that tag, or of the items of
// its list elements (CFLAGS, LDFLAGS), in document order.
QStringList generatedSettings(const QDomElement &node, const QString &tag, const QString &attribute)
{
    QStringList values;
    for (QDomElement child = node.firstChildElement(tag); !child.isNull(); child = child.nextSiblingElement(tag)) {
        if (attribute.isEmpty()) {
            for (QDomElement item = child.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
                values << item.text();
        } else {
            values << child.attribute(attribute);
        }
    }
    return values;
}

// The node's settings of one kind that reach its build: a member of a node
// group builds with the group's settings before its own, source files apart.
QStringList expectedSettings(const PXNode *node, KDAbstractNode::BuildSetting kind)
{
    const KDNodeGroup *group = node->nodeGroup();
    const bool fromGroup = group && kind != KDAbstractNode::BuildSetting::Files;
    return (fromGroup ? group->buildSetting(kind) : QStringList()) + node->buildSetting(kind);
}

} // namespace

void TestProjectRoundTrip::generatedOutputsCarryTheProject_data()
{
    bundledProjects();
}

// What the designer's Build does before it starts make: save, then write
// environment.mk and the top Makefile; make then runs the generator of the
// installation and the Makefile that the generator wrote. Every node of the
// model reaches the outputs with its id, its tasks and hubs and its build settings.
void TestProjectRoundTrip::generatedOutputsCarryTheProject()
{
    using Kind = KDAbstractNode::BuildSetting;
    QFETCH(QString, project);
    PXProject opened;
    QVERIFY(opened.load(copyProject(project)));
    PXSystem *system = opened.system();
    QVERIFY(system->saveSystem(true));
    QVERIFY(system->writeEnvironment());
    QVERIFY(opened.writeMakefile());

    QProcess make;
    make.setWorkingDirectory(m_dir->path());
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start("make", {"all"});
    QVERIFY(make.waitForFinished(300000));
    const QByteArray output = make.readAll();
    QVERIFY2(make.exitStatus() == QProcess::NormalExit && make.exitCode() == 0, output.constData());
    QVERIFY2(!output.contains("warning:"), output.constData());

    const QString nodesHeader = QString::fromUtf8(SystemFixture::readAll(m_dir->filePath("Output/include/L1_nodes_data.h")));
    QSet<int> ids;
    for (const PXNode *node : system->nodes()) {
        const QString built = builtName(node);
        const QRegularExpressionMatch id =
            QRegularExpression("#define " + built + "_NODE_ID (\\d+)\n").match(nodesHeader);
        QVERIFY2(id.hasMatch(), qPrintable(built));
        ids.insert(id.captured(1).toInt());

        const QString header = QString::fromUtf8(SystemFixture::readAll(m_dir->filePath("Output/include/L1_" + built + "_data.h")));
        for (const PXEntity *entity : system->entitiesOn(node->fullName())) {
            if (entity->type() == "InterruptServiceRoutine" || dynamic_cast<const PXComponent *>(entity))
                continue;
            const QString define = "#define " + built + "_" + entity->value("name") + "_";
            QVERIFY2(header.contains(define + "TASK_ID ") || header.contains(define + "HUB_ID "), qPrintable(define));
            // The sources name the entity itself, as the interaction tool writes its calls.
            const QString named = "enum { " + entity->value("name") + " = " + built + "_" + entity->value("name") + "_";
            QVERIFY2(header.contains(named), qPrintable(named));
        }

        QDomDocument definition;
        QVERIFY2(definition.setContent(SystemFixture::readAll(m_dir->filePath(definitionPath(node)))), qPrintable(definitionPath(node)));
        const QDomElement element = definition.documentElement().firstChildElement("system").firstChildElement("node");
        QCOMPARE(element.attribute("name"), built);
        QCOMPARE(generatedSettings(element, "sourceFile", "value"), expectedSettings(node, Kind::Files));
        QCOMPARE(generatedSettings(element, "lib", "name"), expectedSettings(node, Kind::Libs));
        QCOMPARE(generatedSettings(element, "qelLib", "name"), expectedSettings(node, Kind::QelLibs));
        QCOMPARE(generatedSettings(element, "libraryPath", "path"), expectedSettings(node, Kind::LibraryPaths));
        QCOMPARE(generatedSettings(element, "includePath", "path"), expectedSettings(node, Kind::IncludePaths));
        QCOMPARE(generatedSettings(element, "CFLAGS", QString()), expectedSettings(node, Kind::CFlags));
        QCOMPARE(generatedSettings(element, "LDFLAGS", QString()), expectedSettings(node, Kind::LdFlags));
    }
    QCOMPARE(ids.size(), system->nodes().size());
    QVERIFY(m_prompt->calls.isEmpty());
}

// The conveyor's sources call the services naming the hubs, as the
// interaction tool writes the calls in C and in Ada (where the hub is the
// first argument of the package's subprogram): opened, its application
// diagram shows an arrow per call and task.
void TestProjectRoundTrip::conveyorCallsAreItsDiagramsArrows()
{
    PXProject opened;
    QVERIFY(opened.load(copyProject("conveyor")));
    const ApplicationScene *scene = opened.system()->applicationScene();
    const auto arrows = [scene] {
        const auto name = [](const DiagramNode *node) {
            return static_cast<const ApplicationNode *>(node)->entity()->value("name");
        };
        QStringList described;
        for (const DiagramLink *link : scene->linkItems())
            described << name(link->source()) + ">" + name(link->target()) + ":" + link->label();
        described.sort();
        return described;
    };
    QTRY_COMPARE(arrows(), (QStringList{"BeltIsr>Bins:L1_RaiseEvent", "Bins>Sort:L1_GetPacket",
                                        "LeftGrip>LeftJoints:L1_PutPacket", "Orders>Feed:L1_GetPacket",
                                        "Records>Archiver:L1_GetPacket", "RightGrip>LeftJoints:L1_PutPacket",
                                        "Scheduler>Orders:L1_PutPacket"}));
    QVERIFY(m_prompt->calls.isEmpty());
}

QTEST_MAIN(TestProjectRoundTrip)
#include "tst_ProjectRoundTrip.moc"
