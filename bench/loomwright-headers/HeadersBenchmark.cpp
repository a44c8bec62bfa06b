// Runs the Linux generator on a copy of the sample project whose installation holds,
// in its `share/include` beside its own header, each set of headers (HeaderSets),
// and prints for each set the bytes of the headers, the wall time of a run (the best
// and the median of the runs) and their ratios to the run without them, the least
// user and processor (user and system) time of a run, the peak memory of the run
// and what the headers add to it. Each run of a set follows a run without the
// headers, so that both meet the machine's load alike; user time, which the load
// changes least, is the steadiest measure on a busy machine. With --before, the
// generator of the build before runs the same projects, side by side.
//
// The reading should cost about what reading the files costs: with the device
// headers (40 MB) a run takes at most 3 times the run without them, and the
// headers add at most 64 MB to its peak memory, for the names that they define;
// the one-line and punctuation sets stay within the same bounds.
//
// Usage: loomwright-headers-bench [--before <generator>] [--runs <n>, default 5]

#include "HeaderSets.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A run that takes longer is not repeated.
const double longRunSeconds = 5;

struct Measure
{
    double bestSeconds = 0;
    double medianSeconds = 0;
    // The least user time, and the least processor time (user and system), of a run.
    double userSeconds = 0;
    double processorSeconds = 0;
    double peakMegabytes = 0;
    bool failed = false;
};

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the headers in a process of its own, so that the memory that writing takes
// is not this process's: a child that it starts counts this process's memory among
// its own until it runs the generator.
std::size_t writeApart(const headerSets::HeaderSet& set, const fs::path& folder)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return 0;
    const pid_t child = ::fork();
    if (child == 0) {
        const std::size_t bytes = set.write(folder);
        const ssize_t written = ::write(pipe[1], &bytes, sizeof bytes);
        ::_exit(written == sizeof bytes ? 0 : 1);
    }
    ::close(pipe[1]);
    std::size_t bytes = 0;
    if (::read(pipe[0], &bytes, sizeof bytes) != sizeof bytes)
        bytes = 0;
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    return bytes;
}

// A copy of the sample project and of the sample installation with the headers.
fs::path stage(const fs::path& dir, const headerSets::HeaderSet& set, std::size_t& bytes)
{
    const fs::path rtos = dir / "rtos";
    const fs::path project = dir / "project";
    fs::create_directories(dir);
    fs::copy(RTOS_DIR, rtos, fs::copy_options::recursive);
    fs::copy(SAMPLE_PROJECT_DIR, project, fs::copy_options::recursive);
    for (const auto& entry : fs::recursive_directory_iterator(project)) {
        if (entry.path().extension() != ".system")
            continue;
        std::string text = readText(entry.path());
        for (std::size_t at; (at = text.find(RTOS_DIR)) != std::string::npos;)
            text.replace(at, std::strlen(RTOS_DIR), rtos.string());
        std::ofstream(entry.path(), std::ios::binary) << text;
    }
    bytes = writeApart(set, rtos / "share" / "include");
    return project;
}

std::string projectFile(const fs::path& project)
{
    for (const auto& entry : fs::directory_iterator(project))
        if (entry.path().extension() == ".tnx")
            return entry.path().filename().string();
    return "";
}

// One run: its wall time in seconds and peak memory in megabytes; failed when it
// does not end with exit code 0.
Measure runOnce(const std::string& generator, const fs::path& project)
{
    std::fflush(stdout);
    const std::string file = projectFile(project);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(project.c_str()) != 0 || !std::freopen("/dev/null", "w", stdout)
            || !std::freopen("/dev/null", "w", stderr))
            ::_exit(127);
        ::execl(generator.c_str(), generator.c_str(), file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    Measure measure;
    measure.bestSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measure.userSeconds = static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) * 1e-6;
    measure.processorSeconds = measure.userSeconds + static_cast<double>(usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_stime.tv_usec) * 1e-6;
    measure.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024;
    measure.failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    return measure;
}

// Folds the runs into one measure.
class Runs
{
public:
    void add(const Measure& one)
    {
        m_seconds.push_back(one.bestSeconds);
        m_least.userSeconds = std::min(m_least.userSeconds, one.userSeconds);
        m_least.processorSeconds = std::min(m_least.processorSeconds, one.processorSeconds);
        m_least.peakMegabytes = std::max(m_least.peakMegabytes, one.peakMegabytes);
        m_least.failed = m_least.failed || one.failed;
    }

    Measure measure() const
    {
        std::vector<double> seconds = m_seconds;
        std::sort(seconds.begin(), seconds.end());
        Measure measure = m_least;
        measure.bestSeconds = seconds.front();
        measure.medianSeconds = seconds[seconds.size() / 2];
        return measure;
    }

private:
    std::vector<double> m_seconds;
    Measure m_least{0, 0, 1e9, 1e9, 0, false};
};

// The runs of the project with the headers, each after a run of the project without
// them: the measures of both.
std::pair<Measure, Measure> run(const std::string& generator, const fs::path& plain, const fs::path& project, int runs)
{
    Runs withoutHeaders, withHeaders;
    for (int i = 0; i < runs; ++i) {
        withoutHeaders.add(runOnce(generator, plain));
        const Measure one = runOnce(generator, project);
        withHeaders.add(one);
        if (one.bestSeconds > longRunSeconds)
            break;
    }
    return {withoutHeaders.measure(), withHeaders.measure()};
}

void print(const char* build, const Measure& measure, const Measure& plain)
{
    std::printf("    %-6s %7.3f s best, %7.3f s median: %5.2f and %5.2f times the plain run (%5.3f s, %5.3f s);"
                " user %6.3f s (plain %5.3f s), processor %6.3f s (plain %5.3f s); peak %7.1f MB, %+7.1f MB%s\n",
                build, measure.bestSeconds, measure.medianSeconds, measure.bestSeconds / plain.bestSeconds,
                measure.medianSeconds / plain.medianSeconds, plain.bestSeconds, plain.medianSeconds, measure.userSeconds,
                plain.userSeconds, measure.processorSeconds, plain.processorSeconds, measure.peakMegabytes,
                measure.peakMegabytes - plain.peakMegabytes, measure.failed ? "  (exit code not 0)" : "");
}

} // namespace

int main(int argc, char** argv)
{
    std::string before;
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--before") == 0)
            before = argv[i + 1];
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    char pattern[] = "/tmp/bench-headers-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = pattern;
    fs::path plain;
    for (const headerSets::HeaderSet& set : headerSets::all()) {
        const fs::path setDir = dir / std::to_string(&set - headerSets::all().data());
        std::size_t bytes = 0;
        const fs::path project = stage(setDir, set, bytes);
        if (plain.empty())
            plain = project;
        std::printf("%s: %.1f MB\n", set.title, static_cast<double>(bytes) / (1024 * 1024));
        const auto after = run(GENERATOR, plain, project, runs);
        print("after", after.second, after.first);
        if (!before.empty()) {
            const auto earlier = run(before, plain, project, runs);
            print("before", earlier.second, earlier.first);
        }
        if (project != plain)
            fs::remove_all(setDir);
    }
    fs::remove_all(dir);
    return 0;
}
