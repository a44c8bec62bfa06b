// Every name that the generated build defines has one holder: small systems in
// which two things would give the build one name are refused before anything is
// written, naming both at their lines; their near misses generate, and build with
// the sample installation.

#include "GeneratedProject.h"
#include "SystemFixtures.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

using fixture::driver;
using fixture::link;
using fixture::node;

// One system and the outcome expected for it. `line` alone selects the half of the test that runs:
// any other value than 0 compares the refusal, 0 builds the outputs. The rows of the table fill
// the members by position, so their order here matters.
struct NamesCase
{
    const char* title;
    std::string children;
    // Refused: the line of the later holder and the message after "error: ";
    // empty for a system that generates and builds.
    int line;
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NamesCase. Without it a failing row would be shown as the raw bytes of the struct.
void PrintTo(const NamesCase& c, std::ostream* os)
{
    *os << c.title;
}

// A node group of the sample installation with members of one task each.
std::string group(const std::string& name, const std::vector<std::string>& members)
{
    std::string text = "    <nodeGroup name=\"" + name + "\" type=\"dualboard\">\n        <nodes>\n";
    for (std::size_t i = 0; i < members.size(); ++i)
        text += "            <node name=\"" + members[i] + "\" type=\"cortexm3\" index=\"" + std::to_string(i)
            + "\"/>\n";
    return text + "        </nodes>\n    </nodeGroup>\n";
}

// The tag may also be another kind of entity, such as hub or fifo. The text is always one line, so
// each call moves whatever follows down by one.
std::string task(const std::string& name, const std::string& tag = "task")
{
    return "        <" + tag + " name=\"" + name + "\"/>\n";
}

// Two nodes joined by a link between their ports p, with more children each.
std::string linkedPair(const std::string& a, const std::string& aChildren, const std::string& b,
                       const std::string& bChildren)
{
    return node(a, driver() + aChildren) + node(b, driver() + bChildren) + link(a, "p", b, "p");
}

// Ends the messages in which either holder could give way; where the name belongs to C or to the
// build itself, the rows spell out which node to rename. It must stay above the table, since
// objects at namespace scope are initialized in the order of their definitions and the table reads
// it.
const std::string rename = "; rename one of them";

// A refused row gives the line of the later holder, while its message names the earlier one with
// its own line; something the build adds to a node is placed at that node's line. The rows cover
// output paths, entities within one node, C names across nodes, and names that C or the build
// already uses. Names can also clash only once joined: task B_x of node A and task x of node A_B
// both give A_B_x_TASK_ID.
const NamesCase cases[] = {
    {"two node groups of one name", group("G", {"a"}) + group("G", {"b"}), 8,
     "Two outputs would both be Output/G, for the node group G and for the node group G at line 3" + rename},
    {"a node and a node group of one name", node("G") + group("G", {"a"}), 7,
     "Two outputs would both be Output/G, for the node group G and for the node G at line 3" + rename},
    {"two tasks of one name on one node", node("a", task("t") + task("t")), 7,
     "A node would have two entities named t, for the task t of the node a and for the task t of the node a at line 6"
         + rename},
    {"two tasks of one name on two nodes", linkedPair("a", task("t"), "b", task("t")), 21,
     "The generated build would define the C name t twice, for the task t of the node b and for the task t of the "
     "node a at line 11" + rename},
    {"a hub named like a task of another node", linkedPair("a", task("x"), "b", task("x", "hub")), 21,
     "The generated build would define the C name x twice, for the hub x of the node b and for the task x of the "
     "node a at line 11" + rename},
    {"a task named like the kernel task", node("a", task("KernelTask")), 6,
     "A node would have two entities named KernelTask, for the task KernelTask of the node a and for the task "
     "KernelTask that the build adds to the node a at line 3" + rename},
    {"a hub named like the idle task", node("a", task("IdleTask", "hub")), 6,
     "A node would have two entities named IdleTask, for the hub IdleTask of the node a and for the task IdleTask "
     "that the build adds to the node a at line 3" + rename},
    {"a task named like a link port's transmit task",
     node("a", driver("d", "<linkPort name=\"p\" type=\"serial\"><task name=\"txTask\"/></linkPort>")
                   + task("txTask_serial_p"))
         + node("b", driver()) + link("a", "p", "b", "p"),
     11,
     "A node would have two entities named txTask_serial_p, for the task txTask_serial_p of the node a and for the "
     "task txTask_serial_p of the node a at line 9" + rename},
    {"a fifo named like a packet pool", linkedPair("a", task("RxPacketPool_0x00000000", "fifo"), "b", ""), 11,
     "A node would have two entities named RxPacketPool_0x00000000, for the fifo RxPacketPool_0x00000000 of the "
     "node a and for the packetPool RxPacketPool_0x00000000 that the build adds to the node a at line 3" + rename},
    {"a task named like a node's id macro", linkedPair("a", "", "b", task("a_NODE_ID")), 20,
     "The generated build would define the C name a_NODE_ID twice, for the task a_NODE_ID of the node b and for "
     "the node a at line 3" + rename},
    {"a task named like another node", linkedPair("a", "", "b", task("a")), 20,
     "The generated build would define the C name a twice, for the task a of the node b and for the node a at "
     "line 3" + rename},
    {"names that join into one id macro", linkedPair("A", task("B_x"), "A_B", task("x")), 21,
     "The generated build would define the C name A_B_x_TASK_ID twice, for the task x of the node A_B and for "
     "the task B_x of the node A at line 11" + rename},
    {"a node named with a keyword of C", node("int"), 3,
     "In a node's build the name int would mean both the node int and the keyword int of C; rename the node int"},
    {"a node named like the folder of the headers", node("include"), 3,
     "Two outputs would both be Output/include, for the node include and for the build's own Output/include; "
     "rename the node include"},
    {"a node named like the generated Makefile", node("Makefile"), 3,
     "Two outputs would both be Output/Makefile, for the node Makefile and for the build's own Output/Makefile; "
     "rename the node Makefile"},
    {"a node named like a setting of the header", node("MP"), 3,
     "In a node's build the name MP would mean both the node MP and the build's own MP; rename the node MP"},
    // Near misses.
    {"names that differ in case", linkedPair("a", task("t") + task("Hub", "hub"), "A", task("T") + task("hub", "hub")),
     0, ""},
    {"nodes named like the Makefile's targets and folders", linkedPair("clean", task("all"), "Build", task("run")), 0,
     ""},
};

class GeneratedNames : public testing::TestWithParam<NamesCase>
{
};

// A refused system is judged by the generator's run alone, while an accepted one must also pass
// make, which would expose a clash that the generator had let through.
TEST_P(GeneratedNames, AreRefusedWhenTakenTwiceAndBuildOtherwise)
{
    const NamesCase& c = GetParam();
    // The constructor already runs the generator, so its result can be read from here on.
    GeneratedProject project(fixture::system(c.children));
    const fs::path system = project.dir() / "Configuration" / "p.system";
    if (c.line != 0) {
        // Compares the whole error stream, so a second message or a stray warning fails the row
        // too.
        EXPECT_EQ(project.result().err,
                  system.string() + ":" + std::to_string(c.line) + ": error: " + c.message + "\n");
        EXPECT_EQ(project.result().exitCode, 1);
        // The folder itself must be absent, which shows that the refusal came before the first
        // output was created.
        EXPECT_FALSE(fs::exists(project.output()));
        return;
    }
    // Stops here on failure, since make would have no generated Makefile to work on and its errors
    // would hide the generator's.
    ASSERT_EQ(project.result().exitCode, 0) << project.result().err;
    const ProgramResult all = runProgram("/usr/bin/make", {"-C", "Output", "all"}, project.dir());
    EXPECT_EQ(all.exitCode, 0) << all.out << all.err;
    // The exit code is not enough: gcc reports a macro redefined with another value as a warning
    // and still succeeds.
    EXPECT_EQ(all.err.find("warning"), std::string::npos) << all.err;
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique. Other characters of a title become underscores, as in two_node_groups_of_one_name, so
// two titles must differ in more than their punctuation.
INSTANTIATE_TEST_SUITE_P(OfSmallSystems, GeneratedNames, testing::ValuesIn(cases),
                         [](const auto& info) {
                             std::string name;
                             // The cast keeps std::isalnum defined for characters that are
                             // negative as plain char.
                             for (const char* c = info.param.title; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

} // namespace
