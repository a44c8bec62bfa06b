// The generated Makefile, node-data header and output folders, line by line
// against the texts they must carry (time stamps and folders masked).

#include "GeneratedProject.h"
#include "SystemFixtures.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

namespace fs = std::filesystem;
using fixture::link;
using fixture::node;

// getline drops the line ends, so "a\nb" and "a\nb\n" both give two lines, and an empty text gives
// none. A lost final newline cannot be seen in the result.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// Compares only as far as the shorter text reaches, so that a difference is reported with its line
// number, counted from 1, before the totals are compared.
void expectSameLines(const std::string& actual, const std::string& expected)
{
    const auto actualLines = lines(actual);
    const auto expectedLines = lines(expected);
    for (std::size_t i = 0; i < std::min(actualLines.size(), expectedLines.size()); ++i)
        EXPECT_EQ(actualLines[i], expectedLines[i]) << "line " << i + 1;
    // The loop stops at the shorter text; surplus or lost lines at the end show up only in this
    // count.
    EXPECT_EQ(actualLines.size(), expectedLines.size());
    // lines() gives the same result with or without a final newline, so the newline is checked on
    // the raw text.
    EXPECT_EQ(actual.back(), '\n');
}

std::string expected(const std::string& name)
{
    return readFile(fs::path(LOOMWRIGHT_TEST_DATA) / "expected" / name);
}

// A chain N1 - N2 - N3 over serial ports, plus V1 of type svm, which has neither driver nor link.
// N2 is spelled out because it also carries a csp attribute and two packet pool sizes.
const std::string threeNodesAndVirtual = fixture::system(
    node("N1", fixture::driver("d", "<linkPort name=\"a\" type=\"serial\"/>"))
    + "    <node name=\"N2\" type=\"posix32\" csp=\"board-1\">\n"
      "        <rxPacketPoolSize value=\"4\"/>\n        <kernelPacketPoolSize value=\"4\"/>\n"
    + fixture::driver("d", "<linkPort name=\"a\" type=\"serial\"/><linkPort name=\"b\" type=\"serial\"/>")
    + "    </node>\n"
    + node("N3", fixture::driver("d", "<linkPort name=\"a\" type=\"serial\"/>"))
    + "    <node name=\"V1\" type=\"svm\">\n    </node>\n"
    + link("N1", "a", "N2", "a") + link("N2", "b", "N3", "a"));

class MakefileAndHeader : public testing::TestWithParam<std::string>
{
};

TEST_P(MakefileAndHeader, CarryTheirTextsLineByLine)
{
    const std::string flavour = GetParam();
    GeneratedProject project(threeNodesAndVirtual, flavour);
    ASSERT_EQ(project.result().exitCode, 0) << project.result().err;
    {
        // The trace lasts until the end of its block, so a failure inside expectSameLines names
        // the right file and the header's failures do not carry the Makefile's label.
        SCOPED_TRACE("Makefile");
        expectSameLines(maskRunDetails(project.read("Makefile"), project.dir()),
                        expected("Makefile." + flavour));
    }
    {
        SCOPED_TRACE("header");
        expectSameLines(maskRunDetails(project.read("include/L1_nodes_data.h"), project.dir()),
                        expected("L1_nodes_data.h." + flavour));
    }
}

TEST_P(MakefileAndHeader, LayOutOneFolderPerNodeAndBuildFoldersOnMacosx)
{
    const std::string flavour = GetParam();
    GeneratedProject project(threeNodesAndVirtual, flavour);
    ASSERT_EQ(project.result().exitCode, 0) << project.result().err;
    for (const char* name : {"N1", "N2", "N3", "V1", "include"})
        EXPECT_TRUE(fs::is_directory(project.output(name))) << name;
    // Comparing the two booleans tests both directions: macosx must have the Build folder in every
    // node's folder, V1 included, and posix32 must not have it.
    for (const char* name : {"N1", "N2", "N3", "V1"})
        EXPECT_EQ(fs::is_directory(project.output(std::string(name) + "/Build")),
                  flavour == "macosx")
            << name;
}

// Each value is both the flavour of the run and the suffix of the expected files, as in
// Makefile.posix32; a further flavour needs both of its files in the test data.
INSTANTIATE_TEST_SUITE_P(BothFlavours, MakefileAndHeader, testing::Values("posix32", "macosx"));

TEST(MakefileAndHeader, XmosNodeIsAnnouncedByItsFirstCore)
{
    GeneratedProject project(fixture::system(node("X", "", "xmos")));
    const std::string header = project.read("include/L1_nodes_data.h");
    const std::string block = "*/\n#define X_core0_NODE_ID 0\n#include \"L1_X_core0_data.h\"\n/* X_core0*/\n";
    // Without this check a header shorter than the block would make the unsigned subtraction below
    // wrap round, and substr would throw instead of the test reporting a short header.
    ASSERT_GE(header.size(), block.size());
    EXPECT_EQ(header.substr(header.size() - block.size()), block);
}

TEST(MakefileAndHeader, UnresolvableInstallationEndsTheRunWithAnEmptyMakefile)
{
    GeneratedProject project(
        "<?xml version=\"1.0\"?>\n<system rtosDir=\"/no/such/rtos\">\n" + node("N1") + "</system>\n");
    EXPECT_EQ(project.result().exitCode, 1);
    EXPECT_EQ(project.result().err, "Invalid path\n");
    EXPECT_EQ(project.read("Makefile"), "");
    std::vector<std::string> outputs;
    // The iterator lists folders as well as files, so the comparison below also shows that neither
    // N1 nor include was created.
    for (const auto& entry : fs::recursive_directory_iterator(project.output()))
        outputs.push_back(fs::relative(entry.path(), project.output()).string());
    EXPECT_EQ(outputs, std::vector<std::string>{"Makefile"});
}

TEST(MakefileAndHeader, InstallationFolderThatMakeWouldReadAsSyntaxIsRefused)
{
    TempDir rtos;
    // The folder is really created, so the refusal comes from its characters and not from a
    // missing path. Make would expand $(...) as a function call.
    const fs::path folder = rtos.path() / "rtos $(shell touch hacked)";
    fs::create_directory(folder);
    GeneratedProject project("<?xml version=\"1.0\"?>\n<system rtosDir=\"" + folder.string()
                             + "\">\n" + node("N1") + "</system>\n");
    EXPECT_EQ(project.result().exitCode, 1);
    EXPECT_EQ(project.result().err, "ERROR: The RTOS folder " + folder.string()
                                        + " holds characters that a Makefile cannot carry\n");
    // Here not even the output folder appears, whereas the unresolvable installation above leaves
    // an empty Makefile behind.
    EXPECT_FALSE(fs::exists(project.output()));
}

} // namespace
