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
    // The sources that the nodes and their bodies list, each into its node's Build folder.
    for (const char* object : {"Gateway/Build/Source/Gateway/Gateway.o", "Gateway/Build/Source/Gateway/dispatcher.o",
                               "Monitor/Build/Source/Monitor/logger.o",
                               "Board/nodes/Board_ngs_cpu0/Build/Source/Board/adc_isr.o",
                               "Board/nodes/Board_ngs_cpu1/Build/Source/Board/controller.o"})
        EXPECT_TRUE(fs::is_regular_file(project.output(object))) << object;
    EXPECT_EQ(all.err.find("warning"), std::string::npos) << all.err;
    const ProgramResult build = make(project, "build");
    EXPECT_EQ(build.exitCode, 0) << build.out << build.err;
    const ProgramResult generate = make(project, "generateMonitor");
    EXPECT_EQ(generate.exitCode, 0) << generate.out << generate.err;
    const ProgramResult run = make(project, "run");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\nRun: the sample installation has no kernel to run the nodes on.\n"), std::string::npos)
        << run.out;
}

TEST(EndToEnd, MacosxBuildsThroughXsltproc)
{
    GeneratedProject project(readFile(fs::path(LOOMWRIGHT_TEST_DATA) / "pair.system"), "macosx");
    ASSERT_EQ(project.result().exitCode, 0) << project.result().err;
    // The task source that Alpha's definition lists.
    fs::create_directories(project.dir() / "Source/Alpha");
    writeFile(project.dir() / "Source/Alpha/Worker.c", "int Worker_main(void) { return 0; }\n");
    const ProgramResult all = make(project, "all");
    ASSERT_EQ(all.exitCode, 0) << all.out << all.err;
    expectBuilt(project, {"Alpha", "Beta"}, {"L1_nodes_data.h", "L1_nodes_data.ads"});
    EXPECT_TRUE(fs::is_regular_file(project.output("Alpha/Build/Source/Alpha/Worker.o")));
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

// `clean` removes the project's outputs and nothing else. Through an Output that
// links to a folder of another name beside a folder named Output (another
// project's outputs), it empties the link's target and keeps the link, the target
// and the folder beside it; a plain Output goes whole.
TEST(EndToEnd, CleanRemovesTheProjectsOutputsAndNothingElse)
{
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "Output links to a folder of another name" : "Output is a folder");
        GeneratedProject project(fixture::system(fixture::node("a")));
        TempDir elsewhere;
        fs::create_directories(elsewhere.path() / "Output");
        writeFile(elsewhere.path() / "Output" / "kept", "another project's output");
        const fs::path target = elsewhere.path() / "Outputs-of-p";
        if (linked) {
            fs::remove_all(project.output());
            fs::create_directory(target);
            fs::create_directory_symlink(target, project.output());
            ASSERT_EQ(project.run().exitCode, 0) << project.result().err;
            ASSERT_TRUE(fs::exists(target / "Makefile"));
        }
        const ProgramResult clean = make(project, "clean");
        EXPECT_EQ(clean.exitCode, 0) << clean.err;
        EXPECT_EQ(readFile(elsewhere.path() / "Output" / "kept"), "another project's output");
        if (linked) {
            EXPECT_TRUE(fs::is_symlink(project.output()));
            EXPECT_TRUE(fs::is_directory(target));
            EXPECT_TRUE(fs::is_empty(target));
        } else {
            EXPECT_FALSE(fs::exists(project.output()));
        }
    }
}

// Run from the project folder with -f, `clean` would empty the project itself: it
// refuses, and every file stays.
TEST(EndToEnd, CleanOutsideItsFolderRemovesNothing)
{
    GeneratedProject project(fixture::system(fixture::node("a")));
    ASSERT_EQ(project.result().exitCode, 0) << project.result().err;
    writeFile(project.dir() / "kept.c", "int kept;\n");
    const ProgramResult clean = runProgram("/usr/bin/make", {"-f", "Output/Makefile", "clean"}, project.dir());
    EXPECT_NE(clean.exitCode, 0);
    EXPECT_NE(clean.err.find("clean: run make in the folder of this Makefile"), std::string::npos) << clean.err;
    EXPECT_EQ(readFile(project.dir() / "kept.c"), "int kept;\n");
    EXPECT_TRUE(fs::is_regular_file(project.output("Makefile")));
}

} // namespace
