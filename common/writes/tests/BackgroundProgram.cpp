/*
 * Runs a program as a forked child and turns what waitpid reports into an exit code or an ending
 * signal. The constructor sends the child's output to two files in a fresh temporary folder, which
 * out() and err() read back whole at each call. m_pid is the shared state: positive while the
 * child has not been reaped, -1 from then on, when signals and waits do nothing. Each wait that
 * finds the end passes its status to record(), and the destructor kills and reaps a child still
 * there before it removes the folder.
 */
#include "BackgroundProgram.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

BackgroundProgram::BackgroundProgram(const std::string& program,
                                     const std::vector<std::string>& arguments,
                                     const std::string& folder,
                                     const std::vector<std::string>& environment)
{
    std::string capture = (std::filesystem::temp_directory_path() / "program-XXXXXX").string();
    if (!::mkdtemp(&capture[0]))
        throw std::runtime_error("cannot create a temporary folder");
    m_captureDir = capture;
    const std::string outFile = m_captureDir + "/out";
    const std::string errFile = m_captureDir + "/err";
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of words, so they are taken only once that vector has
    // its final size.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    // putenv keeps the pointer it is given rather than a copy, so the child needs writable strings
    // that last until execv.
    std::vector<std::string> variables = environment;

    m_pid = ::fork();
    if (m_pid == 0) {
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const rlimit noCore{0, 0};
        // Exit code 126 tells a failed setup, 127 below a failed execv. _exit leaves the parent's
        // exit handlers and buffered output, copied by the fork, alone.
        if (out < 0 || err < 0 || ::chdir(folder.c_str()) != 0 || ::setrlimit(RLIMIT_CORE, &noCore) != 0)
            ::_exit(126);
        for (std::string& variable : variables)
            ::putenv(&variable[0]);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    if (m_pid < 0)
        throw std::runtime_error("cannot start " + program);
}

BackgroundProgram::~BackgroundProgram()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        wait();
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_captureDir, ignored);
}

bool BackgroundProgram::waitUntilStopped()
{
    int status = 0;
    // WUNTRACED makes waitpid return for a stop too; a call that fails, as when a signal
    // interrupts it, is repeated.
    while (m_pid > 0 && ::waitpid(m_pid, &status, WUNTRACED) < 0) {
    }
    if (WIFSTOPPED(status))
        return true;
    record(status);
    return false;
}

void BackgroundProgram::signal(int signalNumber)
{
    // To the main thread, which writes the files and stopped itself there. Sent to the
    // whole program, the signal would go to whichever thread runs first after SIGCONT,
    // and reach the writer only later, passed on, once it may have gone a step further.
    if (m_pid > 0) {
        ::syscall(SYS_tgkill, m_pid, m_pid, signalNumber);
        ::kill(m_pid, SIGCONT);
    }
}

void BackgroundProgram::wait()
{
    int status = 0;
    while (m_pid > 0 && ::waitpid(m_pid, &status, 0) < 0) {
    }
    record(status);
}

bool BackgroundProgram::ended()
{
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child runs or is stopped, so m_pid stays positive.
    if (m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == m_pid)
        record(status);
    return m_pid < 0;
}

void BackgroundProgram::record(int status)
{
    if (m_pid < 0)
        return;
    // Once reaped, the process number may be given to another process, so it is forgotten here. An
    // exit with 3 gives 3 and 0; an end by SIGTERM gives -1 and SIGTERM.
    m_pid = -1;
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_endSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

std::string BackgroundProgram::out() const
{
    return readWhole(m_captureDir + "/out");
}

std::string BackgroundProgram::err() const
{
    return readWhole(m_captureDir + "/err");
}

std::string stopAtRename(int n)
{
    return "STOP_AT_RENAME=" + std::to_string(n);
}

std::string stopAtFlush(int n)
{
    return "STOP_AT_FLUSH=" + std::to_string(n);
}

std::string stopAtTemporary(int n)
{
    return "STOP_AT_TEMPORARY=" + std::to_string(n);
}
