/*
 * Checks node groups made from a type in the RTOS folder or read from a system description: member
 * nodes, internal links, values, build settings, and the signals and unique names that follow a
 * change. Tests either build a group in an empty system through makeGroup or wrap a handwritten
 * nodeGroup element with withGroup; several then save, reopen and save again to compare the texts.
 * The system finds a member by group name, colon and node name, while the saved text keeps the
 * bare node name. Prompts and critical log lines are compared word for word, and one left in the
 * record fails cleanup.
 */
#include "project/KDNodeGroup.h"
#include "PromptRecorder.h"
#include "project/PXEntity.h"
#include "project/PXLink.h"
#include "project/PXLinkPort.h"
#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "project/scenes/ApplicationNode.h"
#include "project/scenes/ApplicationScene.h"
#include "SystemFixture.h"

#include <QDirIterator>
#include <QtTest>

namespace {

// The @RTOS@ mark holds the place of the RTOS folder; templateNodesAreNoAdaNodes fills in a folder
// of its own before opening the text.
const QByteArray empty = "<system rtosDir=\"@RTOS@\" version=\"1.8.0\"/>";

QByteArray withGroup(const QByteArray &group)
{
    return "<system rtosDir=\"@RTOS@\" version=\"1.8.0\">" + group + "</system>";
}

// A node with one UART driver and one link port. memberNode fills %1 with the name and %2 with the
// type; the index stays 0 in each copy.
const QByteArray member = R"(<node name="%1" type="%2" index="0">
    <properties/>
    <deviceDriver type="UART" name="uart0">
        <structure type="L1_UartDriver" label="config"><field name="baudRate" type="integer" value="115200"/></structure>
        <linkPort type="uart" name="toPeer">
            <structure type="L1_UartLinkPort" label="link"><field name="channel" type="integer" value="1"/></structure>
        </linkPort>
    </deviceDriver>
</node>)";

// Goes through QString because QByteArray has no arg. The two-string form of arg fills both marks
// in one pass, so a percent sign in the name cannot disturb the type.
QByteArray memberNode(const char *name, const char *type = "cortexm3")
{
    return QString::fromUtf8(member).arg(name, type).toUtf8();
}

} // namespace

class TestKDNodeGroup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadMessages_data();
    void loadMessages();
    void madeFromItsType();
    void valuesAndBuildSettingsRoundTrip();
    void twoGroupsOfOneTypeAreApart();
    void badMemberIsSkipped();
    void unreadMemberLeavesNothingBehind();
    void templateNodesAreNoAdaNodes();
    void changesOfAGroupAreAnnounced();
    void removedGroupCanBeAddedBack();

private:
    KDNodeGroup *makeGroup(PXSystem *system, const QString &name);

    std::unique_ptr<SystemFixture> m_fixture;
    std::unique_ptr<PromptRecorder> m_prompt;
};

void TestKDNodeGroup::init()
{
    m_prompt = std::make_unique<PromptRecorder>();
    m_fixture = std::make_unique<SystemFixture>();
}

void TestKDNodeGroup::cleanup()
{
    m_fixture.reset();
    QCOMPARE(m_prompt->calls, QStringList());
}

// Setting the type creates the members, the name then gives them their full names, and only the
// finished group is listed in the system. A group named G1 is therefore found with G1:cpu0 and
// G1:cpu1 as soon as this returns.
KDNodeGroup *TestKDNodeGroup::makeGroup(PXSystem *system, const QString &name)
{
    auto *group = new KDNodeGroup(system);
    group->setMetaModelId("dualboard");
    group->setValue("name", name);
    system->addNodeGroup(group);
    return group;
}

void TestKDNodeGroup::loadMessages_data()
{
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QString>("message");
    // A type that the RTOS folder does not define offers the project settings.
    QTest::addColumn<QString>("told");
    QTest::newRow("no type") << QByteArray("<nodeGroup name=\"G\" metaModelId=\"dualboard\"/>")
                             << "node doesn`t have type attribute" << "critical";
    QTest::newRow("no type id") << QByteArray("<nodeGroup name=\"G\" type=\"dualboard\"/>")
                                << "No NodeGroup-Metamodel referrred type " << "critical";
    // The lookup goes by metaModelId and not by type: dualboard is a defined type here, and
    // reading still fails on quadboard.
    QTest::newRow("unknown type id") << QByteArray("<nodeGroup name=\"G\" type=\"dualboard\" metaModelId=\"quadboard\"/>")
                                     << "Unknown NodeGroup-Metamodel referrred type quadboard" << "question";
    // Blanks at the end of a message belong to it, since the log line and the prompt are compared
    // whole.
    QTest::newRow("unknown child")
        << QByteArray("<nodeGroup name=\"G\" type=\"dualboard\" metaModelId=\"dualboard\"><name value=\"x\"/></nodeGroup>")
        << "Unknown tag \"name\" below <nodeGroup>  " << "critical";
}

void TestKDNodeGroup::loadMessages()
{
    QFETCH(QByteArray, group);
    QFETCH(QString, message);
    QFETCH(QString, told);
    QTest::ignoreMessage(QtCriticalMsg, message.toUtf8());
    QVERIFY(!m_fixture->open(withGroup(group)));
    // The first part of the record is the kind of box: critical for a plain refusal, question
    // where the user is offered a way out.
    QCOMPARE(m_prompt->projectFailure(), told + "|" + message);
    m_prompt->calls.clear();
}

void TestKDNodeGroup::madeFromItsType()
{
    PXProject *project = m_fixture->open(empty);
    QVERIFY(project);
    PXSystem *system = project->system();
    KDNodeGroup *group = makeGroup(system, "G1");
    // The test set neither value; both are defaults that come with the type.
    QCOMPARE(group->value("boardRevision"), QString("B"));
    QCOMPARE(group->value("KernelTask_StackSize"), QString("1024"));
    QCOMPARE(QStringList(group->nodes().keys()).size(), 2);
    // The group's own nodes() is keyed by the bare name, such as cpu0, but the system needs the
    // full name.
    QVERIFY(system->node("G1:cpu0"));
    QVERIFY(system->node("G1:cpu1"));
    QCOMPARE(system->node("G1:cpu0")->nodeGroup(), group);
    // The members keep the index that the type gives them.
    QCOMPARE(system->node("G1:cpu0")->index(), QString("0"));
    QCOMPARE(system->node("G1:cpu1")->index(), QString("1"));
    QCOMPARE(group->links().size(), 1);
    PXLink *link = group->links().first();
    QCOMPARE(link->sourceNode()->fullName(), QString("G1:cpu0"));
    QCOMPARE(link->targetNode()->fullName(), QString("G1:cpu1"));
    // Making the internal link also occupies its port, just as a link drawn between single nodes
    // would need it.
    QVERIFY(link->sourcePort()->isInUse());
    QVERIFY(system->links().contains(link));

    QVERIFY(system->saveSystem(true));
    const QByteArray saved = m_fixture->systemText();
    // Ends of an internal link are written without the group name, so the text stays valid
    // whatever the group is called.
    QVERIFY(saved.contains("<netLink source=\"cpu0\" target=\"cpu1\" sourcePort=\"toPeer\" targetPort=\"toPeer\" "
                           "kind=\"bidirectional\"/>"));
    QVERIFY(!saved.contains("G1:"));
    // One hit for each index shows that both members wrote their own number and that neither lost
    // it or shared it.
    QCOMPARE(saved.count("index=\"0\""), 1);
    QCOMPARE(saved.count("index=\"1\""), 1);
    QVERIFY(!saved.contains("index=\"\""));

    // Closing ends the life of the opened project, so project, system and group are fetched anew
    // from the second opening.
    m_fixture->close();
    project = m_fixture->open(saved);
    QVERIFY(project);
    system = project->system();
    QCOMPARE(system->nodeGroups().size(), 1);
    KDNodeGroup *read = system->nodeGroups().first();
    QCOMPARE(read->links().size(), 1);
    // Compares pointers: the link that was read must join the very nodes the system lists, not
    // copies of them.
    QCOMPARE(read->links().first()->sourceNode(), system->node("G1:cpu0"));
    QCOMPARE(read->links().first()->targetNode(), system->node("G1:cpu1"));
    QVERIFY(system->saveSystem(true));
    QCOMPARE(m_fixture->systemText(), saved);
}

void TestKDNodeGroup::valuesAndBuildSettingsRoundTrip()
{
    PXProject *project = m_fixture->open(empty);
    QVERIFY(project);
    KDNodeGroup *group = makeGroup(project->system(), "G1");
    // Both values differ from the type's defaults, 1024 and B, so a reader that dropped them would
    // show up after reopening.
    group->setValue("KernelTask_StackSize", "2048");
    group->setValue("boardRevision", "C");
    group->addFile("board.c");
    group->addCFlag("-O2");
    group->addLdFlag("-lm");
    group->addLib("board");
    group->addQelLib("qboard");
    group->addIncludePath("inc");
    group->addLibraryPath("lib");
    QVERIFY(project->system()->saveSystem(true));
    const QByteArray saved = m_fixture->systemText();
    // The children in the order the element is written.
    const QList<QByteArray> children = {
        "<KernelTask_StackSize value=\"2048\"/>", "<property name=\"boardRevision\" value=\"C\"/>",
        "<sourceFile value=\"board.c\"/>", "<CFLAG>-O2</CFLAG>", "<LDFLAG>-lm</LDFLAG>", "<lib name=\"board\"/>",
        "<qelLib name=\"qboard\"/>", "<includePath path=\"inc\"/>", "<libraryPath path=\"lib\"/>", "<nodes>",
        "<netLinks>"};
    // Each search starts at the previous hit. indexOf gives -1 for a child that is missing or
    // stands too early, so the test next > at catches both, and the failure message names the
    // child.
    int at = saved.indexOf("<nodeGroup");
    for (const QByteArray &child : children) {
        const int next = saved.indexOf(child, at);
        QVERIFY2(next > at, child.constData());
        at = next;
    }

    m_fixture->close();
    project = m_fixture->open(saved);
    QVERIFY(project);
    KDNodeGroup *read = project->system()->nodeGroups().first();
    QCOMPARE(read->value("name"), QString("G1"));
    QCOMPARE(read->value("KernelTask_StackSize"), QString("2048"));
    QCOMPARE(read->value("boardRevision"), QString("C"));
    QCOMPARE(read->files(), QStringList{"board.c"});
    QCOMPARE(read->cFlags(), QStringList{"-O2"});
    QCOMPARE(read->ldFlags(), QStringList{"-lm"});
    QCOMPARE(read->libs(), QStringList{"board"});
    QCOMPARE(read->qelLibs(), QStringList{"qboard"});
    QCOMPARE(read->includePaths(), QStringList{"inc"});
    QCOMPARE(read->libraryPaths(), QStringList{"lib"});
    QVERIFY(project->system()->saveSystem(true));
    // The second save covers what the getters above do not, such as the order and form of the
    // elements.
    QCOMPARE(m_fixture->systemText(), saved);
}

void TestKDNodeGroup::twoGroupsOfOneTypeAreApart()
{
    PXProject *project = m_fixture->open(empty);
    QVERIFY(project);
    PXSystem *system = project->system();
    KDNodeGroup *first = makeGroup(system, "G1");
    KDNodeGroup *second = makeGroup(system, "G2");
    // Both groups have a member under the key cpu0, but each made a node object of its own.
    QVERIFY(first->nodes().value("cpu0") != second->nodes().value("cpu0"));
    QCOMPARE(second->links().size(), 1);

    // A link between the same member of the two groups joins two different nodes.
    auto *across = new PXLink(system);
    across->init();
    // An end point is group, member and port joined by colons. These two differ in the group name
    // alone, so a lookup that ignored it would find one node for both ends.
    across->setValue("endPoint1", "G1:cpu0:toGateway");
    across->setValue("endPoint2", "G2:cpu0:toGateway");
    across->setValue("type", "bidirectional");
    QVERIFY(across->sourceNode() != across->targetNode());
    QVERIFY(across->isValid());
    // The link was never added to the system, so the test deletes it itself while the system still
    // exists.
    delete across;
}

void TestKDNodeGroup::badMemberIsSkipped()
{
    // The unreadable member stands between two good ones, so cpu1 is found only if reading goes on
    // after the failure.
    const QByteArray group = "<nodeGroup name=\"G\" type=\"dualboard\" metaModelId=\"dualboard\"><nodes>" + memberNode("cpu0")
        + memberNode("odd", "nosuchplatform") + memberNode("cpu1") + "</nodes></nodeGroup>";
    // The failure is logged twice: first the cause, then the member that is dropped because of it.
    QTest::ignoreMessage(QtCriticalMsg, "Unknown node type nosuchplatform");
    QTest::ignoreMessage(QtCriticalMsg, "The node odd of the node group G could not be read and is left out.");
    // Unlike an unknown group type, an unreadable member does not stop the project from opening.
    PXProject *project = m_fixture->open(withGroup(group));
    QVERIFY(project);
    const KDNodeGroup *read = project->system()->nodeGroups().first();
    QCOMPARE(read->nodes().size(), 2);
    QVERIFY(project->system()->node("G:cpu1"));
    // The loss is told in one warning after reading, because the next save would make it
    // permanent.
    QCOMPARE(m_prompt->calls, QStringList{"warning|Korvel|These parts of the system description could not be read and "
                                          "are left out; saving the system removes them from its file:\n"
                                          "the node odd of the node group G, which could not be read"});
    m_prompt->calls.clear();
}

void TestKDNodeGroup::unreadMemberLeavesNothingBehind()
{
    // The member's task is read before its device driver, whose type is unknown.
    const QByteArray unread = R"(<node name="odd" type="cortexm3" index="1">
    <task name="Orphan"><entrypoint value="OrphanBody"/></task>
    <deviceDriver type="NOSUCH" name="uart0"/>
</node>)";
    const QByteArray group = "<nodeGroup name=\"G\" type=\"dualboard\" metaModelId=\"dualboard\"><nodes>"
        + memberNode("cpu0") + unread + "</nodes></nodeGroup>";
    QTest::ignoreMessage(QtCriticalMsg, "unknown device driver type NOSUCH");
    QTest::ignoreMessage(QtCriticalMsg, "The node odd of the node group G could not be read and is left out.");
    PXProject *project = m_fixture->open(withGroup(group));
    QVERIFY(project);
    PXSystem *system = project->system();
    QVERIFY(system->node("G:cpu0"));
    QVERIFY(!system->node("G:odd"));
    // Neither the model, the application diagram nor the names in use keep the task.
    QVERIFY(!system->entity("Orphan"));
    // The good member cpu0 brings no entities, so the list is empty only if Orphan was taken out
    // again.
    QVERIFY(system->entities().isEmpty());
    // The scene holds its own items for entities, so a dropped task could stay visible there
    // although the system no longer finds it.
    for (QGraphicsItem *item : system->applicationScene()->items())
        QVERIFY(!dynamic_cast<ApplicationNode *>(item));
    // The sets of used names are kept apart from the model; an entry left behind would keep Orphan
    // or odd taken with nothing bearing the name.
    QVERIFY(!project->uniqueValues("entityName")->contains("Orphan"));
    QVERIFY(!project->uniqueValues("nodeName")->contains("odd"));
    QCOMPARE(m_prompt->calls, QStringList{"warning|Korvel|These parts of the system description could not be read and "
                                          "are left out; saving the system removes them from its file:\n"
                                          "the node odd of the node group G, which could not be read"});
    m_prompt->calls.clear();
}

void TestKDNodeGroup::templateNodesAreNoAdaNodes()
{
    // The test adds type files, so it works on a copy of the sample RTOS folder, which
    // QTemporaryDir deletes at the end.
    QTemporaryDir installation;
    QVERIFY(SystemFixture::copyTree(SAMPLE_RTOS_DIR, installation.path()));
    // QVERIFY inside the lambda leaves only the lambda: a failed write marks the test as failed,
    // but the lines after the call still run.
    auto write = [&](const QString &relative, const QByteArray &text) {
        QFile file(installation.filePath(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // The platform's default is false and only the node inside the group type says true, so
    // hasAdaNodes can turn true here only through a member made from that type.
    write("cortexm3/metamodel/adacore.platform",
          "<platform version=\"1.6.0\" name=\"adacore\"><attribute name=\"name\" type=\"string\"/>"
          "<attribute name=\"ada_support\" type=\"string\" defaultValue=\"false\"/></platform>");
    write("cortexm3/metamodel/adaboard.nodegroup",
          "<metaNodeGroup version=\"2.0\" name=\"adaboard\" type=\"adaboard\" metaModelId=\"adaboard\">"
          "<attribute name=\"name\" type=\"string\"/><nodes><node name=\"core\" type=\"adacore\">"
          "<ada_support value=\"true\"/></node></nodes></metaNodeGroup>");
    // replace changes the array it is called on, so it works on a copy of the constant.
    PXProject *project = m_fixture->open(QByteArray(empty).replace("@RTOS@", installation.path().toUtf8()));
    QVERIFY(project);
    PXSystem *system = project->system();
    // The node with ada_support exists only as part of the type so far, and such a template must
    // not count.
    QVERIFY(!system->hasAdaNodes());
    auto *group = new KDNodeGroup(system);
    group->setMetaModelId("adaboard");
    // The group is never listed with addNodeGroup; setting the type is enough to create its member
    // and make the system report an Ada node.
    QCOMPARE(group->nodes().size(), 1);
    QVERIFY(system->hasAdaNodes());
}

void TestKDNodeGroup::changesOfAGroupAreAnnounced()
{
    PXProject *project = m_fixture->open(empty);
    QVERIFY(project);
    PXSystem *system = project->system();
    KDNodeGroup *group = makeGroup(system, "G1");
    QList<KDNodeGroup *> changed;
    connect(system, &PXSystem::nodeGroupChanged, this, [&](KDNodeGroup *g) { changed << g; });
    group->setValue("boardRevision", "C");
    QCOMPARE(changed, QList<KDNodeGroup *>{group});
    // A renamed group's members are found under their new full names.
    group->setValue("name", "G2");
    // The rename is announced like any other value, which makes the count two.
    QCOMPARE(changed.size(), 2);
    QVERIFY(system->node("G2:cpu0"));

    // Adding a listed group again changes nothing.
    int added = 0;
    connect(system, &PXSystem::nodeGroupAdded, this, [&] { ++added; });
    system->addNodeGroup(group);
    QCOMPARE(added, 0);
    QCOMPARE(system->nodeGroups().count(group), 1);
    group->setValue("boardRevision", "D");
    // One more change gives 3. Had the second addNodeGroup connected the group again, the change
    // would be announced twice and the count would be 4.
    QCOMPARE(changed.size(), 3);
}

void TestKDNodeGroup::removedGroupCanBeAddedBack()
{
    PXProject *project = m_fixture->open(empty);
    QVERIFY(project);
    PXSystem *system = project->system();
    KDNodeGroup *group = makeGroup(system, "G1");
    // Points at the live set, so the later checks see names being released and taken without
    // asking the system again.
    const QSet<QString> *names = system->uniqueValues("nodeName");
    QVERIFY(names->contains("G1"));
    PXLink *internal = group->links().first();

    QList<bool> listedWhenRemoved;
    // Records whether the group is still listed at the moment the signal is sent.
    connect(system, &PXSystem::nodeGroupRemoved, this,
            [&](KDNodeGroup *g) { listedWhenRemoved << system->nodeGroups().contains(g); });
    int changed = 0;
    connect(system, &PXSystem::nodeGroupChanged, this, [&] { ++changed; });
    system->removeNodeGroup(group);
    // The signal comes once and before the group leaves the list, so a listener must not expect
    // the list to be shorter yet.
    QCOMPARE(listedWhenRemoved, QList<bool>{true});
    QVERIFY(system->nodeGroups().isEmpty());
    QVERIFY(!names->contains("G1"));
    // Members and internal links stay where they are; the group is not deleted.
    QCOMPARE(group->nodes().size(), 2);
    QVERIFY(system->node("G1:cpu0"));
    QVERIFY(system->links().contains(internal));
    group->setValue("boardRevision", "C");
    // A group outside the list can still be changed, but the system passes none of it on.
    QCOMPARE(changed, 0);
    // Removing it again announces nothing.
    system->removeNodeGroup(group);
    // The size is still 1, so removing an unlisted group sends no signal.
    QCOMPARE(listedWhenRemoved.size(), 1);

    // Back in the model, as an undo brings it: its name is taken again.
    group->registerUniqueProperties();
    system->addNodeGroup(group);
    QCOMPARE(system->nodeGroups(), QList<KDNodeGroup *>{group});
    QVERIFY(names->contains("G1"));
    group->setValue("boardRevision", "D");
    // The count goes from 0 to 1: after removal and return, one change is announced exactly once.
    QCOMPARE(changed, 1);
}

QTEST_MAIN(TestKDNodeGroup)
#include "tst_KDNodeGroup.moc"
