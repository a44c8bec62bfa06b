// The generator on a file system that fills up while it writes: with every amount
// of free space or of free inodes, the run either succeeds or fails naming the file
// or folder it could not write or make and the system's cause, and the outputs of
// the last complete run stay byte for byte, with no short file and no temporary
// file left. The file system is a small tmpfs mounted in a mount namespace of this
// test program; where the test may not make one, it is skipped.

#include "ProgramRun.h"
#include "SmallFileSystem.h"
#include "SystemFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;
using fixture::driver;
using fixture::link;
using fixture::node;

std::string tasks(const std::string& prefix, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "        <task name=\"" + prefix + std::to_string(i) + "\"/>\n";
    return text;
}

std::string system(int tasksPerNode)
{
    return fixture::system(node("N1", tasks("a", tasksPerNode) + driver())
                           + node("N2", tasks("b", tasksPerNode) + driver("d", "<linkPort name=\"p\"/><linkPort name=\"q\"/>"))
                           + node("N3", tasks("c", tasksPerNode) + driver())
                           + link("N1", "p", "N2", "p") + link("N2", "q", "N3", "p"));
}

class FullDisk : public testing::TestWithParam<std::string>
{
};

TEST_P(FullDisk, EveryRunWritesAllOrLeavesTheLastOutputs)
{
    TempDir temp;
    const fs::path mounted = temp.path() / "small";
    fs::create_directories(mounted);
    const SmallFileSystem fileSystem(mounted, "512k");
    if (!fileSystem.mounted())
        GTEST_SKIP() << "cannot make a small file system here (" << fileSystem.whyNot() << ")";
    const fs::path dir = mounted / "project";
    const auto write = [&](int tasksPerNode) {
        std::string text = system(tasksPerNode);
        text.replace(text.find("/opt/rtos"), 9, SAMPLE_RTOS_DIR);
        return writeProject(dir, "p", text);
    };
    const auto run = [&](const fs::path& project) {
        return runProgram(generatorPath(GetParam()), {project.string()}, dir);
    };
    ASSERT_EQ(run(write(2)).exitCode, 0);
    const auto earlier = snapshot(dir / "Output");
    // More tasks: every output changes and grows.
    const fs::path project = write(40);

    Filler filler(mounted / "filler");
    const std::regex full(R"(([^: \t]+):0: error: Cannot write the file: No space left on device)");
    int failures = 0;
    bool succeeded = false;
    for (std::size_t room = 0; !succeeded && filler.leave(room); room += 4096) {
        SCOPED_TRACE(std::to_string(room) + " bytes free");
        const ProgramResult result = run(project);
        if (result.exitCode == 0) {
            succeeded = true;
            EXPECT_NE(snapshot(dir / "Output"), earlier);
            continue;
        }
        ++failures;
        std::smatch match;
        const std::string firstLine = result.err.substr(0, result.err.find('\n'));
        ASSERT_TRUE(std::regex_match(firstLine, match, full)) << result.err;
        EXPECT_EQ(fs::path(match[1].str()).parent_path().string().rfind((dir / "Output").string(), 0), 0u)
            << match[1].str();
        EXPECT_EQ(snapshot(dir / "Output"), earlier);
    }
    EXPECT_TRUE(succeeded);
    EXPECT_GT(failures, 2);
}

// Out of inodes, on a project without outputs yet: every free count from none
// upwards fails in some step (a folder, the lock, a file, the mark) until one
// succeeds, and each failure names the step's own cause and leaves no `Output/`.
TEST_P(FullDisk, FolderThatCannotBeMadeIsNamedWithItsCause)
{
    TempDir temp;
    const fs::path mounted = temp.path() / "small";
    fs::create_directories(mounted);
    const SmallFileSystem fileSystem(mounted, "4m", "200");
    if (!fileSystem.mounted())
        GTEST_SKIP() << "cannot make a small file system here (" << fileSystem.whyNot() << ")";
    const fs::path dir = mounted / "project";
    std::string text = system(2);
    text.replace(text.find("/opt/rtos"), 9, SAMPLE_RTOS_DIR);
    const fs::path project = writeProject(dir, "p", text);

    InodeFiller filler((mounted / "filler").string());
    const std::regex outOfInodes(
        R"(([^: \t]+):0: error: (Cannot [a-z ]+): No space left on device)");
    std::set<std::string> steps;
    bool madeNoSubfolder = false;
    bool succeeded = false;
    for (std::size_t free = 0; !succeeded && filler.leave(free); ++free) {
        SCOPED_TRACE(std::to_string(free) + " inodes free");
        const ProgramResult result = runProgram(generatorPath(GetParam()), {project.string()}, dir);
        if (result.exitCode == 0) {
            succeeded = true;
            continue;
        }
        std::smatch match;
        const std::string firstLine = result.err.substr(0, result.err.find('\n'));
        ASSERT_TRUE(std::regex_match(firstLine, match, outOfInodes)) << result.err;
        EXPECT_EQ(match[1].str().rfind((dir / "Output").string(), 0), 0u) << match[1].str();
        steps.insert(match[2].str());
        madeNoSubfolder = madeNoSubfolder
            || (match[2].str() == "Cannot make the folder" && match[1].str() != (dir / "Output").string());
        EXPECT_FALSE(fs::exists(dir / "Output"));
    }
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(steps, (std::set<std::string>{"Cannot make the folder", "Cannot lock the outputs",
                                            "Cannot write the file"}));
    EXPECT_TRUE(madeNoSubfolder);
}

INSTANTIATE_TEST_SUITE_P(BothFlavours, FullDisk, testing::Values("posix32", "macosx"));

} // namespace
