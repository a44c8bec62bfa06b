#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A program started in the background, its standard output and error going to
// files, that a test waits for at a stop point, signals, and waits for to its end.
// It leaves no core file.
class BackgroundProgram
{
public:
    // Starts the program (argument 0 is its path) in the folder, with the extra
    // environment variables ("NAME=value").
    BackgroundProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder, const std::vector<std::string>& environment = {});
    // Kills a program that still runs, and waits for it.
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    // Waits until the program has stopped itself (SIGSTOP); false when it ended instead.
    bool waitUntilStopped();
    // Sends the signal to the program's main thread, then SIGCONT, so that a stopped
    // program takes it where it stopped.
    void signal(int signalNumber);
    // Waits for the end.
    void wait();
    // Whether it has ended, without waiting.
    bool ended();

    // After the end: the exit code, or -1 when a signal ended it.
    int exitCode() const { return m_exitCode; }
    // After the end: the signal that ended it, or 0.
    int endSignal() const { return m_endSignal; }
    // What it has written so far.
    std::string out() const;
    std::string err() const;

private:
    void record(int status);

    std::string m_captureDir;
    pid_t m_pid = -1;
    int m_exitCode = -1;
    int m_endSignal = 0;
};

// The stop points of test builds: a program linked with the library
// `file_writes_stop_points` stops itself right before its n-th rename, its n-th
// flush of files to the disk, or the making of its n-th temporary file, when started
// with this variable in its environment.
std::string stopAtRename(int n);
std::string stopAtFlush(int n);
std::string stopAtTemporary(int n);
