// Feeds arbitrary bytes to a whole Loomwright run (the posix32 flavour) as its project.
// A text that holds "<project" stands for the project file, beside the sample project's
// system description; any other text stands for the system description, beside a
// project file that names it. "@RTOS_DIR@" stands for the sample installation, as in
// the fixtures; the project's folder is the working folder, so a relative rtosDir such
// as "p.tnx" names the project file. Every run starts without an Output folder.
// Refusals are expected; crashes, hangs and sanitizer findings are not, nor a failed
// run that leaves any output but an empty Makefile, nor a complete run whose Makefile
// names an installation that is no folder.
#include "model/CommandLine.h"
#include "model/Flavour.h"

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* const projectText =
    "<?xml version=\"1.0\"?>\n<project systemRelativePath=\"Configuration/p.system\"/>\n";
std::string folder;
std::string programPath;
std::string sampleSystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string withInstallation(std::string text)
{
    const std::string placeholder = "@RTOS_DIR@";
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + sizeof(SAMPLE_RTOS_DIR) - 1))
        text.replace(at, placeholder.size(), SAMPLE_RTOS_DIR);
    return text;
}

// A failed run leaves nothing but the empty Makefile of an installation it refused.
bool onlyAnEmptyMakefile()
{
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator("Output", error))
        if (!entry.is_directory() && (entry.path() != "Output/Makefile" || entry.file_size() != 0))
            return false;
    return true;
}

// The installation that a complete run's Makefile builds with is a folder.
bool makefileNamesAFolder()
{
    const std::string makefile = readFile("Output/Makefile");
    const std::string key = "\nQEL_PLATFORM_DIR=";
    const auto at = makefile.find(key);
    if (at == std::string::npos)
        return false;
    const auto from = at + key.size();
    return fs::is_directory(makefile.substr(from, makefile.find('\n', from) - from));
}

void removeFolder()
{
    fs::remove_all(folder);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    // The schema lies beside the program, which a run finds through its name.
    char* program = ::realpath((*argv)[0], nullptr);
    char made[] = "/tmp/loomwright-fuzz-XXXXXX";
    if (!program || !mkdtemp(made) || chdir(made) != 0)
        std::abort();
    folder = made;
    std::atexit(removeFolder);
    programPath = program;
    std::free(program);
    sampleSystem = withInstallation(readFile(FIXTURES_DIR "/projects/sample/Configuration/sample.system"));
    fs::create_directory("Configuration");
    // The progress lines and messages of every run are no finding.
    std::cout.setstate(std::ios::badbit);
    std::cerr.setstate(std::ios::badbit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = withInstallation(std::string(reinterpret_cast<const char*>(data), size));
    const bool isProject = text.find("<project") != std::string::npos;
    writeFile("p.tnx", isProject ? text : projectText);
    writeFile("Configuration/p.system", isProject ? sampleSystem : text);
    fs::remove_all("Output");
    char* argv[] = {programPath.data(), const_cast<char*>("p.tnx"), nullptr};
    const int exitCode = runLoomwright(Flavour::posix32(), 2, argv);
    if (exitCode != 0 && !onlyAnEmptyMakefile())
        std::abort();
    if (exitCode == 0 && !makefileNamesAFolder())
        std::abort();
    return 0;
}
