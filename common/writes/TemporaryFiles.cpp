#include "writes/TemporaryFiles.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

const int endingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGXCPU};

// The listed paths, one per slot, a free slot holding null. The signal handler reads
// them, so they change only while the signals are held back.
std::vector<char*> listedPaths;
// Free slots; room for all of them is kept, so freeing one allocates nothing.
std::vector<std::size_t> freeSlots;
std::unordered_map<std::string, std::size_t> slotOf;
// The paths that unfinished commands made, in the order they were listed, each with
// the object that listed it; they change only while the signals are held back.
struct MadePath
{
    const MadePathsTakenBack* owner;
    char* path;
};
std::vector<MadePath> madePaths;
std::mutex listMutex;
// The thread that writes the files and takes the ending signals.
pthread_t signalledThread;
// The program's own action before those signals end it.
std::atomic<void (*)()> endingAction{nullptr};

sigset_t endingSignalSet()
{
    sigset_t set;
    ::sigemptyset(&set);
    for (const int signalNumber : endingSignals)
        ::sigaddset(&set, signalNumber);
    return set;
}

// Holds the ending signals back in the calling thread, and keeps other threads out
// of the list, while it lives.
class ListChange
{
public:
    ListChange()
    {
        const sigset_t set = endingSignalSet();
        ::pthread_sigmask(SIG_BLOCK, &set, &m_previous);
        listMutex.lock();
    }
    ~ListChange()
    {
        listMutex.unlock();
        ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    ListChange(const ListChange&) = delete;
    ListChange& operator=(const ListChange&) = delete;

private:
    sigset_t m_previous;
};

std::size_t takeSlot()
{
    if (freeSlots.empty()) {
        listedPaths.push_back(nullptr);
        freeSlots.reserve(listedPaths.size());
        return listedPaths.size() - 1;
    }
    const std::size_t slot = freeSlots.back();
    freeSlots.pop_back();
    return slot;
}

void freeSlot(std::size_t slot)
{
    std::free(listedPaths[slot]);
    listedPaths[slot] = nullptr;
    freeSlots.push_back(slot);
}

void unlist(const std::string& path)
{
    const auto listed = slotOf.find(path);
    if (listed == slotOf.end())
        return;
    freeSlot(listed->second);
    slotOf.erase(listed);
}

// Removes a path that a command made: a folder only when it is empty, a file or a
// link itself. Async-signal-safe.
void takeBack(const char* path)
{
    if (::rmdir(path) != 0 && errno == ENOTDIR)
        ::unlink(path);
}

// Unlists the paths of the owner, applying apply (when given) to each of them
// first, the newest first.
void unlistMadePaths(const MadePathsTakenBack* owner, void (*apply)(const char*))
{
    for (auto made = madePaths.rbegin(); made != madePaths.rend(); ++made) {
        if (made->owner == owner && apply)
            apply(made->path);
    }
    const auto kept = std::remove_if(madePaths.begin(), madePaths.end(), [owner](const MadePath& made) {
        if (made.owner != owner)
            return false;
        std::free(made.path);
        return true;
    });
    madePaths.erase(kept, madePaths.end());
}

extern "C" void removeListedFilesAndEnd(int signalNumber)
{
    // Only the writing thread reads the list, where it does not hold the signal back
    // for a change of the list or a write that must not be cut short.
    if (!::pthread_equal(::pthread_self(), signalledThread)) {
        ::pthread_kill(signalledThread, signalNumber);
        return;
    }
    if (void (*const action)() = endingAction.load())
        action();
    for (const char* path : listedPaths) {
        if (path)
            ::unlink(path);
    }
    // After the temporary files, which may lie in the folders made.
    for (auto made = madePaths.rbegin(); made != madePaths.rend(); ++made)
        takeBack(made->path);
    // Held back until the handler returns, the signal then ends the program.
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

} // namespace

namespace temporaryFiles {

int create(std::string& pattern)
{
    const ListChange change;
    const std::size_t slot = takeSlot();
    char* const path = ::strdup(pattern.c_str());
    if (!path) {
        freeSlot(slot);
        errno = ENOMEM;
        return -1;
    }
    listedPaths[slot] = path;
    const int fd = ::mkostemp(path, O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        freeSlot(slot);
        errno = error;
        return -1;
    }
    try {
        slotOf.emplace(path, slot);
        pattern = path;
    } catch (...) {
        ::close(fd);
        ::unlink(path);
        freeSlot(slot);
        throw;
    }
    return fd;
}

int rename(const std::string& path, const std::string& newPath)
{
    const ListChange change;
    if (::rename(path.c_str(), newPath.c_str()) != 0)
        return errno;
    unlist(path);
    return 0;
}

void remove(const std::string& path)
{
    const ListChange change;
    ::unlink(path.c_str());
    unlist(path);
}

} // namespace temporaryFiles

MadePathsTakenBack::~MadePathsTakenBack()
{
    const ListChange change;
    unlistMadePaths(this, nullptr);
}

void MadePathsTakenBack::add(const std::string& path)
{
    const ListChange change;
    char* const copy = ::strdup(path.c_str());
    if (!copy)
        throw std::bad_alloc();
    try {
        madePaths.push_back(MadePath{this, copy});
    } catch (...) {
        std::free(copy);
        throw;
    }
}

void MadePathsTakenBack::removeAll()
{
    const ListChange change;
    unlistMadePaths(this, takeBack);
}

void removeTemporaryFilesOnSignals()
{
    signalledThread = ::pthread_self();
    struct sigaction action = {};
    action.sa_handler = removeListedFilesAndEnd;
    action.sa_mask = endingSignalSet();
    for (const int signalNumber : endingSignals) {
        struct sigaction current = {};
        if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

void setActionOnEndingSignals(void (*action)())
{
    endingAction.store(action);
}

TemporaryFileSignalsHeld::TemporaryFileSignalsHeld()
{
    const sigset_t set = endingSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &m_previous);
}

TemporaryFileSignalsHeld::~TemporaryFileSignalsHeld()
{
    ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

void TemporaryFileSignalsHeld::releaseInChild() const
{
    // The child shares none of this program's files or builds: a signal before it runs
    // its program ends it as that program would, not by this program's handler.
    for (const int signalNumber : endingSignals) {
        struct sigaction current = {};
        if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == removeListedFilesAndEnd)
            ::signal(signalNumber, SIG_DFL);
    }
    ::sigprocmask(SIG_SETMASK, &m_previous, nullptr);
}
