#include "FolderRun.h"
#include "SmallFileSystem.h"
#include "TestFiles.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>

namespace {

// The exit code of the child that found no way to mount a file system.
constexpr int cannotMount = 77;
constexpr rlim_t smallFileSizeLimit = 200;
// Fills the full file system; not part of what the folder holds afterwards.
const char fillerName[] = ".filler";

// The names of folders end in "/", those of links in "@" (a link's contents are its
// target).
bool isFolderName(const std::string& name)
{
    return !name.empty() && name.back() == '/';
}

bool isLinkName(const std::string& name)
{
    return !name.empty() && name.back() == '@';
}

bool writeText(const std::string& fileName, const std::string& text)
{
    std::ofstream file(fileName, std::ios::binary);
    file << text;
    file.close();
    return file.good();
}

bool makeFiles(const std::string& folder, const std::map<std::string, std::string>& files)
{
    for (const auto& [name, contents] : files) {
        const std::string path = folder + "/" + name;
        const bool made = isFolderName(name) ? mkdir(path.c_str(), 0755) == 0
            : isLinkName(name) ? symlink(contents.c_str(), path.substr(0, path.size() - 1).c_str()) == 0
                               : writeText(path, contents);
        if (!made)
            return false;
    }
    return true;
}

// What the folder holds (one level), the filler of a full file system left out.
std::map<std::string, std::string> filesIn(const std::string& folder)
{
    std::map<std::string, std::string> files;
    DIR* dir = opendir(folder.c_str());
    while (const dirent* entry = dir ? readdir(dir) : nullptr) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name == fillerName)
            continue;
        const std::string path = folder + "/" + name;
        struct stat status;
        char target[4096];
        const ssize_t targetLength = readlink(path.c_str(), target, sizeof target);
        if (targetLength >= 0)
            files[name + "@"] = std::string(target, static_cast<size_t>(targetLength));
        else if (lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            files[name + "/"] = "";
        else
            files[name] = readFile(path);
    }
    if (dir)
        closedir(dir);
    return files;
}

// Runs in a child process, so that its mounts and limits end with it; leaves the
// program's output and a copy of the folder in the result folder.
[[noreturn]] void runAndRecord(const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& filesBefore,
                               OutputFileSystem fileSystem, const std::string& resultFolder)
{
    const std::string folder = resultFolder + "/folder";
    if (mkdir(folder.c_str(), 0755) != 0)
        _exit(1);
    const bool full = fileSystem == OutputFileSystem::Full;
    std::optional<SmallFileSystem> small;
    if (full && !small.emplace(folder, "64k").mounted())
        _exit(cannotMount);
    if (!makeFiles(folder, filesBefore))
        _exit(1);
    std::optional<Filler> filler;
    if (full)
        filler.emplace(folder + "/" + fillerName);
    const ProgramResult result = runMapsieveProgram(
        arguments, folder,
        fileSystem == OutputFileSystem::FileSizeLimit ? smallFileSizeLimit : RLIM_INFINITY);
    const bool recorded = mkdir((resultFolder + "/after").c_str(), 0755) == 0
        && makeFiles(resultFolder + "/after", filesIn(folder))
        && writeText(resultFolder + "/exitcode", std::to_string(result.exitCode))
        && writeText(resultFolder + "/stdout", result.out)
        && writeText(resultFolder + "/stderr", result.err);
    _exit(recorded ? 0 : 1);
}

} // namespace

FolderRun runMapsieveInFolder(const std::vector<std::string>& arguments,
                              const std::map<std::string, std::string>& filesBefore,
                              OutputFileSystem fileSystem)
{
    const std::string resultFolder = makeTempFolder();
    FolderRun run;
    const pid_t child = fork();
    if (child == 0)
        runAndRecord(arguments, filesBefore, fileSystem, resultFolder);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        ADD_FAILURE() << "the run's child process did not end normally";
        return run;
    }
    if (WEXITSTATUS(status) == cannotMount)
        return run;
    run.ran = true;
    if (WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the run's child process could not prepare or record the run";
        return run;
    }
    run.result.exitCode = std::stoi(readFile(resultFolder + "/exitcode"));
    run.result.out = readFile(resultFolder + "/stdout");
    run.result.err = readFile(resultFolder + "/stderr");
    run.filesAfter = filesIn(resultFolder + "/after");
    return run;
}
