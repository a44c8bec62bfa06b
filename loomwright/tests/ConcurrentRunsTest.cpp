// Two runs of the generator on one project started together, again and again:
// both succeed, and `Output/` holds exactly the outputs of one of them, those of
// the one that waited for the other when one did. Run it on a loaded machine too.

#include "BackgroundProgram.h"
#include "TwoVersionProject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const int trials = 12;

TEST(ConcurrentRuns, NeverMixTheirOutputs)
{
    TwoVersionProject project(300);
    int waited = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::map<std::string, std::unique_ptr<BackgroundProgram>> runs;
        // Now the one, now the other starts first.
        for (const std::string version : trial % 2 == 0 ? std::vector<std::string>{"old", "new"}
                                                         : std::vector<std::string>{"new", "old"})
            runs[version] = std::make_unique<BackgroundProgram>(
                generatorPath("posix32"), std::vector<std::string>{project.projectFile(version).string()},
                project.dir().string());
        std::vector<std::string> waiting;
        for (auto& [version, run] : runs) {
            run->wait();
            ASSERT_EQ(run->exitCode(), 0) << version << ": " << run->err();
            if (run->err().find("waiting for it to end") != std::string::npos)
                waiting.push_back(version);
        }
        ASSERT_LE(waiting.size(), 1u);
        const Outputs outputs = project.outputs();
        if (waiting.empty()) {
            EXPECT_TRUE(outputs == project.expected("old") || outputs == project.expected("new"))
                << "a mixture of " << outputs.size() << " files";
        } else {
            ++waited;
            EXPECT_TRUE(outputs == project.expected(waiting.front()))
                << "not the outputs of the run that waited, the " << waiting.front() << " one";
        }
    }
    RecordProperty("trialsWithAWait", waited);
}

} // namespace
