// A process ended by a signal while it has staged files takes their temporary
// files along, and its exit status still tells the signal; files already put in
// place stay. What no handler can catch (SIGKILL) leaves temporary files that are
// known by their names.

#include "writes/StagedFile.h"
#include "writes/TemporaryFiles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

struct SignalCase
{
    const char* title;
    int signalNumber;
    bool ignoredAtStart;  // the process was started with the signal ignored
    bool endsBySignal;
    bool leavesTemporaries;
};

// The child: stages a file and drops it, stages three more beside `old`, puts
// `kept` in place and stops itself with the other two staged.
[[noreturn]] void stageAndStop(const fs::path& folder, const SignalCase& c)
{
    if (c.ignoredAtStart)
        std::signal(c.signalNumber, SIG_IGN);
    removeTemporaryFilesOnSignals();
    try {
        StagedFile((folder / "dropped").string(), "new dropped");
        std::vector<StagedFile> files;
        for (const char* name : {"kept", "old", "new"})
            files.emplace_back((folder / name).string(), std::string("new ") + name);
        files[0].commit();
        std::raise(SIGSTOP);
        files.clear();
    } catch (...) {
        ::_exit(3);
    }
    ::_exit(0);
}

TEST(SignalCleanup, TemporaryFilesGoWithTheSignalThatEndsTheProcess)
{
    const SignalCase cases[] = {
        {"SIGTERM", SIGTERM, false, true, false},
        {"SIGINT", SIGINT, false, true, false},
        {"SIGHUP", SIGHUP, false, true, false},
        {"SIGQUIT", SIGQUIT, false, true, false},
        {"SIGPIPE", SIGPIPE, false, true, false},
        {"SIGXCPU", SIGXCPU, false, true, false},
        {"SIGHUP of a process started to ignore it", SIGHUP, true, false, false},
        {"SIGKILL", SIGKILL, false, true, true},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.title);
        std::string name = (fs::temp_directory_path() / "signal-cleanup-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(&name[0]));
        const fs::path folder = name;
        std::ofstream(folder / "old") << "old";

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            stageAndStop(folder, c);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
        ASSERT_TRUE(WIFSTOPPED(status)) << status;
        ::kill(child, c.signalNumber);
        ::kill(child, SIGCONT);
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        if (c.endsBySignal) {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), c.signalNumber);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
        std::set<std::string> names = namesIn(folder);
        EXPECT_EQ(readFile(folder / "kept"), "new kept");
        EXPECT_EQ(readFile(folder / "old"), "old");
        names.erase("kept");
        names.erase("old");
        if (c.leavesTemporaries) {
            EXPECT_EQ(names.size(), 2u);
            for (const std::string& left : names)
                EXPECT_TRUE(StagedFile::isTemporaryName(left)) << left;
        } else {
            EXPECT_TRUE(names.empty()) << *names.begin();
        }
        fs::remove_all(folder);
    }
}

// A child forked while the signals are held, and signalled before it runs its
// program, ends by the signal as that program would: the handler of its parent does
// not run in it to remove the parent's temporary files.
TEST(SignalCleanup, AChildSignalledBeforeItRunsItsProgramLeavesItsParentsFiles)
{
    std::string name = (fs::temp_directory_path() / "signal-child-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(&name[0]));
    const fs::path folder = name;
    const pid_t parent = ::fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        removeTemporaryFilesOnSignals();
        try {
            StagedFile kept((folder / "kept").string(), "new kept");
            pid_t child = -1;
            {
                const TemporaryFileSignalsHeld held;
                child = ::fork();
                if (child == 0) {
                    held.releaseInChild();
                    std::raise(SIGTERM);
                    ::_exit(0);
                }
            }
            int status = 0;
            if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM)
                ::_exit(4);
            kept.commit();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(parent, &status, 0), parent);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(folder / "kept"), "new kept");
    fs::remove_all(folder);
}

} // namespace
