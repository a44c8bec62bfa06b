// Mapsieve ended by a signal while its output file waits to take its place (the
// stop points of the test build: before the file is flushed to the disk, before it
// is renamed): a signal that it can catch takes the temporary file along and still
// ends it. The file that was there stays as it was, unless the signal came during
// the rename, which it waits for.

#include "BackgroundProgram.h"
#include "TestFiles.h"
#include "writes/StagedFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

struct SignalCase
{
    const char* title;
    int signalNumber;
    std::string stopPoint;
    bool replaced;  // the new layout took the earlier one's place
};

void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << c.title;
}

class Signals : public testing::TestWithParam<SignalCase>
{
};

TEST_P(Signals, EndTheRunWithoutItsTemporaryFile)
{
    const SignalCase& c = GetParam();
    const std::string folder = makeTempFolder();
    writeFile(folder + "/layout.xml", "the earlier layout");
    BackgroundProgram run(std::string(TOOLCHAIN_BIN_DIR) + "/Mapsieve-stopping",
                          {"-m", std::string(NM_LISTINGS_DIR) + "/worked-example.nm", "-o", "layout.xml"},
                          folder, {c.stopPoint});
    ASSERT_TRUE(run.waitUntilStopped()) << run.err();
    run.signal(c.signalNumber);
    run.wait();
    EXPECT_EQ(run.endSignal(), c.signalNumber) << run.err();

    const std::string layout = readFile(folder + "/layout.xml");
    if (c.replaced)
        EXPECT_NE(layout.find("</nodeDefinition>\n"), std::string::npos) << layout;
    else
        EXPECT_EQ(layout, "the earlier layout");
    std::set<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "layout.xml")
            others.insert(entry.path().filename().string());
    if (c.signalNumber == SIGKILL) {
        ASSERT_EQ(others.size(), 1u);
        EXPECT_TRUE(StagedFile::isTemporaryName(*others.begin())) << *others.begin();
    } else {
        EXPECT_TRUE(others.empty()) << *others.begin();
    }
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(WhileTheOutputWaits, Signals,
                         testing::Values(SignalCase{"TerminatedAtTheFlush", SIGTERM, stopAtFlush(1), false},
                                         SignalCase{"InterruptedAtTheFlush", SIGINT, stopAtFlush(1), false},
                                         SignalCase{"HungUpAtTheFlush", SIGHUP, stopAtFlush(1), false},
                                         SignalCase{"KilledAtTheFlush", SIGKILL, stopAtFlush(1), false},
                                         SignalCase{"TerminatedAtTheRename", SIGTERM, stopAtRename(1), true},
                                         SignalCase{"KilledAtTheRename", SIGKILL, stopAtRename(1), false}),
                         [](const auto& info) { return std::string(info.param.title); });

} // namespace
