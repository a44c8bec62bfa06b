// The XML outputs of whole runs: the rich sample against reviewed files, repeat
// runs, and writes that fail.

#include "GeneratedProject.h"
#include "SystemFixtures.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> outputFiles(const fs::path& output)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(output))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), output).string());
    std::sort(files.begin(), files.end());
    return files;
}

struct SampleCase
{
    std::string project;
    std::string flavour;
};

// The staged sample project of that name, or else the system description
// `<name>.system` of the test data.
GeneratedProject generate(const SampleCase& c)
{
    const fs::path data = fs::path(LOOMWRIGHT_TEST_DATA) / (c.project + ".system");
    if (fs::exists(data))
        return GeneratedProject(readFile(data), c.flavour);
    return GeneratedProject::fromSample(c.project, c.flavour);
}

class SampleOutputs : public testing::TestWithParam<SampleCase>
{
};

// The reviewed files hold every XML output of the sample with the run's folders
// masked.
TEST_P(SampleOutputs, MatchTheReviewedFiles)
{
    const SampleCase& c = GetParam();
    GeneratedProject project = generate(c);
    ASSERT_EQ(project.result().exitCode, 0) << project.result().out << project.result().err;
    const fs::path expectedDir =
        fs::path(LOOMWRIGHT_TEST_DATA) / "expected" / (c.project + "." + c.flavour);
    std::vector<std::string> xmlFiles;
    for (const std::string& file : outputFiles(project.output()))
        if (fs::path(file).extension() == ".xml")
            xmlFiles.push_back(file);
    EXPECT_EQ(xmlFiles, outputFiles(expectedDir));
    for (const std::string& file : xmlFiles) {
        SCOPED_TRACE(file);
        EXPECT_EQ(maskRunDetails(project.read(file), project.dir()), readFile(expectedDir / file));
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleOutputs,
                         testing::Values(SampleCase{"sample", "posix32"},
                                         SampleCase{"pair", "macosx"}),
                         [](const auto& info) {
                             return info.param.project + "_" + info.param.flavour;
                         });

TEST(OutputFiles, ASecondRunWritesTheSameFilesApartFromTheTime)
{
    GeneratedProject project = GeneratedProject::fromSample("sample", "posix32");
    ASSERT_EQ(project.result().exitCode, 0);
    std::map<std::string, std::string> first;
    for (const std::string& file : outputFiles(project.output()))
        first[file] = maskRunDetails(project.read(file), project.dir());
    ASSERT_EQ(project.run().exitCode, 0);
    for (const std::string& file : outputFiles(project.output()))
        EXPECT_EQ(maskRunDetails(project.read(file), project.dir()), first[file]) << file;
}

// A file that cannot be written ends the run naming it, and no output of the run
// takes its place: those of the last run stay as they were.
TEST(OutputFiles, AFileThatCannotBeWrittenEndsTheRunNamingIt)
{
    GeneratedProject project(fixture::system(fixture::node("N1")));
    ASSERT_EQ(project.result().exitCode, 0);
    fs::remove_all(project.output("N1"));
    writeFile(project.output("N1"), "a file where the node's folder belongs");
    const std::string makefile = project.read("Makefile");
    const ProgramResult result = project.run();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, project.output("N1/tmpN1.xml").string()
                              + ":0: error: Cannot write the file: Not a directory\n");
    EXPECT_EQ(project.read("Makefile"), makefile);
}

TEST(OutputFiles, AMakefileThatCannotBeWrittenEndsTheRunNamingIt)
{
    GeneratedProject project(fixture::system(fixture::node("N1")));
    ASSERT_EQ(project.result().exitCode, 0);
    fs::remove_all(project.output("Makefile"));
    fs::create_directory(project.output("Makefile"));
    const std::string header = project.read("include/L1_nodes_data.h");
    const ProgramResult result = project.run();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, project.output("Makefile").string()
                              + ":0: error: Cannot write the file: Is a directory\n");
    EXPECT_EQ(project.read("include/L1_nodes_data.h"), header);
}

} // namespace
