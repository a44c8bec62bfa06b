// Runs that are ended while they put their files in place, and runs that meet
// another run on the same project. A run stopped at its n-th rename (the stop
// point of the test build) is killed or signalled there: a signal it can catch
// takes its temporary files along and still ends it; `Output/` stays marked
// incomplete from the first rename on, and its Makefile builds nothing until the
// next run has put all its files in place. That run also removes what killed runs
// left, and a run that finds `Output/` held by another waits for it.

#include "BackgroundProgram.h"
#include "TwoVersionProject.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A ring of twelve nodes: its run renames the mark, the Makefile, the header, the
// twelve node definitions and the node-data XML, in this order.
const int nodes = 12;
const int renames = 3 + nodes + 1;

const std::string waiting = "; waiting for it to end\n";

ProgramResult make(const TwoVersionProject& project, const std::string& goal,
                   std::vector<std::string> arguments = {})
{
    arguments.insert(arguments.end(), {"-C", "Output"});
    if (!goal.empty())
        arguments.push_back(goal);
    return runProgram("/usr/bin/make", arguments, project.dir());
}

// Starts the test build on a version; it stops itself right before its n-th rename.
std::unique_ptr<BackgroundProgram> startStopping(const TwoVersionProject& project,
                                                 const std::string& version, int rename)
{
    return std::make_unique<BackgroundProgram>(stoppingGeneratorPath(),
                                               std::vector<std::string>{project.projectFile(version).string()},
                                               project.dir().string(),
                                               std::vector<std::string>{stopAtRename(rename)});
}

// Waits until the program says that it waits for another run, or ends.
void awaitWaiting(BackgroundProgram& program)
{
    while (program.err().find(waiting) == std::string::npos && !program.ended())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

Outputs without(Outputs outputs, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        outputs.erase(name);
    return outputs;
}

struct EndedRun
{
    const char* title;
    int signalNumber;
    std::string stopPoint;  // where the run is ended
    bool marked;            // `Output/` is left marked incomplete
};

void PrintTo(const EndedRun& c, std::ostream* os)
{
    *os << c.title;
}

class EndedRuns : public testing::TestWithParam<EndedRun>
{
};

TEST_P(EndedRuns, LeaveNoMixtureThatMakeBuildsAndTheNextRunCompletes)
{
    const EndedRun& c = GetParam();
    TwoVersionProject project(nodes);
    ASSERT_EQ(project.run("old").exitCode, 0);
    BackgroundProgram stopping(stoppingGeneratorPath(), {project.projectFile("new").string()},
                               project.dir().string(), {c.stopPoint});
    ASSERT_TRUE(stopping.waitUntilStopped()) << stopping.err();
    stopping.signal(c.signalNumber);
    stopping.wait();
    EXPECT_EQ(stopping.endSignal(), c.signalNumber) << stopping.err();

    const std::vector<std::string> temporaries = temporaryFilesBelow(project.output());
    EXPECT_EQ(temporaries.empty(), c.signalNumber != SIGKILL) << temporaries.size() << " temporary files";
    EXPECT_EQ(fs::exists(project.output(".incomplete")), c.marked);
    if (c.marked) {
        for (const std::string goal : {"", "all", "build", "run", "generateN1"}) {
            SCOPED_TRACE("make " + goal);
            const ProgramResult result = make(project, goal);
            EXPECT_EQ(result.exitCode, 2) << result.out;
            EXPECT_NE(result.err.find("*** The outputs of " + project.projectFile("new").string()
                                      + " are incomplete: a run of the generator was ended while it put "
                                        "them in place. Run the generator again to complete them: make all in "
                                      + project.dir().string() + "/ or Loomwright-posix32 "
                                      + project.projectFile("new").string() + ".  Stop."),
                      std::string::npos)
                << result.err;
        }
        EXPECT_EQ(make(project, "stop").exitCode, 0);
    } else {
        // Nothing took its place: the last run's outputs stand, beside the lock file
        // and the temporary files that the ended run left.
        Outputs expected = project.expected("old");
        expected[".lock"] = "";
        EXPECT_EQ(without(project.outputs(), temporaries), expected);
    }

    const ProgramResult next = project.run("new");
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(next.err, "");
    EXPECT_EQ(project.outputs(), project.expected("new"));
    const ProgramResult dryRun = make(project, "createMkN1", {"-n"});
    EXPECT_EQ(dryRun.exitCode, 0) << dryRun.err;
}

// A signal that the run catches lands right after the rename it stopped at.
INSTANTIATE_TEST_SUITE_P(
    WhilePuttingTheirFilesInPlace, EndedRuns,
    testing::Values(EndedRun{"KilledAtTheFlush", SIGKILL, stopAtFlush(1), false},
                    EndedRun{"TerminatedAtTheFlush", SIGTERM, stopAtFlush(1), false},
                    EndedRun{"KilledBeforeTheMark", SIGKILL, stopAtRename(1), false},
                    EndedRun{"KilledBeforeTheMakefile", SIGKILL, stopAtRename(2), true},
                    EndedRun{"KilledAfterTheMakefile", SIGKILL, stopAtRename(3), true},
                    EndedRun{"KilledHalfway", SIGKILL, stopAtRename(renames / 2), true},
                    EndedRun{"KilledBeforeTheLastRename", SIGKILL, stopAtRename(renames), true},
                    EndedRun{"TerminatedAtTheMark", SIGTERM, stopAtRename(1), true},
                    EndedRun{"TerminatedHalfway", SIGTERM, stopAtRename(renames / 2), true},
                    EndedRun{"InterruptedAtTheMakefile", SIGINT, stopAtRename(2), true},
                    EndedRun{"HungUpAtTheLastRename", SIGHUP, stopAtRename(renames), true},
                    EndedRun{"PipeClosedHalfway", SIGPIPE, stopAtRename(renames / 2), true}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(EndedRuns, CleanRemovesAnIncompleteOutput)
{
    TwoVersionProject project(nodes);
    auto stopping = startStopping(project, "old", renames / 2);
    ASSERT_TRUE(stopping->waitUntilStopped()) << stopping->err();
    stopping->signal(SIGKILL);
    stopping->wait();
    ASSERT_TRUE(fs::exists(project.output(".incomplete")));
    const ProgramResult clean = make(project, "clean");
    EXPECT_EQ(clean.exitCode, 0) << clean.err;
    EXPECT_FALSE(fs::exists(project.output()));
}

// What runs that were killed left, wherever a run writes, goes with the next run;
// what only looks like it stays.
TEST(Leftovers, OfKilledRunsAreRemovedByTheNextRun)
{
    TwoVersionProject project(nodes);
    const fs::path outside = project.dir() / "elsewhere";
    writeFile(outside, "kept");
    fs::create_directories(project.output("G/nodes/G_ngs_M"));
    fs::create_directories(project.output(".staged-folder"));
    const std::vector<std::string> leftovers = {".staged-a1B2c3", "N3/.staged-XyZ123", "include/.staged-000000",
                                                "G/.staged-gggggg", "G/nodes/G_ngs_M/.staged-qwerty"};
    const std::vector<std::string> lookalikes = {"N3/notes.staged-abcdef", "N3/.staged-keep",
                                                 "N4/.staged-abcdefg", ".staged-folder/inside"};
    for (const std::string& file : leftovers)
        writeFile(project.output(file), "left by a killed run");
    for (const std::string& file : lookalikes)
        writeFile(project.output(file), "the user's");
    fs::create_symlink(outside, project.output(".staged-link01"));
    const Outputs before = project.outputs();

    const ProgramResult result = project.run("new");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(project.outputs(), without(before, leftovers));
    EXPECT_EQ(readFile(outside), "kept");
}

// A temporary file that a live program holds is no leftover: a Mapsieve run held
// before it renames its layout into Output/ keeps its temporary file through a
// generator run, and puts the layout in place; the file of one killed there goes
// with the next run.
TEST(Leftovers, OfALiveMapsieveRunStayAndOfAKilledOneGo)
{
    TwoVersionProject project(nodes);
    writeFile(project.dir() / "image.nm", "");
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "live");
        BackgroundProgram mapsieve(binDir() / "Mapsieve-stopping", {"-m", "image.nm", "-o", "Output/sections.xml"},
                                   project.dir().string(), {stopAtRename(1)});
        ASSERT_TRUE(mapsieve.waitUntilStopped()) << mapsieve.err();
        ASSERT_EQ(temporaryFilesBelow(project.output()).size(), 1u);
        if (killed) {
            mapsieve.signal(SIGKILL);
            mapsieve.wait();
        }
        const ProgramResult result = project.run("new");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(temporaryFilesBelow(project.output()).size(), killed ? 0u : 1u);
        if (killed)
            continue;
        mapsieve.signal(SIGCONT);
        mapsieve.wait();
        EXPECT_EQ(mapsieve.exitCode(), 0) << mapsieve.err();
        EXPECT_NE(readFile(project.output("sections.xml")).find("<nodeDefinition"), std::string::npos);
        EXPECT_TRUE(temporaryFilesBelow(project.output()).empty());
    }
}

// The old version's run stopped at its third rename, holding the outputs, and a
// run of the new version started after it, waiting.
class HeldOutputs : public testing::Test
{
protected:
    void SetUp() override
    {
        first = startStopping(project, "old", 3);
        ASSERT_TRUE(first->waitUntilStopped()) << first->err();
        second = std::make_unique<BackgroundProgram>(
            generatorPath("posix32"), std::vector<std::string>{project.projectFile("new").string()},
            project.dir().string());
        awaitWaiting(*second);
        ASSERT_FALSE(second->ended()) << second->err();
    }

    TwoVersionProject project{nodes};
    std::unique_ptr<BackgroundProgram> first;
    std::unique_ptr<BackgroundProgram> second;
};

// A run that finds the outputs held waits, leaves the holder's files alone, and
// writes its own once the holder has ended.
TEST_F(HeldOutputs, TheSecondRunWaitsForTheFirst)
{
    EXPECT_EQ(second->err(), "Loomwright: another run of the generator is writing " + project.output().string()
                                 + waiting);
    EXPECT_EQ(make(project, "all").exitCode, 2);

    first->signal(SIGCONT);
    first->wait();
    EXPECT_EQ(first->exitCode(), 0) << first->err();
    second->wait();
    EXPECT_EQ(second->exitCode(), 0) << second->err();
    EXPECT_EQ(project.outputs(), project.expected("new"));
}

// Outputs removed (by `make clean`, say) while one run holds them and another waits:
// the holder fails, the waiter makes them anew.
TEST_F(HeldOutputs, RemovedWhileARunWaitsAreMadeAnew)
{
    fs::remove_all(project.output());
    first->signal(SIGCONT);
    first->wait();
    EXPECT_EQ(first->exitCode(), 1);
    EXPECT_NE(first->err().find(":0: error: Cannot write the file: No such file or directory"), std::string::npos)
        << first->err();
    second->wait();
    EXPECT_EQ(second->exitCode(), 0) << second->err();
    EXPECT_EQ(project.outputs(), project.expected("new"));
}

} // namespace
