/*
 * Runs a program as a child process for a test and hands back its exit code with everything it
 * wrote, and prepares and inspects the folders such a run works on. Output goes to files in a
 * temporary folder instead of pipes, so a program that writes a lot can't block while nobody
 * reads. The files are read only after the child has ended and before the folder goes away with
 * its TempDir.
 */
#include "ProgramRun.h"

#include "OwnerPermissions.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Ends the child that was to become the program with the exit code of a shell that
// cannot start it, saying why on standard error (the run's captured error, once it
// is in place), so that a test that fails this way tells the cause.
[[noreturn]] void failStart(const std::string& program, const std::string& step, int exitCode)
{
    const std::string message = "runProgram: " + program + ": " + step + ": " + std::strerror(errno) + "\n";
    // Written straight to descriptor 2, because _exit flushes no streams. Ending that way also
    // keeps the child from running the exit handlers it inherited from the test process.
    const ssize_t written = ::write(2, message.data(), message.size());
    (void)written;
    ::_exit(exitCode);
}

} // namespace

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const fs::path& workDir, const RunOptions& options)
{
    TempDir capture;
    const std::string outFile = (capture.path() / "out").string();
    const std::string errFile = (capture.path() / "err").string();
    std::vector<std::string> words = {options.argumentZero.empty() ? program : options.argumentZero};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers refer to the characters inside words, so words must not change or go away
    // before execv has used them.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        // Opened before the folder, the privileges and the size limit change, so none of these can
        // get in the way of the capture.
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0)
            failStart(program, "cannot open the files that capture its output", 126);
        // This comes before execv, which doesn't search PATH, so a relative program path is
        // resolved against workDir.
        if (::chdir(workDir.c_str()) != 0)
            failStart(program, "cannot enter " + workDir.string(), 126);
        if (options.unprivileged && obeyPermissionBits() != 0)
            failStart(program, "cannot drop the capabilities of the superuser", 126);
        // Zero means no limit. Otherwise soft and hard limit are equal, so an unprivileged program
        // can't raise it again; the files that capture its output fall under it too.
        const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
        if (options.fileSizeLimit != 0 && ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            failStart(program, "cannot set its file-size limit", 126);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(program.c_str(), argv.data());
        // Reached only when execv fails. Descriptor 2 is the capture file by now, so the message
        // appears in the result's err, with exit code 127.
        failStart(program, "cannot execute it", 127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ProgramResult result;
    // A child ended by a signal has no exit code and is reported as -1, which no normal exit can
    // give.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(outFile);
    result.err = readFile(errFile);
    return result;
}

fs::path binDir()
{
    return fs::path(TOOLCHAIN_BIN_DIR);
}

std::string generatorPath(const std::string& flavour)
{
    return (binDir() / ("Loomwright-" + flavour)).string();
}

TempDir::TempDir()
{
    // mkdtemp replaces the X characters in place, so the string has to be writable and holds the
    // real name afterwards.
    std::string pattern = (fs::temp_directory_path() / "loomwright-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    // Symbolic links in the path are resolved, so it compares equal to paths that a program
    // reports in resolved form.
    m_path = fs::canonical(pattern);
}

TempDir::~TempDir()
{
    // The overload with an error code is used so that a failed removal doesn't throw out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

fs::path copyFixture(const std::string& name, const fs::path& dir)
{
    const fs::path target = dir / name;
    fs::copy(fs::path(LOOMWRIGHT_TEST_DATA) / name, target, fs::copy_options::recursive);
    return target;
}

// The project file refers to the system file by a path relative to itself, so the Configuration
// folder and both file names have to stay in step with that text.
fs::path writeProject(const fs::path& dir, const std::string& name, const std::string& systemXml)
{
    fs::create_directories(dir / "Configuration");
    writeFile(dir / (name + ".tnx"),
              "<?xml version=\"1.0\"?>\n<project systemRelativePath=\"Configuration/" + name
                  + ".system\"/>\n");
    writeFile(dir / "Configuration" / (name + ".system"), systemXml);
    return dir / (name + ".tnx");
}

// A file that can't be opened reads as empty text, the same as an empty file.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Keys are relative to the folder, so snapshots of two different places can be compared directly.
// A folder that doesn't exist gives an empty map, just like an empty one; subfolders get an entry
// of their own, so even empty ones count.
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    if (!fs::exists(folder))
        return entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(entry.path(), folder).string();
        entries[relative] = entry.is_directory() ? std::string("<folder>") : readFile(entry.path());
    }
    return entries;
}

// The search goes on behind the inserted text, so replacing a with aa ends instead of matching its
// own result. The text to find must not be empty, as that matches at every position and the loop
// would not finish.
std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
