// Generates nm listings of growing size, runs the Mapsieve executable on each (report to
// /dev/null, linker-instruction file into a temporary folder) and prints the time per run
// and per symbol, so the growth can be read off directly.
//
// Two shapes of listing: a node image whose million symbols hold the bounds of 1000 tasks
// and 100 groups, and a listing made of nothing but section bounds (one task per four
// symbols), the worst case for the tables, the report and the XML file.
//
// Usage: mapsieve-bench [largest symbol count, default 1000000]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct ListingShape
{
    const char* description;
    unsigned long tasks;    // 0: one task per four symbols
    unsigned long groups;
};

std::vector<std::string> sectionSymbols(unsigned long tasks, unsigned long groups)
{
    std::vector<std::string> names;
    for (const char* kind : {"DATA", "BSS"}) {
        for (unsigned long task = 0; task < tasks; ++task) {
            for (const char* bound : {"START", "END"})
                names.push_back("_ZQ_" + std::string(kind) + "_TASK_" + std::to_string(task) + "_" + bound);
        }
        for (unsigned long group = 0; group < groups; ++group) {
            for (const char* bound : {"START", "END"})
                names.push_back("_ZQ_GROUP_" + std::string(kind) + "_group_" + std::to_string(group) + "_" + bound);
        }
    }
    return names;
}

// Spreads the section symbols evenly among ordinary function symbols.
void writeListing(const std::string& fileName, unsigned long symbols, const ListingShape& shape)
{
    const std::vector<std::string> sections =
        sectionSymbols(shape.tasks ? shape.tasks : symbols / 4, shape.groups);
    std::FILE* file = std::fopen(fileName.c_str(), "w");
    if (!file) {
        std::perror(fileName.c_str());
        std::exit(1);
    }
    const unsigned long spacing = sections.empty() ? symbols : std::max(1ul, symbols / sections.size());
    unsigned long address = 0x1000;
    size_t nextSection = 0;
    for (unsigned long line = 0; line < symbols; ++line) {
        if (line % spacing == 0 && nextSection < sections.size())
            std::fprintf(file, "%016lx D %s\n", address, sections[nextSection++].c_str());
        else
            std::fprintf(file, "%016lx T function_%lu\n", address, line);
        address += 0x10 + (line % 7) * 0x20;
    }
    std::fclose(file);
}

std::string mapsieveExecutable()
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::perror("readlink");
        std::exit(1);
    }
    const std::string path(self, static_cast<size_t>(length));
    return path.substr(0, path.rfind('/')) + "/Mapsieve";
}

double runMilliseconds(const std::vector<std::string>& arguments)
{
    const std::string program = mapsieveExecutable();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const int nullDevice = open("/dev/null", O_WRONLY);
        dup2(nullDevice, 1);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "Mapsieve failed (status %d)\n", status);
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(end - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const unsigned long largest = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    char folderPattern[] = "/tmp/bench-mapsieve-XXXXXX";
    if (!mkdtemp(folderPattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = folderPattern;
    const std::string listing = folder + "/image.nm";
    const std::string output = folder + "/sections.xml";

    for (const ListingShape& shape : {ListingShape{"node image with 1000 tasks and 100 groups", 1000, 100},
                                      ListingShape{"section bounds only", 0, 0}}) {
        std::printf("%s:\n", shape.description);
        for (unsigned long symbols = largest / 4; symbols <= largest; symbols *= 2) {
            writeListing(listing, symbols, shape);
            for (const char* version : {"1", "2"}) {
                const double ms = runMilliseconds({"-v", version, "-m", listing, "-o", output});
                std::printf("  %8lu symbols, format %s: %8.1f ms, %6.0f ns per symbol\n", symbols,
                            version, ms, ms * 1e6 / static_cast<double>(symbols));
            }
        }
    }
    std::remove(listing.c_str());
    std::remove(output.c_str());
    rmdir(folder.c_str());
    return 0;
}
