// Whole projects: the sample project of the sample installation and a rich project
// without node groups, in both flavours.

#include "model/Entity.h"
#include "LoadedSystem.h"
#include "model/Node.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Both folders are source data. The tests that start a generator copy them into a TempDir first,
// because a run writes its `Output` folder beside the project file.
const fs::path sampleProject = fs::path(SAMPLE_PROJECTS_DIR) / "sample";
const fs::path richProject = fs::path(LOOMWRIGHT_TEST_DATA) / "rich";

// The text that opens standard output in these runs. A run that stops before it generates anything
// prints just this, so comparing the whole output with it also shows that no generation line
// followed.
std::string banner(const std::string& version)
{
    return "Code generators tools v. " + version + "\nLoomwright: Starting to analyze the system.\n";
}

// Looks the names up on one node and keeps each id as the text of its property. The map sorts by
// name, so the order of `entities` does not matter in a comparison, and a name listed twice yields
// one entry.
std::map<std::string, std::string> ids(LoadedSystem& loaded, const std::string& node,
                                       const std::vector<std::string>& entities)
{
    std::map<std::string, std::string> result;
    for (const std::string& name : entities)
        result[name] = loaded.entity(node, name).getProperty("id");
    return result;
}

TEST(SampleProject, LinuxFlavourRunsThroughItsChecks)
{
    TempDir dir;
    fs::copy(sampleProject, dir.path() / "sample", fs::copy_options::recursive);
    const ProgramResult result =
        runProgram(generatorPath("posix32"), {"sample.tnx"}, dir.path() / "sample");
    // The whole text is compared, so the order counts: the group is announced and its members are
    // added before any configuration is generated, then the group comes first, the plain nodes
    // next and the members last. A member's full name joins group and member with `_ngs_`, as in
    // Board and cpu0 giving Board_ngs_cpu0.
    EXPECT_EQ(result.out, banner("1.6.9.3")
                              + "Nodegroup found\nINFO: Adding Node: Board_ngs_cpu0\n"
                                "INFO: Adding Node: Board_ngs_cpu1\n"
                                "Loomwright: Generating configuration for NodeGroup Board\n"
                                "Loomwright: Generating configuration for Node Gateway\n"
                                "Loomwright: Generating configuration for Node Monitor\n"
                                "Loomwright: Generating configuration for Node Board_ngs_cpu0\n"
                                "Loomwright: Generating configuration for Node Board_ngs_cpu1\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode, 0);
}

TEST(SampleProject, LoadsWithItsIdsGroupsAndBodies)
{
    LoadedSystem loaded(readFile(sampleProject / "Configuration" / "sample.system"));
    ApplicationParser& application = loaded.application();
    std::vector<std::string> nodes;
    for (const auto& node : application.nodes())
        nodes.push_back(node->getProperty("name") + "=" + std::to_string(node->id()));
    // Node ids count from 0, with the plain nodes first and the group's members after them. The
    // expectations for Board_ngs_cpu1 below build on its id 3.
    EXPECT_EQ(nodes, (std::vector<std::string>{"Gateway=0", "Monitor=1", "Board_ngs_cpu0=2",
                                               "Board_ngs_cpu1=3"}));
    // Two series of ids run side by side, each from 0: the tasks take 0 to 4, with the drivers'
    // tasks ahead of Dispatcher, while Commands and the two packet pools take 0 to 2. An equal id
    // in both series is therefore no clash.
    EXPECT_EQ(ids(loaded, "Gateway",
                  {"KernelTask", "IdleTask", "txTask_TCP_net0", "txTask_UART_uart0", "Dispatcher",
                   "Commands", "RxPacketPool_0x00000000", "KernelPacketPool_0x00000000"}),
              (std::map<std::string, std::string>{{"KernelTask", "0"}, {"IdleTask", "1"},
                                                  {"txTask_TCP_net0", "2"},
                                                  {"txTask_UART_uart0", "3"}, {"Dispatcher", "4"},
                                                  {"Commands", "0"},
                                                  {"RxPacketPool_0x00000000", "1"},
                                                  {"KernelPacketPool_0x00000000", "2"}}));
    const Node& cpu1 = loaded.node("Board_ngs_cpu1");
    EXPECT_EQ(cpu1.getProperty("tasksNumber"), "4");
    EXPECT_EQ(cpu1.getProperty("hubsNumber"), "3");
    // A global id carries the node id in its upper 16 bits and the task's number in the lower
    // ones: node 3 with task 0 gives 0x00030000, and Controller as task 3 gives 0x00030003.
    EXPECT_EQ(cpu1.getProperty("kernelTaskId"), "0x00030000");
    Entity& controller = loaded.entity("Board_ngs_cpu1", "Controller");
    EXPECT_EQ(controller.getProperty("globalId"), "0x00030003");
    EXPECT_EQ(controller.getMemoryGroup(), "Telemetry");
    EXPECT_EQ(controller.getProperty("memoryRegionID"), "3");
    EXPECT_EQ(loaded.entity("Board_ngs_cpu1", "txTask_UART_uart0").getProperty("memoryRegionID"), "4");
    EXPECT_EQ(loaded.entity("Board_ngs_cpu0", "KernelTask").getProperty("stackSize"), "1024");
    // An ASSERT, so that an invalid system ends the test here instead of failing again in the
    // checks below.
    ASSERT_TRUE(application.isValid());
    EXPECT_EQ(loaded.entity("Gateway", "Dispatcher").getProperty("entrypoint"), "Dispatcher_main");
    // The walk starts at Gateway, whose id is 0. The expected count of 4 equals the number of
    // nodes loaded above.
    application.visitNode(0);
    EXPECT_EQ(application.bootPathCount(), 4);
}

// The macOS flavour reads no node groups: the links naming members stand for the
// first node, and the second of them meets the first in the link matrix.
TEST(SampleProject, MacosxFlavourRefusesTheLinksToNodeGroupMembers)
{
    TempDir dir;
    fs::copy(sampleProject, dir.path() / "sample", fs::copy_options::recursive);
    const ProgramResult result =
        runProgram(generatorPath("macosx"), {"sample.tnx"}, dir.path() / "sample");
    EXPECT_EQ(result.out, banner("1.6.2.3"));
    EXPECT_EQ(result.err, (dir.path() / "sample" / "Configuration" / "sample.system").string()
                              + ":0: error: Between nodes: Board:cpu1 and Monitor are more than one "
                                "link (not support in this version).\nPlease remove unnecessary links\n");
    EXPECT_EQ(result.exitCode, 1);
}

// The parameter is the flavour's name. It selects the generator program, the `Flavour` for loading
// in the test itself, and the expected `hostPlatform`.
class RichProject : public testing::TestWithParam<std::string>
{
protected:
    const Flavour& flavour() const
    {
        // Every name other than posix32 falls to macosx, so a further flavour in the suite's
        // values needs its own branch here.
        return GetParam() == "posix32" ? Flavour::posix32() : Flavour::macosx();
    }
};

// The checks pass; the routing then finds that Right cannot answer Hub over the
// one-way link between them, and names Right's line.
TEST_P(RichProject, RunsThroughItsChecks)
{
    TempDir dir;
    fs::copy(richProject, dir.path() / "rich", fs::copy_options::recursive);
    const ProgramResult result = runProgram(generatorPath(GetParam()), {"rich.tnx"}, dir.path() / "rich");
    EXPECT_EQ(result.out, banner(flavour().version));
    EXPECT_EQ(result.err, (dir.path() / "rich" / "Configuration" / "rich.system").string()
                              + ":46: error: Node Right can`t reach node Hub\n");
    EXPECT_EQ(result.exitCode, 1);
    // The failed run must not even create the folder. This also relies on the rich fixture being
    // kept without an `Output` folder, since the copy would bring it along.
    EXPECT_FALSE(fs::exists(dir.path() / "rich" / "Output"));
}

TEST_P(RichProject, LoadsWithTheSameIdsInBothFlavours)
{
    LoadedSystem loaded(readFile(richProject / "Configuration" / "rich.system"), flavour());
    // A flavour with global ids names the transmit task after its driver, the other plainly
    // `txTask`. Its id is 2 either way, so the name is the one part of the expected map that
    // varies.
    const std::string txTask = flavour().globalIds ? "txTask_UART_uart0" : "txTask";
    EXPECT_EQ(ids(loaded, "Hub",
                  {"KernelTask", "IdleTask", txTask, "Router", "Lock", "Collector", "Readings"}),
              (std::map<std::string, std::string>{{"KernelTask", "0"}, {"IdleTask", "1"},
                                                  {txTask, "2"}, {"Router", "3"}, {"Lock", "0"},
                                                  {"Collector", "4"}, {"Readings", "1"}}));
    const Node& hub = loaded.node("Hub");
    EXPECT_EQ(hub.getProperty("tasksNumber"), "5");
    EXPECT_EQ(hub.getProperty("hubsNumber"), "4");
    EXPECT_EQ(hub.getProperty("hostPlatform"), GetParam());
    EXPECT_EQ(loaded.entity("Hub", "KernelTask").getProperty("stackSize"), "2048");
    EXPECT_EQ(loaded.entity("Right", "Watchdog").getProperty("id"), "9");
    EXPECT_EQ(loaded.entity("Right", "Actuator").getProperty("id"), "3");
    // A flavour that numbers at load has already counted Simulator's task here; the other still
    // reports 0.
    EXPECT_EQ(loaded.node("Simulator").getProperty("tasksNumber"),
              flavour().numberingAtLoad ? "1" : "0");
    ApplicationParser& application = loaded.application();
    // Validity does not cover reachability: this check passes for the same project whose full run
    // ends with Right unable to reach Hub.
    ASSERT_TRUE(application.isValid());
    application.visitNode(0);
    EXPECT_EQ(application.bootPathCount(), 3);
}

// Each value must be a name that `generatorPath` knows, as it goes there unchanged.
INSTANTIATE_TEST_SUITE_P(BothFlavours, RichProject, testing::Values("posix32", "macosx"));

} // namespace
