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

std::string driver(const std::string& name, const std::string& ports = "")
{
    return "            <deviceDriver name=\"" + name + "\" type=\"UART\">\n"
           "                <structure label=\"cfg\" type=\"UartCfg\"/>\n"
           "                <task name=\"txTask\"/>\n" + ports + "            </deviceDriver>\n";
}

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
    const Strings tail(children.end() - 7, children.end());
    EXPECT_EQ(tail, (Strings{"task", "core", "core", "core", "deviceDriver", "routingTable",
                             "linkPortRoutingTable"}))
        << "the node's own entities, its cores, its own driver, then its tables";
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
    const std::string txTask = multi.attribute("task", "txTask_UART", "taskId");
    EXPECT_EQ(multi.values("core", "field"), (Strings{"0", txTask, "0", "_d0_toPeer_"}))
        << "the first core's routing table, then its link-port table";
    EXPECT_EQ(multi.values("node", "field").size(), 4u)
        << "the node itself and its other cores keep empty tables";
    EXPECT_EQ(multi.attribute("linkPort", "toPeer", "commType"), "server");
    const OutputDocument peer(project.output("Peer/tmpPeer.xml"));
    EXPECT_EQ(peer.values("linkPortRoutingTable", "field"), (Strings{"_d_toMulti_", "0"}));
}

TEST(Cores, NodeDataCarriesEveryCoreInItsNodesEntry)
{
    GeneratedProject project(threeCores, "macosx");
    ASSERT_EQ(project.result().exitCode, 0) << project.result().err;
    const OutputDocument data(project.output("L1_nodes_data.xml"));
    const Strings entry = data.childTags("node", "Multi");
    EXPECT_EQ(entry, (Strings{"task", "core", "core", "core", "task"}))
        << "Main, the cores, then the own driver's transmit task";
}

TEST(Cores, ADriverNameSharedWithACoreIsRefused)
{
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
    EXPECT_EQ(multi.values("system", "core", "coreId"), (Strings{"", ""}));
}

} // namespace
