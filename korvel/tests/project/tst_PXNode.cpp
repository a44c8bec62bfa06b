/*
 * Checks how a system description is read into nodes, devices, ports, links, bodies and memory
 * groups, how those objects validate themselves, and how they are saved. open() writes a project
 * file and a description into a temporary folder and loads them into a new project, which the
 * tests then question and change. The common description holds a link to a node that does not
 * exist and a group member that does not exist, so leaving out unusable parts is tested along the
 * way. open() takes the expected warning about the link off the recorder, and cleanup() treats
 * prompts that remain as an error unless they report a project failure.
 */
#include "PromptRecorder.h"
#include "SystemFixture.h"
#include "project/PXBody.h"
#include "project/PXDevice.h"
#include "project/PXGroup.h"
#include "project/PXEntity.h"
#include "project/PXLink.h"
#include "project/PXLinkPort.h"
#include "project/PXNode.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The two Linux nodes of the sample project.
const QByteArray twoNodes = R"(<?xml version="1.0"?>
<system systemVersion="1.0" rtosDir="@RTOS@" version="1.8.0">
    <node name="Gateway" type="posix32">
        <rxPacketPoolSize value="8"/>
        <kernelPacketPoolSize value="4"/>
        <properties/>
        <sourceFile value="Source/Gateway/Gateway.c"/>
        <CFLAGS>
            <CFLAG>-O2</CFLAG>
        </CFLAGS>
        <LDFLAGS/>
        <task name="Dispatcher">
            <entrypoint value="DispatcherBody"/>
            <arguments value="NULL"/>
            <priority value="10"/>
            <stackSize value="2048"/>
            <status value="L1_STARTED"/>
        </task>
        <hub name="Commands" node="Gateway" type="Port" version="1.0">
            <properties>
                <property name="packetSize" value="64"/>
            </properties>
            <client>
                <qelLib name="L1_Port"/>
            </client>
        </hub>
        <deviceDriver type="TCP" name="net0">
            <structure type="L1_TcpDriver" label="config">
                <field name="host" type="string" value="127.0.0.1"/>
            </structure>
            <linkPort type="tcp" name="toMonitor">
                <structure type="L1_TcpLinkPort" label="link">
                    <field name="portNumber" type="integer" value="5001"/>
                    <field name="host" type="string" value=""/>
                </structure>
            </linkPort>
        </deviceDriver>
        <deviceDriver type="UART" name="uart0">
            <structure type="L1_UartDriver" label="config">
                <field name="baudRate" type="integer" value="115200"/>
            </structure>
            <linkPort type="uart" name="toBoard">
                <structure type="L1_UartLinkPort" label="link">
                    <field name="channel" type="integer" value="0"/>
                </structure>
            </linkPort>
        </deviceDriver>
    </node>
    <node name="Monitor" type="posix32">
        <task name="Logger">
            <entrypoint value="LoggerBody"/>
            <priority value="20"/>
        </task>
        <linkPort type="uart" name="spare">
            <structure type="L1_UartLinkPort" label="link">
                <field name="channel" type="integer" value="3"/>
            </structure>
        </linkPort>
        <deviceDriver type="TCP" name="net0">
            <linkPort type="tcp" name="toGateway">
                <structure type="L1_TcpLinkPort" label="link">
                    <field name="portNumber" type="integer" value="5002"/>
                </structure>
            </linkPort>
            <linkPort type="tcp" name="spareTcp"/>
        </deviceDriver>
    </node>
    <netLink source="Gateway" target="Monitor" sourcePort="toMonitor" targetPort="toGateway" kind="bidirectional"/>
    <netLink source="Gateway" target="Nowhere" sourcePort="toBoard" targetPort="x" kind="bidirectional"/>
    <entryPoints>
        <entryPoint name="LoggerBody" functionName="Logger_main" type="entrypoint"/>
        <entryPoint name="DispatcherBody" entryPoint="Dispatcher_main" type="entrypoint">
            <sourceFiles>
                <sourceFile value="Source/Gateway/dispatcher.c"/>
            </sourceFiles>
        </entryPoint>
    </entryPoints>
    <groups>
        <group name="Telemetry">
            <member name="Dispatcher"/>
            <member name="Ghost"/>
            <member name="Commands"/>
        </group>
        <group name="Archive"/>
    </groups>
</system>
)";

// What opening twoNodes tells the user about its link to a node that is not there.
const QString droppedLink = "warning|Korvel|These parts of the system description could not be read and are left out; "
                            "saving the system removes them from its file:\n"
                            "the link from Gateway:toBoard to Nowhere:x: the node Nowhere does not exist";

} // namespace

// Tests call open() themselves, because some need their own description and one opens a second
// description within the same test.
class TestPXNode : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensTheSampleNodes();
    void saveLoadSaveGivesIdenticalFiles();
    void linkPortWithoutDeviceIsKept();
    void nodeFailures_data();
    void nodeFailures();
    void uniqueValuesArePerNode();
    void newNodeAndPortsGetDefaults();
    void linksHoldTheirPorts();
    void linkValidity();
    void bodiesAndMemoryGroups();
    void membershipFollowsTheProperty();

private:
    bool open(const QByteArray &system);

    // Declared before the project and so removed after it; the project's files exist for as long
    // as the project does.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PXProject> m_project;
    std::unique_ptr<PromptRecorder> m_prompt;
    // Set anew by each open(), since the warning itself is taken off the recorder and could not be
    // looked up there afterwards.
    bool m_droppedLinkReported = false;
};

void TestPXNode::init()
{
    // Needed by the signal spies on deviceRemoved and linkPortChanged, which store these pointers
    // in QVariants.
    qRegisterMetaType<PXDevice *>("PXDevice*");
    qRegisterMetaType<PXLinkPort *>("PXLinkPort*");
    m_prompt = std::make_unique<PromptRecorder>();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestPXNode::cleanup()
{
    // The project goes first, so prompts raised while it closes are still recorded and checked.
    m_project.reset();
    QVERIFY(m_prompt->calls.isEmpty() || !m_prompt->projectFailure().isEmpty());
}

// Returns what load() returned; the failure tests expect false. A second call in one test destroys
// the former project, so pointers taken from it must not be used afterwards.
bool TestPXNode::open(const QByteArray &system)
{
    QFile project(m_dir->filePath("sample.tnx"));
    project.open(QIODevice::WriteOnly);
    // The path to the description is relative to the folder of the project file, which is why the
    // Configuration folder is created next to it.
    project.write("<project systemRelativePath=\"Configuration/sample.system\"/>");
    project.close();
    QDir(m_dir->path()).mkpath("Configuration");
    QFile file(m_dir->filePath("Configuration/sample.system"));
    file.open(QIODevice::WriteOnly);
    // replace() changes its object, so it works on a copy of the constant text. A description
    // saved by an earlier run has the folder filled in already and passes through unchanged.
    file.write(QByteArray(system).replace("@RTOS@", SAMPLE_RTOS_DIR));
    // Closing flushes the text to disk before load() reads the file.
    file.close();
    m_project = std::make_unique<PXProject>();
    const bool opened = m_project->load(m_dir->filePath("sample.tnx"));
    // Takes out one matching entry at most and tells whether there was one. A repeated warning or
    // a different one stays recorded and fails the test in cleanup().
    m_droppedLinkReported = m_prompt->calls.removeOne(droppedLink);
    return opened;
}

void TestPXNode::opensTheSampleNodes()
{
    QVERIFY(open(twoNodes));
    QVERIFY(m_droppedLinkReported);
    PXSystem *system = m_project->system();
    QCOMPARE(system->nodes().size(), 2);
    PXNode *gateway = system->node("Gateway");
    QVERIFY(gateway);
    QCOMPARE(gateway->type(), QString("posix32"));
    QCOMPARE(gateway->value("rxPacketPoolSize"), QString("8"));
    // The description names no compiler, so this value shows that the node type's defaults fill
    // the gaps.
    QCOMPARE(gateway->value("compiler"), QString("/usr/bin/gcc"));
    QCOMPARE(gateway->cFlags(), QStringList{"-O2"});
    QCOMPARE(gateway->files(), QStringList{"Source/Gateway/Gateway.c"});
    QCOMPARE(gateway->toolTip(), QString("<b>Gateway</b> posix32 node"));
    // Devices keep the order of the description, net0 before uart0; later tests rely on it when
    // they take a device by index.
    QCOMPARE(gateway->devices().size(), 2);
    QCOMPARE(gateway->devices().at(0)->value("host"), QString("127.0.0.1"));
    // One port from each of the two drivers: the node collects them although the description nests
    // them in the devices.
    QCOMPARE(gateway->linkPorts().size(), 2);
    // The nesting turns into a property: a port read inside a driver gets the name of that driver.
    QCOMPARE(gateway->linkPort("toMonitor")->value("deviceDriver"), QString("net0"));
    QCOMPARE(gateway->linkPort("toMonitor")->value("portNumber"), QString("5001"));
    // The link from this port was left out at loading, which does not make the port itself
    // invalid.
    QVERIFY(gateway->linkPort("toBoard")->isValid());

    // Dispatcher, Commands and Logger. The group member Ghost is only a name and creates no
    // entity.
    QCOMPARE(system->entities().size(), 3);
    PXEntity *commands = system->entity("Commands");
    QCOMPARE(commands->type(), QString("Port"));
    QCOMPARE(commands->value("node"), QString("Gateway"));
    QCOMPARE(system->entity("Logger")->value("node"), QString("Monitor"));
    // Logger has no stackSize in the description, so 1024 is the default, while Dispatcher gives
    // its own value there.
    QCOMPARE(system->entity("Logger")->value("stackSize"), QString("1024"));
    QVERIFY(system->entity("Dispatcher")->isValid());
}

void TestPXNode::saveLoadSaveGivesIdenticalFiles()
{
    QVERIFY(open(twoNodes));
    const QString first = m_dir->filePath("first.system");
    QVERIFY(m_project->system()->save(first));
    const QByteArray saved = SystemFixture::readAll(first);
    QVERIFY(saved.contains("<field name=\"portNumber\" type=\"integer\" value=\"5001\"/>"));
    // This entry point does not occur in twoNodes, so saving adds tasks that the drivers bring
    // with them. Reading them back must not turn them into further tasks.
    QVERIFY(saved.contains("<entrypoint value=\"L1_TcpTxTask\"/>"));

    // The second save is compared with the first and not with twoNodes, because the first save
    // already changes the text: it leaves out the dropped link and writes memoryGroups for groups.
    QVERIFY(open(saved));
    const QString second = m_dir->filePath("second.system");
    QVERIFY(m_project->system()->save(second));
    QCOMPARE(SystemFixture::readAll(second), saved);
}

void TestPXNode::linkPortWithoutDeviceIsKept()
{
    QVERIFY(open(twoNodes));
    PXNode *monitor = m_project->system()->node("Monitor");
    // The port spare stands directly below the node; toGateway and spareTcp belong to net0.
    QCOMPARE(monitor->linkPorts().size(), 3);
    // The document has to exist for as long as its elements are used, and elements can only be
    // created through it.
    QDomDocument document;
    QDomElement element = document.createElement("node");
    document.appendChild(element);
    monitor->save(element);
    // firstChildElement() looks at direct children only, so a port written inside a deviceDriver
    // would not be found here.
    const QDomElement port = element.firstChildElement("linkPort");
    QCOMPARE(port.attribute("name"), QString("spare"));
    // Channel 3 comes from the description, so the port keeps its structure as well as its place.
    QCOMPARE(port.firstChildElement("structure").firstChildElement("field").attribute("value"), QString("3"));
}

void TestPXNode::nodeFailures_data()
{
    QTest::addColumn<QByteArray>("node");
    // The text is compared character by character, so the back quote in "doesn`t" and the two
    // spaces at the end of the unknown tag messages are part of the expectation.
    QTest::addColumn<QString>("message");
    // A type that the RTOS folder does not define offers the project settings.
    QTest::addColumn<QString>("told");
    QTest::newRow("no type") << QByteArray("<node name=\"N\"/>") << "node doesn`t have type attribute" << "critical";
    // The message joins type and csp with a slash, board and arm giving board/arm.
    QTest::newRow("unknown type") << QByteArray("<node name=\"N\" type=\"board\" csp=\"arm\"/>")
                                  << "Unknown node type board/arm" << "question";
    QTest::newRow("unknown child") << QByteArray("<node name=\"N\" type=\"posix32\"><gadget/></node>")
                                   << "Unknown tag \"gadget\" below <node>  " << "critical";
    // An attribute element may occur once; the second one is reported in the same way as an
    // unknown tag.
    QTest::newRow("attribute twice") << QByteArray("<node name=\"N\" type=\"posix32\"><rxPacketPoolSize value=\"1\"/>"
                                                   "<rxPacketPoolSize value=\"2\"/></node>")
                                     << "Unknown tag \"rxPacketPoolSize\" below <node>  " << "critical";
    QTest::newRow("link port without type") << QByteArray("<node name=\"N\" type=\"posix32\"><linkPort/></node>")
                                            << "linkPort has no type attribute" << "critical";
    QTest::newRow("unknown link port type") << QByteArray("<node name=\"N\" type=\"posix32\"><linkPort type=\"can\"/></node>")
                                            << "unknown linkPort type can" << "critical";
    QTest::newRow("device without type") << QByteArray("<node name=\"N\" type=\"posix32\"><deviceDriver/></node>")
                                         << "device driver doesn`t have type attribute" << "critical";
    // @FILE@ stands for the system description.
    QTest::newRow("node name leaving its folder") << QByteArray("<node name=\"../../etc\" type=\"posix32\"/>")
        << "@FILE@, line 1: The node name \"../../etc\" cannot be used: a name begins with a letter and holds only "
           "letters, digits and _."
        << "critical";
    QTest::newRow("entity name with a separator")
        << QByteArray("<node name=\"N\" type=\"posix32\">\n<task name=\"a/b\"/></node>")
        << "@FILE@, line 2: The entity name \"a/b\" cannot be used: a name begins with a letter and holds only "
           "letters, digits and _."
        << "critical";
    // The same driver type is accepted on the posix32 nodes of the sample, so driver types are
    // looked up per node type and not in one common list.
    QTest::newRow("unknown device type") << QByteArray("<node name=\"N\" type=\"cortexm3\"><deviceDriver type=\"TCP\"/></node>")
                                         << "unknown device driver type TCP" << "critical";
}

void TestPXNode::nodeFailures()
{
    QFETCH(QByteArray, node);
    QFETCH(QString, message);
    QFETCH(QString, told);
    // Filled in here because the data slot runs before init() has created the folder. The message
    // shows the path with the separators of the platform.
    message.replace("@FILE@", QDir::toNativeSeparators(m_dir->filePath("Configuration/sample.system")));
    // Must come before open(). It also works as a check: QtTest fails the test if the announced
    // message does not appear.
    QTest::ignoreMessage(QtCriticalMsg, qUtf8Printable(message));
    QVERIFY(!open("<system rtosDir=\"@RTOS@\" version=\"1.8.0\">" + node + "</system>"));
    // The same text goes to the log and to the prompt. Since projectFailure() is not empty,
    // cleanup() accepts the recorded prompt.
    QCOMPARE(m_prompt->projectFailure(), told + "|" + message);
}

void TestPXNode::uniqueValuesArePerNode()
{
    QVERIFY(open(twoNodes));
    PXNode *gateway = m_project->system()->node("Gateway");
    PXNode *monitor = m_project->system()->node("Monitor");
    // The device is never added with addDevice(); being created for the node is enough for its
    // name to be checked against the others there.
    auto *second = new PXDevice(gateway);
    second->setType("UART");
    // setType() gives the default name uart0, which the device from the description already holds,
    // so the new one is invalid until that name is free.
    QCOMPARE(second->value("name"), QString("uart0"));
    QVERIFY(!second->isValid());
    // The same default name on the other node causes no clash, because each node keeps its own set
    // of taken names.
    auto *elsewhere = new PXDevice(monitor);
    elsewhere->setType("UART");
    QVERIFY(elsewhere->isValid());

    // Index 1 is the uart0 of the description; the device created above is not in this list.
    PXDevice *first = gateway->devices().at(1);
    QSignalSpy removed(gateway, &PXNode::deviceRemoved);
    gateway->removeDevice(first);
    QCOMPARE(removed.count(), 1);
    // Leaving the name and coming back to it makes the device claim uart0 again, which succeeds
    // now that the removal has freed it.
    second->setValue("name", "uart1");
    second->setValue("name", "uart0");
    QVERIFY(second->isValid());
}

void TestPXNode::newNodeAndPortsGetDefaults()
{
    QVERIFY(open(twoNodes));
    PXSystem *system = m_project->system();
    auto *node = new PXNode(system);
    // Choosing the type fills in the defaults, so a node made in code has values without any
    // description being read.
    node->setType("cortexm3");
    QCOMPARE(node->value("clockFrequency"), QString("72000000"));
    QCOMPARE(node->value("rxPacketPoolSize"), QString("4"));
    auto *device = new PXDevice(node);
    device->setType("UART");
    // The device has to be on the node before the port below can refer to it by its default name
    // uart0.
    node->addDevice(device);
    QCOMPARE(device->structure().attribute("type"), QString("UART"));
    auto *port = new PXLinkPort(node);
    port->setType("uart");
    // deviceDriver comes first in the property list and starts empty, because a port created in
    // code does not know its driver yet, unlike one read from inside a driver.
    QCOMPARE(port->propertyList().first().first, QString("deviceDriver"));
    QVERIFY(port->value("deviceDriver").isEmpty());
    // The spy starts before the port is added. The count of 1 below therefore also shows that
    // adding a port is not announced as a change.
    QSignalSpy changed(node, &PXNode::linkPortChanged);
    node->addLinkPort(port);
    port->setValue("deviceDriver", "uart0");
    QCOMPARE(changed.count(), 1);
    QVERIFY(port->property("deviceDriver")->isValid());
    QCOMPARE(port->structure().attribute("type"), QString("uart"));
}

void TestPXNode::linksHoldTheirPorts()
{
    QVERIFY(open(twoNodes));
    PXSystem *system = m_project->system();
    // The description has two links; the one to Nowhere was left out when it was opened.
    QCOMPARE(system->links().size(), 1);
    PXLink *link = system->links().first();
    // The attribute is called kind in the description and type in the model, and saving turns it
    // back into kind.
    QCOMPARE(link->value("type"), QString("bidirectional"));
    // An end point is written as node and port joined by a colon; port names alone would not do,
    // since they are looked up per node.
    QCOMPARE(link->value("endPoint1"), QString("Gateway:toMonitor"));
    PXLinkPort *toGateway = system->node("Monitor")->linkPort("toGateway");
    QVERIFY(toGateway->isInUse());
    QCOMPARE(system->linkAtPort(toGateway), link);
    // A link that was left out must not leave its port marked, or the port could not be connected
    // again.
    QVERIFY(!system->node("Gateway")->linkPort("toBoard")->isInUse());
    QVERIFY(link->isValid());
    // isValid() can raise prompts, so an intact link read from the description has to pass without
    // one.
    QVERIFY(m_prompt->calls.isEmpty());

    QVERIFY(system->save(m_dir->filePath("saved.system")));
    QVERIFY(SystemFixture::readAll(m_dir->filePath("saved.system")).contains(
        "<netLink source=\"Gateway\" target=\"Monitor\" sourcePort=\"toMonitor\" targetPort=\"toGateway\" kind=\"bidirectional\"/>"));

    // Releasing changes only the marks on the ports; the link keeps its end points, so
    // markPortsUsed() can restore the marks without further data.
    link->releasePorts();
    QVERIFY(!toGateway->isInUse());
    link->markPortsUsed();
    QVERIFY(toGateway->isInUse());
}

void TestPXNode::linkValidity()
{
    QVERIFY(open(twoNodes));
    PXSystem *system = m_project->system();
    PXLink *existing = system->links().first();
    auto *link = new PXLink(system);
    // After init() both end points are still unset, which makes the link invalid but raises no
    // prompt.
    link->init();
    QVERIFY(!link->isValid());

    // Both ends lie on Gateway. This case is reported as a warning in the log only, so the
    // recorder stays empty.
    link->setValue("endPoint1", "Gateway:toBoard");
    link->setValue("endPoint2", "Gateway:toMonitor");
    QTest::ignoreMessage(QtWarningMsg, "source and target nodes can't be the same");
    QVERIFY(!link->isValid());
    QVERIFY(m_prompt->calls.isEmpty());

    link->setValue("endPoint2", "Monitor:toGateway");
    // toBoard is a uart port and toGateway a tcp port, so the types cannot be joined even though
    // the nodes differ.
    const QString incompatible = "critical|Error|Link Port Gateway:toBoard and Monitor:toGateway cannot be connected "
                                 "due to having incompatible Link Port types";
    QVERIFY(!link->isValid());
    QCOMPARE(m_prompt->calls, QStringList{incompatible});
    // A repeated failure prompts on every other call: the first call shows the message, the second
    // stays silent and the third shows it again, giving counts of 1, 1 and 2. All three return
    // false.
    QVERIFY(!link->isValid());
    QCOMPARE(m_prompt->calls.size(), 1);
    QVERIFY(!link->isValid());
    QCOMPARE(m_prompt->calls.size(), 2);

    link->setValue("endPoint1", "Gateway:toMonitor");
    // Called twice because one of two calls in a row may be silent; after both, the last prompt is
    // certain to be about the port in use.
    QVERIFY(!link->isValid());
    QVERIFY(!link->isValid());
    QCOMPARE(m_prompt->calls.last(), QString("critical|Error|Link Port Gateway:toMonitor is already in use"));
    // Removing the link from the system frees both of its ports, Gateway:toMonitor and
    // Monitor:toGateway, for the new one.
    system->removeLink(existing);
    // The first call after the ports are freed still returns false and the next one true, so the
    // order of these two lines matters.
    QVERIFY(!link->isValid());
    QVERIFY(link->isValid());
    PXLinkPort *spareTcp = system->node("Monitor")->linkPort("spareTcp");
    PXLinkPort *toGateway = system->node("Monitor")->linkPort("toGateway");
    // The removed link had freed this port; it is in use again because the new link claimed it on
    // becoming valid.
    QVERIFY(toGateway->isInUse());
    link->setValue("endPoint2", "Monitor:spareTcp");
    QVERIFY(link->isValid());
    QVERIFY(spareTcp->isInUse());
    // Changing an end point passes the mark on: spareTcp takes it and toGateway is free again.
    QVERIFY(!toGateway->isInUse());
    // These prompts were expected but are no project failure, so cleanup() would fail the test if
    // they stayed recorded.
    m_prompt->calls.clear();
}

void TestPXNode::bodiesAndMemoryGroups()
{
    QVERIFY(open(twoNodes));
    PXSystem *system = m_project->system();
    QVERIFY(system->hasBody("LoggerBody"));
    // LoggerBody gives its function as functionName and DispatcherBody as entryPoint; both are
    // read into the same value.
    QCOMPARE(system->body("LoggerBody")->entryPoint(), QString("Logger_main"));
    QCOMPARE(system->body("DispatcherBody")->sourceFiles(), QStringList{"Source/Gateway/dispatcher.c"});
    KDMemoryGroup *telemetry = system->memoryGroup("Telemetry");
    // Three members are listed, but Ghost is no entity and is left out, so two remain.
    QCOMPARE(telemetry->members().size(), 2);
    QCOMPARE(system->entity("Commands")->value("memoryGroup"), QString("Telemetry"));
    // Logger is listed in no group and gets the value Isolated, which is not the name of a group
    // in this description.
    QCOMPARE(system->entity("Logger")->value("memoryGroup"), QString("Isolated"));
    // Groups and entities share this check. Ghost is neither, so its mention in a group does not
    // reserve the name.
    QVERIFY(system->isNameUsed("Archive"));
    QVERIFY(system->isNameUsed("Logger"));
    QVERIFY(!system->isNameUsed("Ghost"));

    QVERIFY(system->save(m_dir->filePath("saved.system")));
    const QByteArray saved = SystemFixture::readAll(m_dir->filePath("saved.system"));
    // The bodies in the order they were read.
    const int dispatcher = saved.indexOf("<body name=\"DispatcherBody\" entryPoint=\"Dispatcher_main\" type=\"entrypoint\">");
    const int logger = saved.indexOf("<body name=\"LoggerBody\" entryPoint=\"Logger_main\" type=\"entrypoint\">");
    // indexOf() gives -1 for a missing text. The first comparison rules that out for the logger,
    // and the second then rules it out for the dispatcher too.
    QVERIFY(logger > 0 && dispatcher > logger);
    // The groups come out with Archive first although the description starts with Telemetry, while
    // members keep their order. The text includes line breaks and indentation, so a change in
    // formatting fails here as well.
    QVERIFY(saved.contains("<memoryGroups>\n        <memoryGroup name=\"Archive\"/>\n        <memoryGroup name=\"Telemetry\">\n"
                           "            <member name=\"Dispatcher\"/>\n            <member name=\"Commands\"/>"));
}

void TestPXNode::membershipFollowsTheProperty()
{
    QVERIFY(open(twoNodes));
    PXSystem *system = m_project->system();
    PXEntity *logger = system->entity("Logger");
    // Only the property is set; the group's member list has to follow without a separate call.
    logger->setValue("memoryGroup", "Archive");
    QCOMPARE(system->memoryGroup("Archive")->members(), QList<PXEntity *>{logger});

    // A move leaves no trace in the old group: Archive is empty, and Telemetry has Dispatcher,
    // Commands and now Logger, so 3.
    logger->setValue("memoryGroup", "Telemetry");
    QVERIFY(system->memoryGroup("Archive")->members().isEmpty());
    QCOMPARE(system->memoryGroup("Telemetry")->members().size(), 3);
    QCOMPARE(logger->value("memoryGroup"), QString("Telemetry"));

    PXEntity *commands = system->entity("Commands");
    // An unknown group name is not stored: the value becomes Shared, and the entity still leaves
    // the group it was in.
    commands->setValue("memoryGroup", "NoSuchGroup");
    QCOMPARE(commands->value("memoryGroup"), QString("Shared"));
    QVERIFY(!system->memoryGroup("Telemetry")->members().contains(commands));

    // The same move started from the group's side; the property and the former group must follow
    // in the same way.
    QVERIFY(system->addGroupMember("Archive", "Dispatcher"));
    QCOMPARE(system->entity("Dispatcher")->value("memoryGroup"), QString("Archive"));
    QVERIFY(!system->memoryGroup("Telemetry")->members().contains(system->entity("Dispatcher")));

    // Logger was still a member of this group. Its property becomes empty, not Isolated or Shared
    // as in the cases above.
    QVERIFY(system->removeMemoryGroup("Telemetry"));
    QVERIFY(!system->memoryGroup("Telemetry"));
    QVERIFY(logger->value("memoryGroup").isEmpty());
    // Removing a group that is gone and adding a name that exists both return false, so callers
    // can tell that nothing changed.
    QVERIFY(!system->removeMemoryGroup("Telemetry"));
    QVERIFY(system->addMemoryGroup("Fresh"));
    QVERIFY(!system->addMemoryGroup("Fresh"));
}

// The macro supplies main() and the application object, so these tests build into a program of
// their own and share no state with those of the commands.
QTEST_MAIN(TestPXNode)
#include "tst_PXNode.moc"
