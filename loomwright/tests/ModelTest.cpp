// The model as the loader builds it: drivers, references, node groups, trunks,
// bodies and the connectivity walk.

#include "model/Body.h"
#include "model/CGDevice.h"
#include "model/CGDeviceDriver.h"
#include "model/CGLinkPort.h"
#include "model/CGLinkPortStructure.h"
#include "model/Component.h"
#include "model/DomUtils.h"
#include "model/Entity.h"
#include "cgcore/FatalError.h"
#include "model/InterruptServiceRoutine.h"
#include "LoadedSystem.h"
#include "model/Node.h"
#include "model/NodeGroup.h"
#include "SystemFixtures.h"
#include "cgcore/StrX.h"
#include "model/Trunk.h"

#include <xercesc/dom/DOMDocument.hpp>

#include <gtest/gtest.h>

namespace {

using fixture::driver;
using fixture::link;
using fixture::node;

// One driver with a structure, a task whose config refers to that structure by its label, and a
// hub. The first two driver tests load this same text under different flavours, so a change here
// shifts the expected names in both.
const std::string uartDriver =
    "<deviceDriver name=\"uart0\" type=\"UART\">\n"
    "    <structure label=\"cfg\" type=\"UartCfg\"><field name=\"baud\" type=\"integer\" value=\"9600\"/></structure>\n"
    "    <task name=\"txTask\"><config reference=\"cfg\"/></task>\n"
    "    <fifo name=\"rxFifo\"/>\n"
    "</deviceDriver>\n";

// The new name is built from the old name, the driver type and the driver name: txTask of the UART
// driver uart0 becomes txTask_UART_uart0. The first structure gains a property under the old hub
// name, rxFifo, whose value is the new name with the node name in front, N1_rxFifo_UART_uart0.
TEST(DeviceDriver, RenamesItsEntitiesAndPublishesHubsInItsFirstStructure)
{
    LoadedSystem loaded(fixture::system(node("N1", uartDriver)));
    const CGDeviceDriver& driver = *loaded.node("N1").getDeviceDrivers().front();
    Entity& task = loaded.entity("N1", "txTask_UART_uart0");
    Entity& fifo = loaded.entity("N1", "rxFifo_UART_uart0");
    const auto* field = dynamic_cast<const CGFieldProperty*>(
        driver.structures().first()->getAbstractProperty("rxFifo"));
    // The cast gives null both when the property is absent and when it is of another class, so the
    // test has to stop here before it dereferences the pointer.
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->get(), "N1_rxFifo_UART_uart0");
    EXPECT_EQ(field->getType(), "integer");
    EXPECT_EQ(driver.getTxTaskId(), task.getProperty("taskId"));
    EXPECT_EQ(driver.getTxTaskGlobalId(), task.getProperty("globalId"));
    // Both entities come out as system entities, and the bare driver name, not the renamed form,
    // serves as their memory group.
    for (Entity* entity : {&task, &fifo}) {
        EXPECT_EQ(entity->getProperty("origin"), "system");
        EXPECT_EQ(entity->getMemoryGroup(), "uart0");
    }
    // A config reference by label turns into the address of a C object: the structure type, driver
    // type, driver name and label are joined by underscores, here UartCfg, UART, uart0 and cfg.
    EXPECT_EQ(task.getProperty("config"), "&UartCfg_UART_uart0_cfg");
}

// The same driver under the other flavour: no suffix is added, the fifo stays a user entity
// without a memory group, and the first structure gets no property for it. The driver still
// reports the task id of txTask, so that link doesn't depend on the renaming.
TEST(DeviceDriver, MacosxKeepsTheNamesAndMakesOnlyTasksSystemEntities)
{
    LoadedSystem loaded(fixture::system(node("N1", uartDriver)), Flavour::macosx());
    const CGDeviceDriver& driver = *loaded.node("N1").getDeviceDrivers().front();
    EXPECT_EQ(loaded.entity("N1", "txTask").getProperty("origin"), "system");
    EXPECT_EQ(loaded.entity("N1", "rxFifo").getProperty("origin"), "user");
    EXPECT_EQ(loaded.entity("N1", "rxFifo").getMemoryGroup(), "");
    EXPECT_EQ(driver.structures().first()->getAbstractProperty("rxFifo"), nullptr);
    EXPECT_EQ(driver.getTxTaskId(), loaded.entity("N1", "txTask").getProperty("taskId"));
}

// For an xmos node under the posix32 flavour the channel count carries over from one device to the
// next: a, c and e take 0, 1 and 2, so f in the second device gets 3. With another platform, or
// under the macosx flavour, the count starts again and f gets 0.
TEST(DeviceDriver, ChannelsOfXmosNodesRunOnAcrossDevices)
{
    const std::string devices =
        "<deviceDriver name=\"d\" type=\"X\">"
        "<device><initFunction name=\"i1\"><channel name=\"a\"/><attribute name=\"b\"/>"
        "<channel name=\"c\"/><channel name=\"e\"/></initFunction><structure label=\"s\"/></device>"
        "<device><initFunction name=\"i2\"><channel name=\"f\"/></initFunction></device>"
        "</deviceDriver>";
    // Both the flavour and the node's platform vary, because the running count needs the two
    // together; the third case shows that the platform alone isn't enough.
    struct Case { const Flavour& flavour; const char* platform; const char* first; };
    for (const Case& c : {Case{Flavour::posix32(), "xmos", "3"}, Case{Flavour::posix32(), "posix32", "0"},
                          Case{Flavour::macosx(), "xmos", "0"}}) {
        const char* first = c.first;
        SCOPED_TRACE(std::string(c.platform) + " " + c.flavour.platformWord);
        LoadedSystem loaded(fixture::system(node("a", devices, c.platform)), c.flavour);
        const auto& devicesLoaded = loaded.node("a").getDeviceDrivers().front()->devices();
        const auto* attribute =
            dynamic_cast<const CGFieldProperty*>(devicesLoaded[0]->getAbstractProperty("attribute_b"));
        ASSERT_NE(attribute, nullptr);
        // Attribute b stands second in its initFunction, after channel a, and its order number is
        // 1 in all three cases, so it doesn't follow the channel numbering that differs between
        // them.
        EXPECT_EQ(attribute->get("orderNum"), "1");
        const auto* channel =
            dynamic_cast<const CGFieldProperty*>(devicesLoaded[1]->getAbstractProperty("channel_f"));
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->get("num"), first);
        EXPECT_EQ(devicesLoaded[0]->content().size(), 1u);
    }
}

// With no line breaks between the elements there are no text nodes between them either. A walk
// that takes every other sibling for white space would lose t2, f2, q and y, so each kind of list
// here has at least two neighbours.
TEST(Layout, ElementsAreFoundWithoutIndentation)
{
    const std::string compact =
        "<?xml version=\"1.0\"?><system rtosDir=\"/r\"><node name=\"a\" type=\"posix32\">"
        "<task name=\"t1\"/><task name=\"t2\"/><task name=\"t3\"/>"
        "<deviceDriver name=\"d\" type=\"X\"><structure label=\"s\" type=\"S\"><field name=\"f1\" "
        "value=\"1\"/><field name=\"f2\" value=\"2\"/></structure><task name=\"txTask\"/>"
        "<linkPort name=\"p\"/><linkPort name=\"q\"/></deviceDriver></node>"
        "<nodeGroup name=\"G\" type=\"dualboard\"><nodes><node name=\"x\" type=\"c\" index=\"0\"/>"
        "<node name=\"y\" type=\"c\" index=\"1\"/><node name=\"z\" type=\"c\" index=\"2\"/></nodes>"
        "</nodeGroup></system>";
    LoadedSystem loaded(compact);
    EXPECT_EQ(loaded.node("a").entities().size(), 2u + 3u + 2u);
    const CGDeviceDriver& driver = *loaded.node("a").getDeviceDrivers().front();
    EXPECT_EQ(driver.getLinkPorts().size(), 2u);
    EXPECT_NE(driver.structures().first()->getAbstractProperty("f1"), nullptr);
    EXPECT_NE(driver.structures().first()->getAbstractProperty("f2"), nullptr);
    // Node a and the three group members x, y and z share one count, while the group itself holds
    // only its three.
    EXPECT_EQ(loaded.application().nodeCount(), 4);
    EXPECT_EQ(loaded.application().getNodeGroupByName("G")->getNodes().size(), 3u);
}

// Members take their ids where the group stands in the document, so a is 0, the members are 1 and
// 2, and c, which follows the group, is 3. The outer node a and the member a don't clash, because
// a member's name gets the prefix G_ngs_ and its short name is kept as baseName.
TEST(NodeGroups, MembersAreNumberedInDocumentOrderWithTheirLinks)
{
    LoadedSystem loaded(fixture::system(
        node("a")
        + "<nodeGroup name=\"G\" type=\"dualboard\" csp=\"\">\n"
          "    <compiler value=\"tools\\gcc\\bin\\gcc\"/>\n"
          "    <sourceFile value=\"group.c\"/>\n"
          "    <includePath value=\"inc\"/>\n"
          "    <qelGlobalLib name=\"net\"/>\n"
          "    <nodes>\n"
          "        <node name=\"a\" type=\"cortexm3\" index=\"0\">" + driver() + "</node>\n"
          "        <node name=\"b\" type=\"cortexm3\" index=\"1\">" + driver() + "</node>\n"
          "    </nodes>\n"
          "    <netLinks>\n"
          "        <netLink source=\"a\" sourcePort=\"p\" target=\"b\" targetPort=\"p\" kind=\"unidirectional\"/>\n"
          "    </netLinks>\n"
          "</nodeGroup>\n"
        + node("c")));
    ApplicationParser& application = loaded.application();
    // Adjacent literals join, so the array has two strings of two lines each, one string per
    // member. Only the members give these warnings; the outer nodes a and c give none.
    const std::string warnings[] = {
        "[Warning] Node: G_ngs_a has no property rxPacketPoolSize defined. Using default value (2) instead.\n"
        "[Warning] Node: G_ngs_a has no property kernelPacketPoolSize defined. Using default value (2) instead.\n",
        "[Warning] Node: G_ngs_b has no property rxPacketPoolSize defined. Using default value (2) instead.\n"
        "[Warning] Node: G_ngs_b has no property kernelPacketPoolSize defined. Using default value (2) instead.\n"};
    // Each member's warnings come directly after the line that announces it, so a member's packet
    // pools are dealt with before the next member is added. Changing that order would change the
    // output.
    EXPECT_EQ(loaded.out(), "Nodegroup found\nINFO: Adding Node: G_ngs_a\n" + warnings[0]
                                + "INFO: Adding Node: G_ngs_b\n" + warnings[1]);
    std::vector<std::string> names;
    for (const auto& n : application.nodes())
        names.push_back(n->getProperty("name") + "=" + std::to_string(n->id()));
    EXPECT_EQ(names, (std::vector<std::string>{"a=0", "G_ngs_a=1", "G_ngs_b=2", "c=3"}));
    const Node& member = loaded.node("G_ngs_a");
    EXPECT_EQ(member.getProperty("baseName"), "a");
    // The group's compiler reaches its members with the backslashes turned into slashes, and the
    // toolchain folder is the part of that path before the last slash.
    EXPECT_EQ(member.getProperty("compiler"), "tools/gcc/bin/gcc");
    EXPECT_EQ(member.getProperty("toolchainDir"), "tools/gcc/bin");
    ASSERT_EQ(member.copiedElements().size(), 1u);
    EXPECT_EQ(dom::tagName(member.copiedElements().front()), "includePath");
    EXPECT_EQ(application.getNodeGroupByName("G")->getContent().size(), 2u);
    EXPECT_EQ(application.qelLibs(), (std::set<std::string>{"net"}));
    // The link names its ends a and b, yet the trunk joins G_ngs_a and G_ngs_b: names inside a
    // group's netLinks mean its members, not the outer node a.
    const Trunk* trunk = application.getTrunks().getTrunkByNodes("G_ngs_b", "G_ngs_a");
    ASSERT_NE(trunk, nullptr);
    // The lookup by names works in either order, but the matrix is directed and indexed by node
    // id. The unidirectional link from 1 to 2 fills (1, 2) and leaves (2, 1) null.
    EXPECT_EQ(application.linkMatrix().get(1, 2), trunk);
    EXPECT_EQ(application.linkMatrix().get(2, 1), nullptr);
}

// A trunk end written XG:n is stored as XG_ngs_n, and touches() accepts the group name XG for it.
// G is the trap: G_ngs_n is also the tail of XG_ngs_n, so a plain substring search would match it
// wrongly. The bare member name n must not match either.
TEST(NodeGroups, GroupTrunksAreMatchedByTheExactGroupPrefix)
{
    LoadedSystem loaded(fixture::system(
        "<nodeGroup name=\"XG\" type=\"dualboard\"><nodes>"
        "<node name=\"n\" type=\"c\" index=\"0\">" + driver() + "</node></nodes></nodeGroup>"
        + node("a", driver()) + link("XG:n", "p", "a", "p")));
    const Trunk& trunk = *loaded.application().getTrunks().getTrunks().front();
    EXPECT_EQ(trunk.getProperty("source"), "XG_ngs_n");
    EXPECT_TRUE(trunk.touches("XG"));
    EXPECT_TRUE(trunk.touches("a"));
    EXPECT_FALSE(trunk.touches("G"));
    EXPECT_FALSE(trunk.touches("n"));
}

// Replacing only the first colon would give G_ngs_n:m, which is why the source has two. The trunk
// is loaded directly from a handmade element and isn't added to the application's trunks.
TEST(Trunks, EveryColonOfANodeNameBecomesTheMemberSeparator)
{
    LoadedSystem loaded(fixture::system(node("a")));
    xercesc::DOMDocument* document = loaded.application().getParser()->getDocument();
    // The element belongs to the document of the loaded system although it is never put into its
    // tree, so loaded has to outlive every use of it.
    xercesc::DOMElement* element = document->createElement(StrXML("netLink").utf16());
    dom::setAttribute(element, "source", "G:n:m");
    dom::setAttribute(element, "target", "a");
    Trunk trunk(loaded.application().getProject());
    trunk.load(element);
    EXPECT_EQ(trunk.getProperty("source"), "G_ngs_n_ngs_m");
    EXPECT_EQ(trunk.getProperty("target"), "a");
}

// The link is unidirectional on purpose: its direction must not matter to a lookup by two names or
// by node and port, and all of them have to return the same object, hence the comparison of
// pointers.
TEST(Trunks, LookupsFindTheFirstTrunkFromEitherEnd)
{
    LoadedSystem loaded(fixture::system(
        node("a", driver()) + node("b", driver()) + link("a", "p", "b", "p", "unidirectional")));
    const ApplicationParser& application = loaded.application();
    const Trunk* trunk = application.getTrunks().getTrunkByNodes("b", "a");
    ASSERT_NE(trunk, nullptr);
    EXPECT_EQ(application.getTrunks().getTrunkByNodes("a", "b"), trunk);
    for (const char* name : {"a", "b"}) {
        const Node& n = *application.getNodeByName(name);
        EXPECT_EQ(application.getTrunks().getTrunkByPort(&n, n.getLinkPortByName("p")), trunk);
    }
    const Node& b = *application.getNodeByName("b");
    // Naming an end narrows the search to that end. Port p of b is the target of the only trunk,
    // so asking for it as the source finds nothing.
    EXPECT_EQ(application.getTrunks().getTrunkByPort(&b, b.getLinkPortByName("p"), "source"), nullptr);
}

// The walk goes deep first: from 0 it takes 1, the lower neighbour, follows it to 3, and only then
// returns for 2, giving 0, 1, 3, 2. A walk by levels would give 0, 1, 2, 3. The link to n2 is
// written before the one to n1, so following document order would visit 2 too early.
TEST(Connectivity, TheWalkFollowsLinkDirectionsInAscendingIdOrder)
{
    LoadedSystem loaded(fixture::system(
        node("n0", driver("d", "<linkPort name=\"p1\"/><linkPort name=\"p2\"/>"))
        + node("n1", driver("d", "<linkPort name=\"p0\"/><linkPort name=\"p3\"/>"))
        + node("n2", driver("d", "<linkPort name=\"p0\"/>"))
        + node("n3", driver("d", "<linkPort name=\"p1\"/>"))
        + link("n0", "p2", "n2", "p0", "unidirectional") + link("n0", "p1", "n1", "p0")
        + link("n1", "p3", "n3", "p1", "unidirectional")));
    ApplicationParser& application = loaded.application();
    ASSERT_TRUE(application.isValid());
    application.visitNode(0);
    std::vector<int> path;
    for (int i = 0; i < application.bootPathCount(); ++i)
        path.push_back(application.bootPath(i));
    EXPECT_EQ(path, (std::vector<int>{0, 1, 3, 2}));
}

// A value that names a body is replaced by that body's entryPoint, so work becomes workMain; a
// value that names no body, such as plain, stays as it is. Tasks may say entrypoint or task_body
// with the same effect, while a routine's isr_body ends up in functionName.
TEST(Bodies, TasksAndRoutinesTakeTheEntryPointOfTheBodyTheyName)
{
    LoadedSystem loaded(fixture::system(
        node("a", "<task name=\"t1\"><entrypoint value=\"work\"/><abortHandler value=\"stop\"/></task>"
                  "<task name=\"t2\"><task_body value=\"work\"/></task>"
                  "<task name=\"t3\"><entrypoint value=\"plain\"/></task>"
                  "<InterruptServiceRoutine name=\"isr\"><priority value=\"3\"/>"
                  "<isr_body value=\"stop\"/></InterruptServiceRoutine>")
        + "<bodies><body name=\"work\" entryPoint=\"workMain\" type=\"c\"><!-- c --></body>"
          "<body name=\"stop\" entryPoint=\"stopMain\"/></bodies>"));
    Node& a = loaded.node("a");
    ASSERT_TRUE(a.isValid());
    EXPECT_EQ(loaded.entity("a", "t1").getProperty("entrypoint"), "workMain");
    EXPECT_EQ(loaded.entity("a", "t1").getProperty("abortHandler"), "stopMain");
    EXPECT_EQ(loaded.entity("a", "t2").getProperty("entrypoint"), "workMain");
    EXPECT_EQ(loaded.entity("a", "t3").getProperty("entrypoint"), "plain");
    EXPECT_EQ(a.interruptServiceRoutines().front()->getProperty("functionName"), "stopMain");
    std::vector<std::string> used;
    for (const Body* body : a.bodies())
        used.push_back(body->getProperty("name"));
    // One entry per reference, with repeats kept: t1 brings work and stop, t2 brings work again,
    // and the routine brings stop again. Nothing is added for t3, since plain is not a body.
    EXPECT_EQ(used, (std::vector<std::string>{"work", "stop", "work", "stop"}));
    // The only child of work is an XML comment, so comments count as content of a body.
    EXPECT_EQ(loaded.application().getBody("work")->content().size(), 1u);
}

// A child with an unexpected tag ends the reading of its list, and what was finished before it
// stays. Thus first is kept and later is lost. Among the memory groups g1 is complete, g2 is
// dropped because the odd child stands inside it, and g3 is no longer reached.
TEST(Loader, ReadingOfBodiesAndMemoryGroupsStopsAtAStrangeChild)
{
    LoadedSystem loaded(fixture::system(
        node("a", "<task name=\"t\"/><task name=\"u\"/>")
        + "<bodies><body name=\"first\"/><entryPoint name=\"old\"/><body name=\"later\"/></bodies>"
          "<memoryGroups><memoryGroup name=\"g1\"><member name=\"t\"/></memoryGroup>"
          "<memoryGroup name=\"g2\"><member name=\"u\"/><other/></memoryGroup>"
          "<memoryGroup name=\"g3\"/></memoryGroups>"));
    const ApplicationParser& application = loaded.application();
    EXPECT_NE(application.getBody("first"), nullptr);
    EXPECT_EQ(application.getBody("later"), nullptr);
    EXPECT_EQ(application.memoryGroups().size(), 1u);
    EXPECT_EQ(loaded.entity("a", "t").getMemoryGroup(), "g1");
    // The member u comes before the odd child, yet it gets no group: a group that isn't read to
    // its end assigns nothing.
    EXPECT_EQ(loaded.entity("a", "u").getMemoryGroup(), "");
}

// The node element inside a body isn't a node of the system. Counting elements by tag name over
// the whole document would find two, make the system multi-node and bring in packet pools, so the
// entity count of 2, the system tasks alone, guards against that as well.
TEST(Loader, OnlyTheNodesItLoadsCount)
{
    for (const Flavour* flavour : {&Flavour::posix32(), &Flavour::macosx()}) {
        SCOPED_TRACE(flavour->platformWord);
        LoadedSystem loaded(fixture::system(
                                node("a")
                                + "<bodies><body name=\"b\"><node name=\"ghost\" type=\"posix32\"/></body>"
                                  "</bodies>"),
                            *flavour);
        EXPECT_FALSE(loaded.application().isMultiNode());
        EXPECT_EQ(loaded.application().nodeCount(), 1);
        EXPECT_EQ(loaded.node("a").entities().size(), 2u);
    }
}

// The unexpected link ends the whole group, not just its node list: y is not added and the
// debugopt after it isn't read. Loading then goes on after the group, so a gets id 1, directly
// after x.
TEST(NodeGroups, AStrangeChildOfNodesEndsTheReadingOfTheGroup)
{
    LoadedSystem loaded(fixture::system(
        "<nodeGroup name=\"G\" type=\"dualboard\"><nodes><node name=\"x\" type=\"c\" index=\"0\"/>"
        "<link/><node name=\"y\" type=\"c\" index=\"1\"/></nodes><debugopt value=\"-g\"/></nodeGroup>"
        + node("a")));
    const ApplicationParser& application = loaded.application();
    EXPECT_EQ(application.nodeCount(), 2);
    EXPECT_EQ(application.getNodeGroupByName("G")->getNodes().size(), 1u);
    EXPECT_EQ(application.getNodeGroupByName("G")->getProperty("debugopt"), "");
    EXPECT_EQ(loaded.node("a").id(), 1);
    EXPECT_TRUE(application.isMultiNode());
}

// Where a source file goes depends on its owner. A task keeps its own in document order, whether
// they are written directly or inside sourceFiles; those of a semaphore or a hub's client go to
// the application's set, which is sorted, so h.c comes before s.c.
TEST(Entities, ResourcesGetACeilingAndSourceFilesGoWhereTheyBelong)
{
    LoadedSystem loaded(fixture::system(node(
        "a", "<resource name=\"r\"/>"
             "<task name=\"t\"><sourceFile value=\"a.c\"/><sourceFiles><sourceFile value=\"b.c\"/>"
             "</sourceFiles></task>"
             "<semaphore name=\"s\"><sourceFile value=\"s.c\"/><N value=\"1\"/><type value=\"x\"/></semaphore>"
             "<hub name=\"h\" type=\"mailbox\"><client><qelLib name=\"q\"/><lib name=\"l\"/>"
             "<sourceFile value=\"h.c\"/></client><value value=\"v\"/></hub>")));
    EXPECT_EQ(loaded.entity("a", "r").getProperty("ceilingPriority"), "32");
    EXPECT_EQ(loaded.entity("a", "t").sourceFiles(), (std::vector<std::string>{"a.c", "b.c"}));
    EXPECT_EQ(loaded.entity("a", "s").getProperty("N"), "1");
    EXPECT_EQ(loaded.entity("a", "s").getProperty("type"), "x");
    EXPECT_EQ(loaded.entity("a", "h").getProperty("type"), "mailbox");
    // A hub takes its type from the attribute, but its value child doesn't become a property,
    // unlike the N and type children of the semaphore above.
    EXPECT_EQ(loaded.entity("a", "h").getProperty("value"), "");
    EXPECT_EQ(loaded.entity("a", "h").hubContent().size(), 1u);
    EXPECT_EQ(loaded.application().globalSourceFiles(), (std::set<std::string>{"h.c", "s.c"}));
    EXPECT_EQ(loaded.application().qelLibs(), (std::set<std::string>{"q"}));
    EXPECT_EQ(loaded.application().libs(), (std::set<std::string>{"l"}));
}

// Members of a component take numbers from the node's own sequence, at the place where the
// component stands: after the system tasks 0 and 1, before is 2, ct1 and ct2 are 3 and 4, and the
// server task that follows the component is 5.
TEST(Components, MembersAreNumberedInTheNodeAndJoinTheComponentGroup)
{
    LoadedSystem loaded(fixture::system(node(
        "a", "<task name=\"before\"/><component name=\"C1\" componentType=\"T\" version=\"2\">"
             "<task name=\"ct1\"/><structure label=\"s\"/><task name=\"ct2\"/><semaphore name=\"cs\"/>"
             "<globalLib name=\"g\"/></component><OSIServer value=\"enabled\"/>")));
    EXPECT_EQ(loaded.entity("a", "ct1").getProperty("taskId"), "3");
    EXPECT_EQ(loaded.entity("a", "ct2").getProperty("taskId"), "4");
    EXPECT_EQ(loaded.entity("a", "cs").getProperty("hubId"), "0");
    EXPECT_EQ(loaded.entity("a", "cs").getProperty("origin"), "component");
    EXPECT_EQ(loaded.entity("a", "cs").getMemoryGroup(), "C1");
    // A cast to a reference throws when the entity isn't a component, so a failure ends the test
    // here without a null check.
    const auto& component = dynamic_cast<const Component&>(loaded.entity("a", "C1"));
    EXPECT_EQ(component.getProperty("versionDefine"), "");
    EXPECT_EQ(component.members().hubsCount(), 1);
    EXPECT_EQ(component.members().countOfType("task"), 2);
    // The group name C1 is also written as an attribute onto the component's own content in the
    // DOM, so the elements themselves change during loading.
    EXPECT_EQ(dom::attribute(component.content().front(), "memoryGroup"), "C1");
    EXPECT_EQ(loaded.entity("a", "a_OSIServer_Task").getProperty("taskId"), "5");
    EXPECT_EQ(loaded.entity("a", "a_OSIServer_Resource").getProperty("ceilingPriority"), "32");
    // The children given above contain no port element, so both ports are added by the loader.
    EXPECT_EQ(loaded.node("a").entitiesCount("port"), 2);
    EXPECT_EQ(loaded.application().libs(), (std::set<std::string>{"g"}));
}

} // namespace
