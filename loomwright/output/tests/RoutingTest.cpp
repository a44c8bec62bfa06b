// Start order, routing tables and the TCP rewrite, read from the node definitions
// that a real run writes.

#include "GeneratedProject.h"
#include "SystemFixtures.h"

#include <gtest/gtest.h>

namespace {

using fixture::link;
using fixture::node;
using Strings = std::vector<std::string>;

std::string ports(const Strings& names)
{
    std::string text;
    for (const std::string& name : names)
        text += "<linkPort name=\"" + name + "\" type=\"serial\"/>";
    return text;
}

// The driver is called d in every such node, which is why the routing tables below name a port "a"
// as "_d_a_".
std::string uartNode(const std::string& name, const Strings& portNames)
{
    return node(name, fixture::driver("d", ports(portNames)));
}

// The table has one entry per node, in the order the system lists them: entry i names the local
// port through which packets for node i leave, and the node's own entry is "0".
Strings portTable(const GeneratedProject& project, const std::string& nodeName)
{
    return OutputDocument(project.output(nodeName + "/tmp" + nodeName + ".xml"))
        .values("linkPortRoutingTable", "field");
}

TEST(Routing, ChainOfThreeNodes)
{
    GeneratedProject project(fixture::system(
        uartNode("N1", {"a"}) + uartNode("N2", {"a", "b"}) + uartNode("N3", {"a"})
        + link("N1", "a", "N2", "a") + link("N2", "b", "N3", "a")));
    ASSERT_EQ(project.result().exitCode, 0) << project.result().err;

    // N1 has one port, so its entries for N2 and for the more distant N3 are the same; N2 in the
    // middle needs a different port for each side.
    EXPECT_EQ(portTable(project, "N1"), (Strings{"0", "_d_a_", "_d_a_"}));
    EXPECT_EQ(portTable(project, "N2"), (Strings{"_d_a_", "0", "_d_b_"}));
    EXPECT_EQ(portTable(project, "N3"), (Strings{"_d_a_", "_d_a_", "0"}));

    const OutputDocument n2(project.output("N2/tmpN2.xml"));
    // Both ports of N2 belong to the driver d, so the task table names the same transmit task for
    // N1 and N3, where the port table tells them apart. The id is read from the document rather
    // than written here as a number.
    const std::string txTaskId = n2.attribute("task", "txTask_UART_d", "taskId");
    EXPECT_EQ(n2.values("routingTable", "field"), (Strings{txTaskId, "0", txTaskId}));
    EXPECT_EQ(n2.values("routingTable", "field", "globalId")[0],
              n2.attribute("task", "txTask_UART_d", "globalId"));

    struct Role { const char* node; const char* port; const char* commType; const char* orderNum; };
    // The server end of each link is on the node listed earlier. The order number equals the
    // position, from 0, of the node at the other end: N2.b leads to N3 and gets 2, while N3.a
    // leads back to N2 and gets 1.
    for (const Role& role : {Role{"N1", "a", "server", "1"}, Role{"N2", "a", "client", "0"},
                             Role{"N2", "b", "server", "2"}, Role{"N3", "a", "client", "1"}}) {
        SCOPED_TRACE(std::string(role.node) + "." + role.port);
        const OutputDocument document(
            project.output(std::string(role.node) + "/tmp" + role.node + ".xml"));
        EXPECT_EQ(document.attribute("linkPort", role.port, "commType"), role.commType);
        EXPECT_EQ(document.attribute("linkPort", role.port, "orderNum"), role.orderNum);
    }
}

TEST(Routing, EqualRoutesGoThroughTheLowerNeighbourAndNeighboursDirectly)
{
    // N1 - N2, N1 - N3, N2 - N4, N3 - N4, and N2 - N3 directly; N1 lists its port
    // to N3 first.
    GeneratedProject project(fixture::system(
        uartNode("N1", {"toN3", "toN2"}) + uartNode("N2", {"toN1", "toN4", "toN3"})
        + uartNode("N3", {"toN1", "toN4", "toN2"}) + uartNode("N4", {"toN2", "toN3"})
        + link("N1", "toN2", "N2", "toN1") + link("N1", "toN3", "N3", "toN1")
        + link("N2", "toN4", "N4", "toN2") + link("N3", "toN4", "N4", "toN3")
        + link("N3", "toN2", "N2", "toN3")));
    ASSERT_EQ(project.result().exitCode, 0) << project.result().err;

    // N1 reaches N4 in two hops through N2 or N3. The last entry must be toN2 although N1 lists
    // toN3 first, so the order of the nodes settles the tie and not the order of the ports.
    EXPECT_EQ(portTable(project, "N1"), (Strings{"0", "_d_toN2_", "_d_toN3_", "_d_toN2_"}));
    // The same tie seen from the other end: the first entry, for N1, goes through N2 as well.
    EXPECT_EQ(portTable(project, "N4"), (Strings{"_d_toN2_", "_d_toN2_", "_d_toN3_", "0"}));
    // N3 could also reach N2 by way of N1 or N4; the second entry must be the direct port toN2.
    EXPECT_EQ(portTable(project, "N3"), (Strings{"_d_toN1_", "_d_toN2_", "0", "_d_toN4_"}));
}

// The only link runs from N1 to N2, so N1 reaches N2 but nothing leads back. The message is
// compared whole, including its line number, which moves when the fixtures lay out the system text
// differently.
TEST(Routing, UnreachableNodeEndsTheRunBeforeAnyOutput)
{
    GeneratedProject project(fixture::system(uartNode("N1", {"a"}) + uartNode("N2", {"a"})
                                             + link("N1", "a", "N2", "a", "unidirectional")));
    EXPECT_EQ(project.result().exitCode, 1);
    EXPECT_EQ(project.result().err, (project.dir() / "Configuration" / "p.system").string()
                                        + ":12: error: Node N2 can`t reach node N1\n");
    EXPECT_FALSE(std::filesystem::exists(project.output()));
}

// Three one-way links close a ring N1 - N2 - N3 - N1, so that every node can still reach the
// others and the run gets past the check for unreachable nodes.
TEST(Routing, UnidirectionalTargetIsAClientNumberedWithItsOwnNode)
{
    GeneratedProject ring(fixture::system(
        uartNode("N1", {"a", "b"}) + uartNode("N2", {"a", "b"}) + uartNode("N3", {"a", "b"})
        + link("N1", "a", "N2", "a", "unidirectional") + link("N2", "b", "N3", "a", "unidirectional")
        + link("N3", "b", "N1", "b", "unidirectional")));
    ASSERT_EQ(ring.result().exitCode, 0) << ring.result().err;
    const OutputDocument n2(ring.output("N2/tmpN2.xml"));
    EXPECT_EQ(n2.attribute("linkPort", "a", "commType"), "client");
    // This is N2's own position. In the two-way chain above, the same port of N2 carries 0, the
    // position of N1.
    EXPECT_EQ(n2.attribute("linkPort", "a", "orderNum"), "1");
    // N1 is the neighbour at port a, but that link only brings packets in. Those for N1 therefore
    // leave through b and travel by way of N3.
    EXPECT_EQ(portTable(ring, "N2"), (Strings{"_d_b_", "0", "_d_b_"}));
}

// The host argument goes into the driver's config structure and the port number into the link
// port's link structure, so the two halves of a node's address sit in different elements.
std::string tcpNode(const std::string& name, const std::string& host, const std::string& port)
{
    return node(name,
                "        <deviceDriver name=\"net\" type=\"TCP\">\n"
                "            <structure label=\"config\" type=\"L1_TcpDriver\">\n"
                "                <field name=\"host\" type=\"string\" value=\""
                    + host + "\"/>\n"
                "            </structure>\n"
                "            <task name=\"txTask\"/>\n"
                "            <linkPort name=\"t\" type=\"tcp\">\n"
                "                <structure label=\"link\" type=\"L1_TcpLinkPort\">\n"
                "                    <field name=\"host\" type=\"string\" value=\"\"/>\n"
                "                    <field name=\"portNumber\" type=\"integer\" value=\""
                    + port + "\"/>\n"
                "                </structure>\n"
                "            </linkPort>\n"
                "        </deviceDriver>\n");
}

TEST(Routing, TcpClientLearnsTheServersHostAndPort)
{
    for (const char* flavour : {"posix32", "macosx"}) {
        SCOPED_TRACE(flavour);
        // The link is written from N2 to N1, yet N1 is expected to be the server: the order in
        // which the nodes are listed decides, not the direction in which the link is written.
        GeneratedProject project(fixture::system(tcpNode("N1", "10.0.0.1", "5001")
                                                 + tcpNode("N2", "10.0.0.2", "6000")
                                                 + link("N2", "t", "N1", "t")),
                                 flavour);
        ASSERT_EQ(project.result().exitCode, 0) << project.result().err;
        const OutputDocument n1(project.output("N1/tmpN1.xml"));
        const OutputDocument n2(project.output("N2/tmpN2.xml"));
        EXPECT_EQ(n1.attribute("linkPort", "t", "commType"), "server");
        EXPECT_EQ(n2.attribute("linkPort", "t", "commType"), "client");
        // The server's link port carries the host of its own driver and keeps its own port number.
        EXPECT_EQ(n1.fieldValue("linkPort", "t", "host"), "10.0.0.1");
        EXPECT_EQ(n1.fieldValue("linkPort", "t", "portNumber"), "5001");
        // Both halves of the client's address are the server's: the host comes from N1's driver,
        // and N2's own port number 6000 gives way to 5001.
        EXPECT_EQ(n2.fieldValue("linkPort", "t", "host"), "10.0.0.1");
        EXPECT_EQ(n2.fieldValue("linkPort", "t", "portNumber"), "5001");
    }
}

TEST(Routing, SingleNodeGetsNoStartOrderAndEmptyTables)
{
    GeneratedProject project(fixture::system(node("N1")));
    ASSERT_EQ(project.result().exitCode, 0) << project.result().err;
    const OutputDocument n1(project.output("N1/tmpN1.xml"));
    // Both tables must be present as elements, so that the empty lists below mean tables without
    // fields. Unlike in the chain, there is not even a "0" entry for the node itself.
    EXPECT_TRUE(n1.has("routingTable"));
    EXPECT_TRUE(n1.has("linkPortRoutingTable"));
    EXPECT_TRUE(n1.values("routingTable", "field").empty());
    EXPECT_TRUE(n1.values("linkPortRoutingTable", "field").empty());
}

} // namespace
