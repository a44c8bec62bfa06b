// Local, global and memory-region numbers of entities, and the system entities.

#include "model/Entity.h"
#include "LoadedSystem.h"
#include "model/Node.h"
#include "SystemFixtures.h"

#include <gtest/gtest.h>

namespace {

using fixture::node;

// Two tasks and one hub, so that a test can see that the two kinds are counted separately.
const std::string twoTasksAndAHub = "<task name=\"t1\"/><task name=\"t2\"/><fifo name=\"h\"/>";

// Pairs follow the order of entities(), which needn't be the order of the ids. An entity without
// an id shows as a name with nothing after the equals sign, as in "t=".
std::vector<std::string> namesAndIds(const Node& node)
{
    std::vector<std::string> result;
    for (const auto& entity : node.entities())
        result.push_back(entity->getProperty("name") + "=" + entity->getProperty("id"));
    return result;
}

// Tasks and hubs are counted apart, so KernelTask and h can both have 0. The system tasks hold 0
// and 1, which puts t1 at 2, and they count in tasksNumber: 2 + 2 = 4. A global id has the node id
// in its upper 16 bits and the local id below; node 0 therefore leaves t2 at 0x00000003.
TEST(Numbering, SingleNodeNumbersTasksAfterTheSystemTasksAndHubsFromZero)
{
    LoadedSystem loaded(fixture::system(node("a", twoTasksAndAHub)));
    const Node& a = loaded.node("a");
    EXPECT_EQ(namesAndIds(a),
              (std::vector<std::string>{"KernelTask=0", "IdleTask=1", "t1=2", "t2=3", "h=0"}));
    EXPECT_EQ(a.getProperty("tasksNumber"), "4");
    EXPECT_EQ(a.getProperty("hubsNumber"), "1");
    EXPECT_EQ(a.getProperty("kernelTaskId"), "0x00000000");
    EXPECT_EQ(loaded.entity("a", "t2").getProperty("globalId"), "0x00000003");
    EXPECT_EQ(loaded.out(), "");
}

// A second node makes the system multi-node, which adds two packet pools to b. They are hubs and
// follow h, with ids 1 and 2, so hubsNumber is 3. The suffix is node id 1 in the upper half of a
// 32-bit number, 0x00010000.
TEST(Numbering, SecondNodeOfTwoGetsPacketPoolsNamedByItsId)
{
    LoadedSystem loaded(fixture::system(node("a") + "<node name=\"b\" type=\"posix32\">"
                                        + twoTasksAndAHub + "</node>"));
    const Node& b = loaded.node("b");
    EXPECT_EQ(b.id(), 1);
    EXPECT_EQ(namesAndIds(b),
              (std::vector<std::string>{"KernelTask=0", "IdleTask=1", "t1=2", "t2=3", "h=0",
                                        "RxPacketPool_0x00010000=1",
                                        "KernelPacketPool_0x00010000=2"}));
    EXPECT_EQ(b.getProperty("hubsNumber"), "3");
    EXPECT_EQ(loaded.entity("b", "RxPacketPool_0x00010000").getProperty("size"), "2");
    // Only b is warned about, as its element is written out here without pool sizes; the default
    // of 2 is what the size check above sees.
    EXPECT_EQ(loaded.out(),
              "[Warning] Node: b has no property rxPacketPoolSize defined. Using default value (2) instead.\n"
              "[Warning] Node: b has no property kernelPacketPoolSize defined. Using default value (2) instead.\n");
}

// The system tasks stand last in the list and still own 0 and 1, so list position and id differ:
// t1 comes first with id 2. Pools get no node suffix, no global ids are set, and missing pool
// sizes cause no warning.
TEST(Numbering, MacosxNumbersAtLoadWithSystemTasksLastAndPoolsKeepTheirNames)
{
    LoadedSystem loaded(fixture::system(node("a") + "<node name=\"b\" type=\"posix32\">"
                                             + twoTasksAndAHub + "</node>"),
                        Flavour::macosx());
    EXPECT_EQ(namesAndIds(loaded.node("b")),
              (std::vector<std::string>{"t1=2", "t2=3", "h=0", "KernelTask=0", "IdleTask=1",
                                        "RxPacketPool=1", "KernelPacketPool=2"}));
    EXPECT_EQ(loaded.entity("b", "t1").getProperty("globalId"), "");
    EXPECT_EQ(loaded.node("b").getProperty("kernelTaskId"), "");
    EXPECT_EQ(loaded.out(), "");
}

// The given 7 becomes both the id and the lower part of the global id. As t1 takes nothing from
// the sequence, t2 gets 2, the first number after the system tasks, and not 3.
TEST(Numbering, ExplicitTaskIdIsKeptAsTheIdAndUsesNoNumber)
{
    LoadedSystem loaded(fixture::system(
        node("a", "<task name=\"t1\"><taskId value=\"7\"/></task><task name=\"t2\"/>")));
    EXPECT_EQ(loaded.entity("a", "t1").getProperty("id"), "7");
    EXPECT_EQ(loaded.entity("a", "t1").getProperty("globalId"), "0x00000007");
    EXPECT_EQ(loaded.entity("a", "t2").getProperty("taskId"), "2");
}

// The platform svm makes the node virtual. It gets no system tasks, its task keeps an empty id,
// and tasksNumber is 0 although a task is present.
TEST(Numbering, VirtualNodeOutsideGroupsIsNotNumbered)
{
    LoadedSystem loaded(fixture::system(node("v", "<task name=\"t\"/>", "svm")));
    const Node& v = loaded.node("v");
    EXPECT_TRUE(v.isVirtual());
    EXPECT_EQ(namesAndIds(v), (std::vector<std::string>{"t="}));
    EXPECT_EQ(v.getProperty("tasksNumber"), "0");
    EXPECT_FALSE(loaded.application().isMultiNode());
}

// Regions count from 1. The ungrouped KernelTask, IdleTask, t1 and t3 take 1 to 4 first; then g1
// with t4 takes 5, and g2, shared by t2 and t5, takes 6. The groups are declared as g2 before g1,
// so the regions don't follow the order of declaration.
TEST(Numbering, TasksOfOneMemoryGroupShareARegionAfterTheUngroupedOnes)
{
    LoadedSystem loaded(fixture::system(
        node("a", "<task name=\"t1\"/><task name=\"t2\"/><task name=\"t3\"/><task name=\"t4\"/>"
                  "<task name=\"t5\"/>")
        + "<memoryGroups><memoryGroup name=\"g2\"><member name=\"t2\"/><member name=\"t5\"/>"
          "</memoryGroup><memoryGroup name=\"g1\"><member name=\"t4\"/></memoryGroup>"
          "</memoryGroups>"));
    std::vector<std::string> regions;
    for (const char* task : {"KernelTask", "IdleTask", "t1", "t2", "t3", "t4", "t5"})
        regions.push_back(loaded.entity("a", task).getProperty("memoryRegionID"));
    EXPECT_EQ(regions, (std::vector<std::string>{"1", "2", "3", "6", "4", "5", "6"}));
    EXPECT_EQ(loaded.entity("a", "t4").getMemoryGroup(), "g1");
}

// Three plain nodes come first, so x has id 3 and its ids start at 0x00030000. Its tasks t1 to t4
// are 2 to 5, hence 0x00030005 for t4.
TEST(Numbering, GroupMemberCarriesItsNodeIdInGlobalIds)
{
    LoadedSystem loaded(fixture::system(
        node("a") + node("b") + node("c")
        + "<nodeGroup name=\"G\" type=\"dualboard\"><KernelTask_StackSize value=\"1024\"/>"
          "<nodes><node name=\"x\" type=\"cortexm3\" index=\"0\"><task name=\"t1\"/>"
          "<task name=\"t2\"/><task name=\"t3\"/><task name=\"t4\"/></node>"
          "<node name=\"y\" type=\"cortexm3\" index=\"1\"><KernelTask_StackSize value=\"\"/></node>"
          "</nodes></nodeGroup>"));
    const Node& x = loaded.node("G_ngs_x");
    EXPECT_EQ(x.id(), 3);
    EXPECT_EQ(x.getProperty("kernelTaskId"), "0x00030000");
    EXPECT_EQ(loaded.entity("G_ngs_x", "t4").getProperty("globalId"), "0x00030005");
    EXPECT_EQ(loaded.entity("G_ngs_x", "KernelTask").getProperty("stackSize"), "1024");
    // The group's stack size reaches x, but y's own empty value hides it, and the default of 512
    // applies, the same as for IdleTask, for which no size is given.
    EXPECT_EQ(loaded.entity("G_ngs_y", "KernelTask").getProperty("stackSize"), "512");
    EXPECT_EQ(loaded.entity("G_ngs_y", "IdleTask").getProperty("stackSize"), "512");
}

// Numbering runs in three steps: entities of the driver, those of its ports, then the node's own.
// The hub own is first in the document and still gets 2, after f and q. Port entities keep their
// plain names, so both txTask entities can be looked up.
TEST(Numbering, DriverEntitiesComeFirstAndTheirPortsAfterThem)
{
    LoadedSystem loaded(fixture::system(node(
        "a", "<fifo name=\"own\"/><deviceDriver name=\"d\" type=\"UART\"><structure label=\"s\"/>"
             "<linkPort name=\"p\"><task name=\"txTask\"/><fifo name=\"q\"/></linkPort>"
             "<task name=\"txTask\"/><fifo name=\"f\"/></deviceDriver>")));
    EXPECT_EQ(loaded.entity("a", "txTask_UART_d").getProperty("taskId"), "2");
    EXPECT_EQ(loaded.entity("a", "f_UART_d").getProperty("hubId"), "0");
    EXPECT_EQ(loaded.entity("a", "txTask").getProperty("taskId"), "3");
    EXPECT_EQ(loaded.entity("a", "q").getProperty("hubId"), "1");
    EXPECT_EQ(loaded.entity("a", "own").getProperty("hubId"), "2");
}

// The local part of an id has 16 bits: a node with more tasks, or more hubs, than
// it can number is refused at its line (a node-group member's ids would run into
// the next member's); the last id that fits passes.
TEST(Numbering, IdsBeyondTheLocalPartAreRefused)
{
    struct Case
    {
        const char* title;
        std::string children;
        bool valid;
    };
    // The elements are joined without line breaks, so however many there are, they don't push
    // anything to a later line.
    const auto many = [](int count, const char* tag) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "<" + std::string(tag) + " name=\"e" + std::to_string(i) + "\"/>";
        return text;
    };
    // Sixteen bits give the ids 0 to 65535. Two of them belong to the system tasks, which leaves
    // 65534 for tasks, while hubs can use all 65536. A given id of 65536 is 0x10000 and needs a
    // seventeenth bit.
    const Case cases[] = {
        {"tasks up to the last id", many(65534, "task"), true},
        {"one task more", many(65535, "task"), false},
        {"hubs up to the last id", many(65536, "fifo"), true},
        {"one hub more", many(65537, "fifo"), false},
        {"a task id given beyond the last", "<task name=\"t\"><taskId value=\"65536\"/></task>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        LoadedSystem loaded(fixture::system(fixture::node("a", c.children)));
        // Capture starts after loading, so err holds only what isValid() writes.
        testing::internal::CaptureStderr();
        const bool valid = loaded.application().isValid();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(valid, c.valid) << err;
        // The expected text stops before the word that differs between tasks and hubs, so one
        // check covers every refused case, including the task id that was given explicitly.
        if (!c.valid)
            EXPECT_NE(err.find(":3: error: The node a has more "), std::string::npos) << err;
    }
}

} // namespace
