// Every check of the loader and the model, one small system each: the exact lines on
// each stream and the exit code, in the flavours the check applies to.

#include "ProgramRun.h"
#include "SystemFixtures.h"

#include <gtest/gtest.h>

namespace {

using fixture::driver;
using fixture::link;
using fixture::node;

// A case names the flavours it applies to, a run names its own single one. `Both` is meant for
// cases: a run holding it would skip every case limited to one flavour.
enum Flavours { Both, Posix32Only, MacosxOnly };

// In `err`, "{F}" stands for the absolute path of the system description.
struct ErrorCase
{
    // Shown through `SCOPED_TRACE` when an expectation fails and not used as a test name, so
    // blanks and commas are fine.
    const char* title;
    Flavours flavours;
    // XML elements that `fixture::system` turns into a whole description. Their order matters: one
    // case puts a link ahead of the nodes it names.
    std::string children;
    std::string out; // after the banner and the progress line
    // Compared in full once the path is filled in, so an empty text demands that nothing at all
    // reaches standard error.
    std::string err;
};

// Two nodes with a default driver each, but no link: the cases add their own before or after it.
// It has to be defined above `errorCases`, because both are built at start-up and the objects of
// one source file are initialised in order of definition; further down, the table would read a
// string that is not yet constructed.
const std::string twoLinkedNodes = node("a", driver()) + node("b", driver());
// The leading newline leaves an empty line after the progress line. The version repeats the one in
// this flavour's `FlavourRun` at the end of the file, so the two have to change together.
const std::string usagePosix32 =
    "\nUsage:\n\tLoomwright-posix32 [options] <XML file>\n\tv. 1.6.9.3\n\nOptions:\n\t--help\t\t\tShow this help.\n";
// Differs from the posix32 text only in the program name and the version.
const std::string usageMacosx =
    "\nUsage:\n\tLoomwright-macosx [options] <XML file>\n\tv. 1.6.2.3\n\nOptions:\n\t--help\t\t\tShow this help.\n";

// Texts are matched exactly, so the blank before some line ends is part of the expectation. Where
// the flavours report one description differently, it is entered twice, as the link from a to x
// is. Three ports named p give a single line, since the first failure ends the run. In "two hubs
// with one id" only f2 states 0; the clash expects f1 to have received 0 by itself. The 7 and 3 in
// "two nodes of one name" are lines of the description, so a change to the fixture's layout can
// shift them.
const std::vector<ErrorCase> errorCases = {
    // Links while loading.
    {"link before its nodes", Posix32Only, link("a", "p", "b", "p") + twoLinkedNodes,
     "Netlink Source a not found \n", ""},
    {"link to an unknown target", Posix32Only, twoLinkedNodes + link("a", "p", "x", "p"),
     "Netlink Source x not found \n", ""},
    {"link to a virtual node", Posix32Only,
     twoLinkedNodes + node("v", "", "svm") + link("a", "p", "v", "p"),
     "Netlink Source v not found \n", ""},
    {"second link between two nodes", Both,
     twoLinkedNodes + link("a", "p", "b", "p") + link("b", "p", "a", "p"), "",
     "{F}:0: error: Between nodes: a and b are more than one link (not support in this "
     "version).\nPlease remove unnecessary links\n"},
    // The checks of the trunks.
    {"link to an unknown target counts as the first node", MacosxOnly,
     twoLinkedNodes + link("a", "p", "x", "p"),
     "Error: Incorrect netLink: target node x is not exist\n", ""},
    {"link from an unknown source counts as the first node", MacosxOnly,
     twoLinkedNodes + link("x", "p", "a", "p"),
     "Error: Incorrect netLink: source node x is not exist\n", ""},
    {"unknown source port", Both, twoLinkedNodes + link("a", "p9", "b", "p"),
     "Error: Incorrect netLink: linkPort p9 on node a is not exist\n", ""},
    {"unknown target port", Both, twoLinkedNodes + link("a", "p", "b", "p9"),
     "Error: Incorrect netLink: linkPort p9 on node b is not exist\n", ""},
    {"link from a node to itself", Both,
     node("a", driver("d", "<linkPort name=\"p\"/><linkPort name=\"q\"/>")) + node("b")
         + link("a", "p", "a", "q"),
     "Error: Incorrect netLink: source node and target node  are the same (node a)\n", ""},
    {"port used by two links", Both,
     twoLinkedNodes + node("c", driver()) + link("a", "p", "b", "p") + link("a", "p", "c", "p"),
     "Error: Incorrect netLink: source a:p; target c:p. LinkPort p is already connected to other "
     "linkPort\n",
     ""},
    {"target port used by two links", Both,
     twoLinkedNodes + node("c", driver("d", "<linkPort name=\"q\"/>")) + link("a", "p", "b", "p")
         + link("c", "q", "b", "p"),
     "Error: Incorrect netLink: source c:q; target b:p. LinkPort p is already connected to other "
     "linkPort\n",
     ""},
    // The checks of nodes, drivers and ports.
    {"unconnected link port", Both,
     node("a", driver("d", "<linkPort name=\"p\"/><linkPort name=\"q\"/>")) + node("b", driver())
         + link("a", "p", "b", "p"),
     "Error: Configuration has unconnected link port q on the node a\n", ""},
    {"link ports of one name", Both,
     node("a", driver("d", "<linkPort name=\"p\"/><linkPort name=\"p\"/><linkPort name=\"p\"/>"))
         + node("b", driver()) + link("a", "p", "b", "p"),
     "", "{F}:0: error: Configuration has two link ports with the same name: p on the node a\n"},
    {"device drivers of one name", Both,
     node("a", "<deviceDriver name=\"d\" type=\"X\"/><deviceDriver name=\"d\" type=\"X\"/>"
               "<deviceDriver name=\"d\" type=\"Y\"/>"),
     "", "{F}:0: error: Configuration has two device drivers with the same name: d on the node a\n"},
    {"driver with link ports and no transmit task", Both,
     node("a", "<deviceDriver name=\"d\" type=\"X\"><linkPort name=\"p\"/></deviceDriver>")
         + node("b", driver()) + link("a", "p", "b", "p"),
     "Error: Configuration has device driver d with link ports but without a txTask on the node a\n",
     ""},
    {"driver hub without a structure", Posix32Only,
     node("a", "<deviceDriver name=\"d\" type=\"X\"><fifo name=\"f\"/></deviceDriver>"),
     "ERROR: Device Driver d on the node a has the entity f but no structure to publish it in\n", ""},
    {"driver hub without a structure, found while the definition is written", MacosxOnly,
     node("a", "<deviceDriver name=\"d\" type=\"X\"><fifo name=\"f\"/></deviceDriver>"),
     "Loomwright: Generating configuration for Node a\n"
     "ERROR: Device Driver d has the entity f but no structure to publish it in\n", ""},
    {"TCP port without structures", Both,
     node("a", "<deviceDriver name=\"d\" type=\"TCP\"><task name=\"txTask\"/>"
               "<linkPort name=\"p\" type=\"tcp\"/></deviceDriver>")
         + node("b", driver()) + link("a", "p", "b", "p"),
     "Error: Configuration has TCP link port p on the node a without a structure on the port and "
     "on its device driver\n",
     ""},
    {"two tasks with one id", Both,
     node("a", "<task name=\"t1\"><taskId value=\"5\"/></task>"
               "<task name=\"t2\"><taskId value=\"5\"/></task>"),
     "", "{F}:0: error: Configuration has two tasks with the same id: 5 on the node a\n"},
    {"two hubs with one id", Both,
     node("a", "<fifo name=\"f1\"/><fifo name=\"f2\"><hubId value=\"0\"/></fifo>"), "",
     "{F}:0: error: Configuration has two hubs with the same id: 0 on the node a\n"},
    {"two nodes of one name", Both, node("a") + node("a", "", "svm"), "",
     "{F}:7: error: The generated build would define the C name a twice, for the virtual node a "
     "and for the node a at line 3; rename one of them\n"},
    {"invalid reference", Both, node("a", "<task name=\"t\"><cfg reference=\"L\"/></task>"),
     "\tError: invalid reference in Task: t, label: L\n", ""},
    // Names and words that reach generated code, folders and Makefiles.
    {"node name beginning with a digit", Both, node("1a"),
     "ERROR: Invalid Node name detected: 1a\n", ""},
    {"node name with a dash", Both, node("a-b"), "ERROR: Invalid Node name detected: a-b\n", ""},
    {"node without a name", Posix32Only, "    <node type=\"posix32\"/>\n",
     "ERROR: No Node name specified\n", ""},
    {"node without a name fails the name check", MacosxOnly, "    <node type=\"posix32\"/>\n",
     "ERROR: Invalid Node name detected: \n", ""},
    {"node type leaving its folder", Both,
     "    <node name=\"a\" type=\"../x\"/>\n", "ERROR: Invalid type of the Node a detected: ../x\n",
     ""},
    {"node csp with a blank", Both, "    <node name=\"a\" type=\"posix32\" csp=\"a b\"/>\n",
     "ERROR: Invalid csp of the Node a detected: a b\n", ""},
    {"entity name beginning with an underscore", Both, node("a", "<task name=\"_t\"/>"),
     "ERROR: Invalid Entity (Hub, Task) name detected: _t\n", ""},
    {"component name with a blank", Both, node("a", "<component name=\"c d\"/>"),
     "ERROR: Invalid Component name detected: c d\n", ""},
    {"device driver name", Both, node("a", "<deviceDriver name=\"9d\" type=\"X\"/>"),
     "ERROR: Invalid Device Driver name detected: 9d\n", ""},
    {"link-port name", Both, node("a", driver("d", "<linkPort name=\"p.q\"/>")),
     "ERROR: Invalid Link-Port name detected: p.q\n", ""},
    {"node-group name", Posix32Only, "    <nodeGroup name=\"G$\" type=\"dualboard\"/>\n",
     "Nodegroup found\nERROR: Invalid NodeGroup name detected: G$\n", ""},
    {"node-group type with a slash", Posix32Only, "    <nodeGroup name=\"G\" type=\"a/b\"/>\n",
     "Nodegroup found\nERROR: Invalid type of the NodeGroup G detected: a/b\n", ""},
    {"body name", Posix32Only,
     node("a") + "    <bodies>\n        <body name=\"b;rm\" entryPoint=\"f\"/>\n    </bodies>\n",
     "ERROR: Invalid Body (Hub, Task) name detected: b;rm\n", ""},
    {"interrupt service routine without a name", Posix32Only,
     node("a", "<InterruptServiceRoutine/>"),
     "ERROR: Invalid InterruptServiceRoutine (Hub, Task) name detected: \n", ""},
    {"memory-group name", Posix32Only,
     node("a") + "    <memoryGroups>\n        <memoryGroup name=\"_shared\"/>\n    </memoryGroups>\n",
     "ERROR: Invalid Group (Hub, Task) name detected: _shared\n", ""},
    {"reference of an interrupt service routine", Posix32Only,
     node("a", "<InterruptServiceRoutine name=\"isr\"><cfg reference=\"L\"/></InterruptServiceRoutine>"),
     "\tError: invalid reference in Task: isr, label: L\n", ""},
    {"compiler environment that does not exist", Both,
     node("a", "<compilerEnvironment value=\"/no/such/env.sh\"/>"), "", "Invalid path\n"},
    // Node groups.
    {"member without index", Posix32Only,
     "    <nodeGroup name=\"G\" type=\"dualboard\">\n        <nodes>\n"
     "            <node name=\"n\" type=\"cortexm3\"/>\n        </nodes>\n    </nodeGroup>\n",
     "Nodegroup found\nINFO: Adding Node: G_ngs_n\nThe Node G_ngs_n which is part of a NodeGroup "
     "misses the attribute: index\n",
     ""},
    {"virtual member", Posix32Only,
     "    <nodeGroup name=\"G\" type=\"dualboard\">\n        <nodes>\n"
     "            <node name=\"v\" type=\"svm\" index=\"0\"/>\n        </nodes>\n    </nodeGroup>\n",
     "Nodegroup found\nINFO: Adding Node: G_ngs_v\n",
     "{F}:0: error: The Node G_ngs_v which is part of a NodeGroup is virtual (type svm); a "
     "NodeGroup cannot hold virtual nodes\n"},
};

// One flavour of the generator, the parameter of the tests below, with the texts in which the
// flavours differ.
struct FlavourRun
{
    // Selects the program through `generatorPath` and doubles as the suffix of the test name, so
    // it may hold only what googletest accepts there: letters, digits and underscores.
    std::string name;
    // Expected at the end of the banner, the first line on standard output.
    std::string version;
    Flavours only;
    // Used only by the test of unconnected nodes; the cases of the table are compared without it.
    std::string usage;
};

// The flavour is the parameter, while the cases are looped over inside one test, so a new entry in
// the table adds no test name.
class LoaderErrors : public testing::TestWithParam<FlavourRun>
{
};

// Runs the generator program on each case of the flavour. The expectations do not leave the loop
// when they fail, so one pass reports all the failing cases, each under its title.
TEST_P(LoaderErrors, EachCheckPrintsItsLineAndEndsWithOne)
{
    const FlavourRun& flavour = GetParam();
    for (const ErrorCase& c : errorCases) {
        // For the posix32 run, `only` is `Posix32Only`: a `MacosxOnly` case is skipped, a `Both`
        // case runs.
        if (c.flavours != Both && c.flavours != flavour.only)
            continue;
        SCOPED_TRACE(c.title);
        // A directory of its own for each case, so that the check for `Output/` at the end cannot
        // meet files of an earlier case.
        TempDir dir;
        // An installation that exists: no check may rest on its absence.
        const auto project = writeProject(
            dir.path(), "case", replaceAll(fixture::system(c.children), "/opt/rtos", SAMPLE_RTOS_DIR));
        // Messages name the system description, not the project file given on the command line.
        // Its file name follows from the "case" passed to `writeProject`.
        const std::string system = (dir.path() / "Configuration" / "case.system").string();
        const ProgramResult result =
            runProgram(generatorPath(flavour.name), {project.string()}, dir.path());
        // The banner and the progress line come first in every case, so a check that fails before
        // the analysis starts would show up here.
        EXPECT_EQ(result.out, "Code generators tools v. " + flavour.version
                                  + "\nLoomwright: Starting to analyze the system.\n" + c.out);
        EXPECT_EQ(result.err, replaceAll(c.err, "{F}", system));
        // The status is 1 whichever stream carries the message.
        EXPECT_EQ(result.exitCode, 1);
        // Every check runs before the first output is written.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "Output"));
    }
}

// Kept out of the table because the expected standard output differs by flavour: it ends with the
// usage text, which names the program and its version.
TEST_P(LoaderErrors, UnconnectedNodesEndWithTheUsageText)
{
    const FlavourRun& flavour = GetParam();
    TempDir dir;
    // The only link is one-way, from b to a, which leaves a without a way to b; both ports are in
    // use, so no complaint about an unconnected port is expected.
    const auto project = writeProject(
        dir.path(), "case", fixture::system(twoLinkedNodes + link("b", "p", "a", "p", "unidirectional")));
    const ProgramResult result = runProgram(generatorPath(flavour.name), {project.string()}, dir.path());
    EXPECT_EQ(result.out, "Code generators tools v. " + flavour.version
                              + "\nLoomwright: Starting to analyze the system.\n" + flavour.usage);
    EXPECT_EQ(result.err, (dir.path() / "Configuration" / "case.system").string()
                              + ":0: error: Some nodes are not connected\n");
    EXPECT_EQ(result.exitCode, 1);
}

// Covers the upper limit on the number of nodes, with the smallest system that the expected
// message can describe as 65537 nodes.
TEST_P(LoaderErrors, NodeIdsEndWhereGlobalIdsEnd)
{
    const FlavourRun& flavour = GetParam();
    std::string nodes;
    // The bound is inclusive: n0 to n65536 are 65537 nodes, one more than the 65536 values from 0
    // to 65535 can number.
    for (int i = 0; i <= 65536; ++i)
        nodes += "<node name=\"n" + std::to_string(i) + "\" type=\"posix32\"/>";
    TempDir dir;
    const auto project = writeProject(dir.path(), "huge", fixture::system(nodes));
    const ProgramResult result = runProgram(generatorPath(flavour.name), {project.string()}, dir.path());
    // The nodes have no links either, yet the count must be the only complaint on standard error.
    // Standard output is not compared here.
    EXPECT_EQ(result.err, (dir.path() / "Configuration" / "huge.system").string()
                              + ":0: error: The system has 65537 nodes; node ids end at 65535\n");
    EXPECT_EQ(result.exitCode, 1);
}

// Each test of the suite runs once per flavour. The versions must agree with those inside the
// usage texts, and the lambda makes the flavour's name the end of the test name in place of an
// index.
INSTANTIATE_TEST_SUITE_P(
    BothFlavours, LoaderErrors,
    testing::Values(FlavourRun{"posix32", "1.6.9.3", Posix32Only, usagePosix32},
                    FlavourRun{"macosx", "1.6.2.3", MacosxOnly, usageMacosx}),
    [](const auto& info) { return info.param.name; });

} // namespace
