#pragma once

#include <csignal>
#include <string>

// The temporary files that the process has made and not yet put in place or removed.
// They are listed where a signal handler can read them, so that a program ended by a
// signal takes its temporary files along (removeTemporaryFilesOnSignals()). Each
// change of the list holds those signals back for its few instructions, so a file is
// never made without being listed, nor renamed or removed while still listed.
namespace temporaryFiles {

// Makes a new file from the pattern, whose last six characters are "XXXXXX" and are
// replaced by those of the file's name, and lists it. Returns the open descriptor
// (closed on exec), or -1 with errno set.
int create(std::string& pattern);
// Renames a listed file and takes it off the list; 0, or the error of the rename
// (the file then stays listed).
int rename(const std::string& path, const std::string& newPath);
// Gives a listed file the new name by a link, which fails where anything has that
// name, then removes the file's own name and takes it off the list; 0, or the error
// of the link (the file then stays listed).
int link(const std::string& path, const std::string& newPath);
// Removes a listed file and takes it off the list.
void remove(const std::string& path);

} // namespace temporaryFiles

// The files and folders that a command of many steps has made so far, which it takes
// back when it fails (removeAll()), and which the signals after which the temporary
// files go (removeTemporaryFilesOnSignals()) take back too, after those files, when
// they end the program before the command has finished. Taking back removes only
// what the command made, the newest first: each entry is known by its device and
// inode, and by the folder it lies in, itself one the command made or the folder
// that held the first of them, which the object holds open. An entry is removed only
// while it is still the one made, in a folder still reached from there without
// following a link; a link is removed itself, never what it leads to, and a folder
// only when it is empty by then, so that whatever else came to lie in it stays. A
// path listed before it is made (a file that a save is about to write) gets its
// identity when a temporary file takes its place (temporaryFiles::rename and
// temporaryFiles::link), and so does a listed file that a save replaces. The entries
// are listed where the signal handler reads them; a path made and listed while
// TemporaryFileSignalsHeld lives is never made without being listed. When the
// command has finished, the object goes and what it made stays. For the thread that
// writes the files.
class MadePathsTakenBack
{
public:
    MadePathsTakenBack() = default;
    // Unlists the paths, which stay.
    ~MadePathsTakenBack();
    MadePathsTakenBack(const MadePathsTakenBack&) = delete;
    MadePathsTakenBack& operator=(const MadePathsTakenBack&) = delete;

    // Lists a path that the command has made, or is about to make; a path whose
    // folder neither the command made nor exists cannot be taken back and is not
    // listed.
    void add(const std::string& path);
    // Removes the paths listed, the newest first, and unlists them.
    void removeAll();
};

// From now on SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE and SIGXCPU remove the listed
// temporary files first, then end the program as they would have without (so its exit
// status still tells the signal); a signal that the program was started to ignore
// stays ignored. For programs whose files are all written by one thread, which calls
// it first thing in main: a signal that reaches another thread is passed on to that
// one, so that it takes effect only where the writing thread lets it.
void removeTemporaryFilesOnSignals();

// What else those signals do before they end the program, before the temporary
// files go: an action of the program's own (null for none), which runs in the
// signal handler of the writing thread and so must be async-signal-safe.
void setActionOnEndingSignals(void (*action)());

// Holds back, in the calling thread and for as long as it lives, the signals after
// which removeTemporaryFilesOnSignals() removes the temporary files: a program that
// puts several files in their places, all of them or none, holds them meanwhile, so
// that such a signal ends it only once every file has taken its place.
class TemporaryFileSignalsHeld
{
public:
    TemporaryFileSignalsHeld();
    ~TemporaryFileSignalsHeld();
    // In a child process forked while they are held, before it runs its
    // program: lets it take the signals as the thread did before they were held, ended
    // by them as its program will be rather than by the handler of this one.
    void releaseInChild() const;
    TemporaryFileSignalsHeld(const TemporaryFileSignalsHeld&) = delete;
    TemporaryFileSignalsHeld& operator=(const TemporaryFileSignalsHeld&) = delete;

private:
    sigset_t m_previous;
};
