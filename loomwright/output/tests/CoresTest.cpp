// Nodes with several processor cores (macOS build): cores read as nodes of their
// own, written inside their node, routed through the first core.

#include "GeneratedProject.h"
#include "SystemFixtures.h"

#include <gtest/gtest.h>

namespace {

using fixture::link;
using fixture::node;
using Strings = std::vector<std::string>;

std::string core(const std::string& name, const std::string& children = "")
{
    return "        <core name=\"" + name + "\" type=\"posix32\">\n" + children + "        </core>\n";
}

// Without ports this is four lines long, and the line numbers expected further down count on that.
// The task and the type together give the name txTask_UART, so two of these drivers in one node or
// core clash.
std::string driver(const std::string& name, const std::string& ports = "")
{
    return "            <deviceDriver name=\"" + name + "\" type=\"UART\">\n"
           "                <structure label=\"cfg\" type=\"UartCfg\"/>\n"
           "                <task name=\"txTask\"/>\n" + ports + "            </deviceDriver>\n";
}

// All the drivers are of one type, which is allowed because c0, c1 and the node itself hold one
// each. The link names the node Multi and not the core c0, although the port toPeer sits on a
// driver of c0.
const std::string threeCores = fixture::system(
    node("Multi", "        <task name=\"Main\"/>\n"
                      + core("c0", driver("d0", "<linkPort name=\"toPeer\" type=\"uart\"/>\n"))
                      + core("c1", driver("d1")) + core("c2") + driver("own"))
    + node("Peer", driver("d", "<linkPort name=\"toMulti\" type=\"uart\"/>\n"))
    + link("Peer", "toMulti", "Multi", "toPeer"));

TEST(Cores, AreNumberedInDocumentOrderAndWrittenBetweenEntitiesAndDrivers)
{
    GeneratedProject project(threeCores, "macosx");
    ASSERT_EQ(project.result().exitCode, 0) << project.result().out << project.result().err;
    const OutputDocument multi(project.output("Multi/tmpMulti.xml"));
    EXPECT_EQ(multi.values("system", "core", "coreId"), (Strings{"0", "1", "2"}));
    EXPECT_EQ(multi.values("system", "core", "name"), (Strings{"c0", "c1", "c2"}));
    const Strings children = multi.childTags("node", "Multi");
    // Only the last seven children are compared, so what precedes Main may change without touching
    // this test.
    const Strings tail(children.end() - 7, children.end());
    EXPECT_EQ(tail, (Strings{"task", "core", "core", "core", "deviceDriver", "routingTable",
                             "linkPortRoutingTable"}))
        << "the node's own entities, its cores, its own driver, then its tables";
    // c2 is declared without children, so everything listed here is added by the generator.
    EXPECT_EQ(multi.childTags("core", "c2"),
              (Strings{"resourceNumbers", "coreId", "hostPlatform", "hubsNumber", "projectDir",
                       "tasksNumber", "nodeID", "task", "task", "packetPool", "packetPool",
                       "routingTable", "linkPortRoutingTable"}))
        << "a core has its own system tasks";
}

TEST(Cores, RouteThroughTheFirstCore)
{
    GeneratedProject project(threeCores, "macosx");
    ASSERT_EQ(project.result().exitCode, 0) << project.result().out << project.result().err;
    const OutputDocument multi(project.output("Multi/tmpMulti.xml"));
    // The id is read from the output, so the test does not fix how the build numbers its tasks.
    const std::string txTask = multi.attribute("task", "txTask_UART", "taskId");
    EXPECT_EQ(multi.values("core", "field"), (Strings{"0", txTask, "0", "_d0_toPeer_"}))
        << "the first core's routing table, then its link-port table";
    // The first core's tables hold four fields, as checked above. Finding four under the whole
    // node as well shows that no other table has one.
    EXPECT_EQ(multi.values("node", "field").size(), 4u)
        << "the node itself and its other cores keep empty tables";
    EXPECT_EQ(multi.attribute("linkPort", "toPeer", "commType"), "server");
    const OutputDocument peer(project.output("Peer/tmpPeer.xml"));
    // Seen from Peer, the link's port leads to node id 0's side of the table only through its own
    // port name, with no core named in the fields.
    EXPECT_EQ(peer.values("linkPortRoutingTable", "field"), (Strings{"_d_toMulti_", "0"}));
}

TEST(Cores, NodeDataCarriesEveryCoreInItsNodesEntry)
{
    GeneratedProject project(threeCores, "macosx");
    ASSERT_EQ(project.result().exitCode, 0) << project.result().err;
    const OutputDocument data(project.output("L1_nodes_data.xml"));
    const Strings entry = data.childTags("node", "Multi");
    // The transmit tasks of d0 and d1 do not show up at this level; only that of the driver `own`
    // does.
    EXPECT_EQ(entry, (Strings{"task", "core", "core", "core", "task"}))
        << "Main, the cores, then the own driver's transmit task";
}

TEST(Cores, ADriverNameSharedWithACoreIsRefused)
{
    // A core and its node may each hold a UART driver, as in threeCores, so it is the shared name
    // `d` alone that is refused.
    GeneratedProject project(
        fixture::system(node("Multi", core("c0", driver("d")) + driver("d"))), "macosx");
    EXPECT_EQ(project.result().exitCode, 1);
    EXPECT_NE(project.result().err.find("Configuration has two device drivers with the same name: d "
                                        "on the node Multi\n"),
              std::string::npos)
        << project.result().err;
}

TEST(Cores, TheLinuxBuildPassesCoresThrough)
{
    GeneratedProject project(fixture::system(node("Multi", core("c0") + core("c1"))));
    ASSERT_EQ(project.result().exitCode, 0) << project.result().err;
    const OutputDocument multi(project.output("Multi/tmpMulti.xml"));
    EXPECT_EQ(multi.values("system", "core", "name"), (Strings{"c0", "c1"}));
    // The names are kept but no core gets a number: both values come back empty, where the macOS
    // build gives 0, 1 and so on.
    EXPECT_EQ(multi.values("system", "core", "coreId"), (Strings{"", ""}));
}

} // namespace

// A core is a node of its own: what is refused on a node is refused in a core, at
// the line of the element that breaks the rule; the same children on the node are
// refused likewise.
struct CoreCase
{
    // Names the case in failure messages and, with its spaces replaced, in the test's name.
    const char* title;
    std::string children;
    int line;
    // Without the path, line and `error:` prefix or the final newline, which the test adds.
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CoreCase; otherwise a failure would print the raw bytes of the struct.
void PrintTo(const CoreCase& c, std::ostream* os)
{
    *os << c.title;
}

std::string idTask(const std::string& name, const std::string& tag, const std::string& idTag, int id)
{
    return "            <" + tag + " name=\"" + name + "\"><" + idTag + " value=\"" + std::to_string(id) + "\"/></"
        + tag + ">\n";
}

const CoreCase coreCases[] = {
    {"two drivers of one type", driver("u0") + driver("u1"), 11,
     "The core k0 of the node Multi has two device drivers of the type UART, u0 at line 7 and u1, whose transmit "
     "tasks would both be txTask_UART: in the macOS build a node (or core) holds one driver of a type"},
    {"a task id given twice", idTask("Tdup", "task", "taskId", 0), 7,
     "Configuration has two tasks with the same id: 0 on the core k0 of the node Multi"},
    {"a hub id given twice", idTask("f1", "fifo", "hubId", 0) + idTask("f2", "fifo", "hubId", 0), 8,
     "Configuration has two hubs with the same id: 0 on the core k0 of the node Multi"},
    {"a task id beyond the local id", idTask("Far", "task", "taskId", 70000), 6,
     "The core k0 of the node Multi has more tasks than its ids can number: the task Far gets the id 70000, and "
     "ids of one node end at 65535"},
    {"two tasks of one name", "            <task name=\"T\"/>\n            <task name=\"T\"/>\n", 8,
     "A node would have two entities named T, for the task T of the core k0 of the node Multi and for the task T "
     "of the core k0 of the node Multi at line 7; rename one of them"},
    {"a user task named like the kernel task", "            <task name=\"KernelTask\"/>\n", 7,
     "A node would have two entities named KernelTask, for the task KernelTask of the core k0 of the node Multi "
     "and for the task KernelTask that the build adds to the core k0 of the node Multi at line 6; rename one of "
     "them"},
};

class ACoreIsANode : public testing::TestWithParam<CoreCase>
{
};

TEST_P(ACoreIsANode, RefusesWhatANodeRefusesAtItsLine)
{
    const CoreCase& c = GetParam();
    GeneratedProject project(fixture::system(node("Multi", core("k0", c.children))), "macosx");
    const std::string system = (project.dir() / "Configuration" / "p.system").string();
    // The whole error output is compared, so a second message or a warning would fail the case
    // too.
    EXPECT_EQ(project.result().err, system + ":" + std::to_string(c.line) + ": error: " + c.message + "\n");
    EXPECT_EQ(project.result().exitCode, 1);
}

// GoogleTest allows only letters, digits and underscores in these names, and they must differ: `a
// hub id given twice` becomes `a_hub_id_given_twice`. The cast is needed because isalnum() is
// undefined for negative values.
INSTANTIATE_TEST_SUITE_P(Refusals, ACoreIsANode, testing::ValuesIn(coreCases), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.title; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

TEST(Cores, TwoDriversOfOneTypeOnTheNodeAreNamedWithTheirType)
{
    GeneratedProject project(fixture::system(node("A", driver("u0") + driver("u1"))), "macosx");
    EXPECT_EQ(project.result().err, (project.dir() / "Configuration" / "p.system").string()
                                        + ":10: error: The node A has two device drivers of the type UART, u0 at "
                                          "line 6 and u1, whose transmit tasks would both be txTask_UART: in the "
                                          "macOS build a node (or core) holds one driver of a type\n");
    EXPECT_EQ(project.result().exitCode, 1);
}

TEST(Cores, DriversOfOneTypeInTwoCoresAndOnTheLinuxNodeGenerate)
{
    // The same pair that is refused within one core passes here, since the limit counts for each
    // core by itself.
    GeneratedProject cores(fixture::system(node("A", core("k0", driver("u0")) + core("k1", driver("u1")))),
                           "macosx");
    EXPECT_EQ(cores.result().exitCode, 0) << cores.result().err;
    GeneratedProject linuxNode(fixture::system(node("A", fixture::driver("u0", "") + fixture::driver("u1", ""))));
    EXPECT_EQ(linuxNode.result().exitCode, 0) << linuxNode.result().err;
}
