// The generated build runs: `make -C Output all` turns the outputs, through the
// sample installation's stylesheets, into the node-data sources and one Makefile
// per node, then runs every node's generate and build targets.

#include "GeneratedProject.h"
#include "SystemFixtures.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

ProgramResult make(const GeneratedProject& project, const std::string& target)
{
    return runProgram("/usr/bin/make", {"-C", "Output", target}, project.dir());
}

void expectBuilt(const GeneratedProject& project, const std::vector<std::string>& nodeFolders,
                 const std::vector<std::string>& sources)
{
    for (const std::string& source : sources)
        EXPECT_TRUE(fs::is_regular_file(project.output("include/" + source))) << source;
    for (const std::string& folder : nodeFolders) {
        EXPECT_TRUE(fs::is_regular_file(project.output(folder + "/Makefile"))) << folder;
        const std::string name = fs::path(folder).filename().string();
        EXPECT_TRUE(fs::is_regular_file(project.output(folder + "/Build/L1_" + name + "_node.o")))
            << folder;
    }
}

TEST(EndToEnd, SampleBuildsThroughTheXalanCommand)
{
    GeneratedProject project = GeneratedProject::fromSample("sample", "posix32");
    ASSERT_EQ(project.result().exitCode, 0) << project.result().err;
    const ProgramResult all = make(project, "all");
    ASSERT_EQ(all.exitCode, 0) << all.out << all.err;
    expectBuilt(project, {"Gateway", "Monitor", "Board/nodes/Board_ngs_cpu0", "Board/nodes/Board_ngs_cpu1"},
                {"L1_nodes_data.h", "L1_nodes_data.ads", "L1_nodes_data.adb", "L1_Gateway_data.h"});
    const ProgramResult build = make(project, "build");
    EXPECT_EQ(build.exitCode, 0) << build.out << build.err;
    const ProgramResult generate = make(project, "generateMonitor");
    EXPECT_EQ(generate.exitCode, 0) << generate.out << generate.err;
}

TEST(EndToEnd, MacosxBuildsThroughXsltproc)
{
    GeneratedProject project(readFile(fs::path(LOOMWRIGHT_TEST_DATA) / "pair.system"), "macosx");
    ASSERT_EQ(project.result().exitCode, 0) << project.result().err;
    const ProgramResult all = make(project, "all");
    ASSERT_EQ(all.exitCode, 0) << all.out << all.err;
    expectBuilt(project, {"Alpha", "Beta"}, {"L1_nodes_data.h", "L1_nodes_data.ads"});
    EXPECT_FALSE(fs::exists(project.output("include/L1_nodes_data.adb")));
    EXPECT_EQ(make(project, "build").exitCode, 0);
}

TEST(EndToEnd, NodesNamedLikeTheTargetWordsBuildInTheirOwnFolders)
{
    const std::string port = "<linkPort name=\"p\" type=\"serial\"/>";
    GeneratedProject project(fixture::system(
        fixture::node("buildA", fixture::driver("d", port))
        + fixture::node("regenerate1", fixture::driver("d", port))
        + fixture::link("buildA", "p", "regenerate1", "p")));
    ASSERT_EQ(project.result().exitCode, 0) << project.result().err;
    const ProgramResult all = make(project, "all");
    ASSERT_EQ(all.exitCode, 0) << all.out << all.err;
    expectBuilt(project, {"buildA", "regenerate1"}, {"L1_nodes_data.h"});
}

} // namespace
