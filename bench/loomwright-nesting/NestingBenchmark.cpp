// Runs the Linux generator on system descriptions whose node holds, in its open
// `properties` element, chains of elements <x> nested d levels deep, and prints the
// processor time of each run, the bytes read and written and their ratio.
//
// Each level indents the lines below it, so a chain of depth d is written in about
// 2·d² bytes. Descriptions nest at most 256 levels (the generator refuses deeper
// ones at once), so what it writes stays within a constant factor of what it reads:
// with the input grown by chains of the deepest nesting taken (the "wide" rows), the
// time and the bytes written should grow linearly, and the ratio stay at about 75. A
// refused description should end as fast as a small one, however deep it nests.
//
// Usage: loomwright-nesting-bench [largest number of chains, default 1024]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Levels of the elements around the chains: system, node and properties.
const int outerLevels = 3;

std::string chain(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<x>";
    for (int i = 0; i < depth; ++i)
        text += "</x>";
    return text;
}

// The bytes of the system description written.
std::uintmax_t writeProject(const fs::path& dir, int depth, int chains)
{
    std::ofstream(dir / "bench.tnx") << "<?xml version=\"1.0\"?>\n<project systemRelativePath=\"bench.system\"/>\n";
    std::ofstream system(dir / "bench.system");
    system << "<?xml version=\"1.0\"?>\n<system rtosDir=\"" << RTOS_DIR << "\">\n"
           << "<node name=\"N1\" type=\"posix32\">\n<properties>\n";
    const std::string one = chain(depth - outerLevels);
    for (int i = 0; i < chains; ++i)
        system << one << "\n";
    system << "</properties>\n</node>\n</system>\n";
    system.close();
    return fs::file_size(dir / "bench.system");
}

std::uintmax_t bytesBelow(const fs::path& folder)
{
    std::uintmax_t bytes = 0;
    if (fs::exists(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                bytes += entry.file_size();
    return bytes;
}

// Runs the generator on the project; its processor time in seconds and its exit code.
std::pair<double, int> run(const fs::path& dir)
{
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(dir.c_str()) != 0 || !std::freopen("/dev/null", "w", stdout)
            || !std::freopen("/dev/null", "w", stderr))
            ::_exit(127);
        ::execl(GENERATOR, GENERATOR, "bench.tnx", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const double seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return {seconds, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

void measure(const fs::path& dir, int depth, int chains)
{
    fs::remove_all(dir / "Output");
    const std::uintmax_t read = writeProject(dir, depth, chains);
    const auto [seconds, exitCode] = run(dir);
    const std::uintmax_t written = bytesBelow(dir / "Output");
    std::printf("  depth %6d, %5d chains: read %9ju bytes, wrote %10ju (%5.1f times), %7.3f s%s\n",
                depth, chains, read, written, static_cast<double>(written) / static_cast<double>(read),
                seconds, exitCode == 0 ? "" : ", refused");
}

} // namespace

int main(int argc, char** argv)
{
    const int largest = argc > 1 ? std::atoi(argv[1]) : 1024;
    char pattern[] = "/tmp/bench-nesting-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = pattern;
    std::printf("one chain, deeper and deeper:\n");
    for (int depth : {8, 16, 32, 64, 128, 256, 257, 1000, 20000, 200000})
        measure(dir, depth, 1);
    std::printf("wide: more and more chains of the deepest nesting taken:\n");
    for (int chains = largest / 8; chains <= largest; chains *= 2)
        measure(dir, 256, chains);
    fs::remove_all(dir);
    return 0;
}
