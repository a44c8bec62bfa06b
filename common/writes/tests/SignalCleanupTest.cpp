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
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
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

// A fresh folder of the test's own under the temporary folder.
fs::path newFolder(const std::string& prefix)
{
    std::string name = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(&name[0]))
        throw std::runtime_error("cannot make a folder for " + prefix);
    return name;
}

// Forks a child that runs `child` (which stops itself where the signal is to find it,
// unless signalNumber is 0) and, once it has stopped, sends it the signal; *status is
// how the child ended.
void runChild(const std::function<void()>& child, int signalNumber, int* status)
{
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        child();
    ASSERT_EQ(::waitpid(pid, status, WUNTRACED), pid);
    if (signalNumber == 0)
        return;
    ASSERT_TRUE(WIFSTOPPED(*status)) << *status;
    ::kill(pid, signalNumber);
    ::kill(pid, SIGCONT);
    ASSERT_EQ(::waitpid(pid, status, 0), pid);
}

// The child ended by the signal, or exited with status 0 where signalNumber is 0.
void expectEndedBy(int status, int signalNumber)
{
    if (signalNumber != 0) {
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signalNumber);
    } else {
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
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
        const fs::path folder = newFolder("signal-cleanup");
        std::ofstream(folder / "old") << "old";

        int status = 0;
        ASSERT_NO_FATAL_FAILURE(runChild([&] { stageAndStop(folder, c); }, c.signalNumber, &status));
        ASSERT_NO_FATAL_FAILURE(expectEndedBy(status, c.endsBySignal ? c.signalNumber : 0));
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

// Every path under the folder, relative to it, sorted; links are not followed.
std::set<std::string> treeOf(const fs::path& folder)
{
    std::set<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
        paths.insert(it->path().lexically_relative(folder).string());
    return paths;
}

// The child: a command that has finished made `done`; the command under way made
// the folder `made` with a folder, a file and a link in it (and has a file staged
// there), a file in the folder `there` that was there before, and the folder
// `shared`, in which another program then put a file. With signalNumber 0 the
// command fails and takes back what it made; else it stops itself.
[[noreturn]] void makeAndStop(const fs::path& folder, int signalNumber)
{
    removeTemporaryFilesOnSignals();
    try {
        {
            MadePathsTakenBack finished;
            fs::create_directory(folder / "done");
            finished.add((folder / "done").string());
        }
        MadePathsTakenBack made;
        const auto make = [&made](const fs::path& path, bool isFolder) {
            const TemporaryFileSignalsHeld held;
            if (isFolder)
                fs::create_directory(path);
            else
                std::ofstream(path) << "made";
            made.add(path.string());
        };
        make(folder / "made", true);
        make(folder / "made" / "sub", true);
        make(folder / "made" / "sub" / "a.c", false);
        {
            const TemporaryFileSignalsHeld held;
            fs::create_symlink(folder / "there", folder / "made" / "link");
            made.add((folder / "made" / "link").string());
        }
        make(folder / "there" / "b.c", false);
        make(folder / "shared", true);
        std::ofstream(folder / "shared" / "theirs") << "theirs";
        std::optional<StagedFile> staged;
        staged.emplace((folder / "made" / "sub" / "c.c").string(), "staged");
        if (signalNumber == 0) {
            // As a failed command does: its staged file goes first.
            staged.reset();
            made.removeAll();
            ::_exit(0);
        }
        std::raise(SIGSTOP);
    } catch (...) {
        ::_exit(3);
    }
    ::_exit(0);
}

// What a command under way has made goes with a signal that ends the process, as it
// goes when the command fails: the newest first, a file or a link itself, a folder
// only once empty; what was there before and what others put there stay, and so does
// what a finished command made. SIGKILL leaves all.
TEST(SignalCleanup, WhatAnUnfinishedCommandMadeGoesWithTheSignal)
{
    const std::pair<const char*, int> cases[] = {
        {"taken back by the command", 0}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP},
        {"SIGQUIT", SIGQUIT},  {"SIGPIPE", SIGPIPE}, {"SIGXCPU", SIGXCPU}, {"SIGKILL", SIGKILL}};
    for (const auto& [title, signalNumber] : cases) {
        SCOPED_TRACE(title);
        const fs::path folder = newFolder("signal-made");
        fs::create_directory(folder / "there");
        std::ofstream(folder / "there" / "kept.c") << "kept";

        int status = 0;
        ASSERT_NO_FATAL_FAILURE(runChild([&] { makeAndStop(folder, signalNumber); }, signalNumber, &status));
        ASSERT_NO_FATAL_FAILURE(expectEndedBy(status, signalNumber));
        const std::set<std::string> left = treeOf(folder);
        if (signalNumber == SIGKILL) {
            EXPECT_TRUE(left.count("made/sub/a.c"));
            EXPECT_TRUE(left.count("there/b.c"));
        } else {
            EXPECT_EQ(left, (std::set<std::string>{"done", "shared", "shared/theirs", "there", "there/kept.c"}));
        }
        EXPECT_EQ(readFile(folder / "there" / "kept.c"), "kept");
        fs::remove_all(folder);
    }
}

// The child: a command under way made the folder `made` with the folder `sub` (a.c
// in it) and the file b.c, and listed `saved`, `late` and c.c before a save made
// them; the save made `saved` and replaced c.c. Then another program moved `sub`
// away to `sub.moved`, put a link to the folder `victim` in its place, replaced b.c
// by a file of its own and made `late`. With signalNumber 0 the command fails and
// takes back what it made; else it stops itself.
[[noreturn]] void makeSwapAndStop(const fs::path& folder, int signalNumber)
{
    removeTemporaryFilesOnSignals();
    try {
        MadePathsTakenBack made;
        const auto make = [&made](const fs::path& path, bool isFolder) {
            const TemporaryFileSignalsHeld held;
            if (isFolder)
                fs::create_directory(path);
            else
                std::ofstream(path) << "made";
            made.add(path.string());
        };
        make(folder / "made", true);
        make(folder / "made" / "sub", true);
        make(folder / "made" / "sub" / "a.c", false);
        make(folder / "made" / "b.c", false);
        make(folder / "made" / "c.c", false);
        made.add((folder / "made" / "saved").string());
        made.add((folder / "made" / "late").string());
        StagingOptions createOnly;
        createOnly.createOnly = true;
        StagedFile((folder / "made" / "saved").string(), "saved", createOnly).commit();
        StagedFile((folder / "made" / "c.c").string(), "saved").commit();
        fs::rename(folder / "made" / "sub", folder / "made" / "sub.moved");
        fs::create_directory_symlink(folder / "victim", folder / "made" / "sub");
        std::ofstream(folder / "theirs") << "theirs";
        fs::rename(folder / "theirs", folder / "made" / "b.c");
        std::ofstream(folder / "made" / "late") << "theirs";
        if (signalNumber == 0) {
            made.removeAll();
            ::_exit(0);
        }
        std::raise(SIGSTOP);
    } catch (...) {
        ::_exit(3);
    }
    ::_exit(0);
}

// Taking back what a command made follows no link and removes only entries that
// are still the ones made: a folder of the command that another program moved away
// and replaced by a link to a folder elsewhere keeps what it holds, the folder
// elsewhere too, and a file that another program put in the place of one made or
// listed stays; what a save of the command put in place goes.
TEST(SignalCleanup, TakingBackRemovesOnlyWhatTheCommandMade)
{
    for (const auto& [title, signalNumber] : {std::pair<const char*, int>{"taken back by the command", 0},
                                              {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}}) {
        SCOPED_TRACE(title);
        const fs::path folder = newFolder("signal-swap");
        fs::create_directory(folder / "victim");
        std::ofstream(folder / "victim" / "a.c") << "victim's";

        int status = 0;
        ASSERT_NO_FATAL_FAILURE(runChild([&] { makeSwapAndStop(folder, signalNumber); }, signalNumber, &status));
        ASSERT_NO_FATAL_FAILURE(expectEndedBy(status, signalNumber));
        EXPECT_EQ(readFile(folder / "victim" / "a.c"), "victim's");
        EXPECT_EQ(readFile(folder / "made" / "b.c"), "theirs");
        EXPECT_EQ(readFile(folder / "made" / "late"), "theirs");
        EXPECT_EQ(treeOf(folder), (std::set<std::string>{"made", "made/b.c", "made/late", "made/sub", "made/sub.moved",
                                                         "made/sub.moved/a.c", "victim", "victim/a.c"}));
        fs::remove_all(folder);
    }
}

// A child forked while the signals are held, and signalled before it runs its
// program, ends by the signal as that program would: the handler of its parent does
// not run in it to remove the parent's temporary files.
TEST(SignalCleanup, AChildSignalledBeforeItRunsItsProgramLeavesItsParentsFiles)
{
    const fs::path folder = newFolder("signal-child");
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
