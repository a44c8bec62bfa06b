/*
 * Runs the program under test as a child process and hands back its exit code and both output
 * streams. The parent picks the capture files and forks; the child redirects its streams, enters
 * the folder, sets the limit and becomes the program. The parent reads the files only after the
 * child has ended. Files cannot fill up and block the child as unread pipes could.
 */
#include "ProgramRunner.h"
#include "TestFiles.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string mapsieveExecutable()
{
    return std::string(TOOLCHAIN_BIN_DIR) + "/Mapsieve";
}

[[noreturn]] void runChild(const std::vector<std::string>& arguments, const std::string& folder,
                           const std::string& outName, const std::string& errName,
                           rlim_t fileSizeLimit)
{
    const std::string program = mapsieveExecutable();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    // Both files are opened before chdir, so a relative name would still start from the caller's
    // folder.
    const int out = open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const rlimit limit{fileSizeLimit, fileSizeLimit};
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(folder.c_str()) != 0
        || (fileSizeLimit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0))
        _exit(127);
    execv(program.c_str(), argv.data());
    // Reached only if execv fails. _exit avoids running the test process's exit handlers and
    // flushing its copied buffers a second time.
    _exit(127);
}

} // namespace

ProgramResult runMapsieveProgram(const std::vector<std::string>& arguments,
                                 const std::string& folder, rlim_t fileSizeLimit)
{
    // The captured streams live beside the folder, so tests can check that folder's files.
    const std::string captureFolder = makeTempFolder();
    const std::string outName = captureFolder + "/stdout";
    const std::string errName = captureFolder + "/stderr";
    ProgramResult result;
    const pid_t child = fork();
    if (child == 0)
        runChild(arguments, folder, outName, errName, fileSizeLimit);
    int status = 0;
    // A child ended by a signal also lands here, and the result keeps exit code -1, which no real
    // exit can give.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        ADD_FAILURE() << "Mapsieve did not run to an exit";
        return result;
    }
    result.exitCode = WEXITSTATUS(status);
    result.out = readFile(outName);
    result.err = readFile(errName);
    return result;
}
