#include "writes/TemporaryFiles.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#ifndef O_PATH
#define O_PATH 0
#endif

namespace {

const int endingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGXCPU};

// The listed paths, one per slot, a free slot holding null. The signal handler reads
// them, so they change only while the signals are held back.
std::vector<char*> listedPaths;
// Free slots; room for all of them is kept, so freeing one allocates nothing.
std::vector<std::size_t> freeSlots;
std::unordered_map<std::string, std::size_t> slotOf;
// What a file system entry is, whatever its name: its device and inode, once known.
struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false;

    static Identity of(const struct stat& status) { return Identity{status.st_dev, status.st_ino, true}; }
    bool is(const struct stat& status) const
    {
        return known && status.st_dev == device && status.st_ino == inode;
    }
};

// A folder that an unfinished command did not make but made something in, held open
// while the command lives.
struct HeldFolder
{
    std::string path;
    int descriptor;
    Identity identity;
};

// An entry that an unfinished command made, or is about to make.
struct MadeEntry
{
    char* name;
    // The folder it lies in: the entry of that index, or for a negative number the
    // held folder numbered -1 - folder.
    long folder;
    Identity identity;
};

// What one unfinished command made, in the order it was listed. It changes only
// while the signals are held back.
struct Command
{
    const MadePathsTakenBack* owner;
    std::vector<MadeEntry> entries;
    std::vector<HeldFolder> heldFolders;
    // The folders that entries may lie in, by path: made ones and held ones.
    std::unordered_map<std::string, long> folderAt;
    std::unordered_multimap<std::string, std::size_t> entriesNamed;

    const Identity& folderIdentity(long folder) const
    {
        return folder < 0 ? heldFolders[std::size_t(-1 - folder)].identity : entries[std::size_t(folder)].identity;
    }
};
// The unfinished commands, the oldest first.
std::vector<std::unique_ptr<Command>> commands;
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

std::pair<std::string, std::string> folderAndName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

Command* commandOf(const MadePathsTakenBack* owner)
{
    for (const std::unique_ptr<Command>& command : commands) {
        if (command->owner == owner)
            return command.get();
    }
    return nullptr;
}

// Opens the folder of the command (as MadeEntry::folder numbers it) to look into,
// reached from the held folder through the folders made, none of them followed as a
// link and each still the one made; -1 when it cannot be. Async-signal-safe.
int openFolder(const Command& command, long folder)
{
    if (folder < 0)
        return ::fcntl(command.heldFolders[std::size_t(-1 - folder)].descriptor, F_DUPFD_CLOEXEC, 0);
    const MadeEntry& entry = command.entries[std::size_t(folder)];
    if (!entry.identity.known)
        return -1;
    const int parent = openFolder(command, entry.folder);
    if (parent < 0)
        return -1;
    const int descriptor = ::openat(parent, entry.name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(parent);
    struct stat status;
    if (descriptor >= 0 && (::fstat(descriptor, &status) != 0 || !entry.identity.is(status))) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Removes what the command made, the newest first: each entry that is still the one
// made, in its folder (a folder only when it is empty). Async-signal-safe.
void takeBack(const Command& command)
{
    long openNumber = 0;
    int open = -1;
    bool opened = false;
    for (std::size_t index = command.entries.size(); index-- > 0;) {
        const MadeEntry& entry = command.entries[index];
        if (!entry.identity.known)
            continue;
        if (!opened || openNumber != entry.folder) {
            if (open >= 0)
                ::close(open);
            open = openFolder(command, entry.folder);
            openNumber = entry.folder;
            opened = true;
        }
        struct stat status;
        if (open >= 0 && ::fstatat(open, entry.name, &status, AT_SYMLINK_NOFOLLOW) == 0 && entry.identity.is(status))
            ::unlinkat(open, entry.name, S_ISDIR(status.st_mode) ? AT_REMOVEDIR : 0);
    }
    if (open >= 0)
        ::close(open);
}

// Forgets the command, leaving what it made.
void unlistCommand(const MadePathsTakenBack* owner)
{
    for (auto command = commands.begin(); command != commands.end(); ++command) {
        if ((*command)->owner != owner)
            continue;
        for (const MadeEntry& entry : (*command)->entries)
            std::free(entry.name);
        for (const HeldFolder& folder : (*command)->heldFolders)
            ::close(folder.descriptor);
        commands.erase(command);
        return;
    }
}

// Whether a command listed an entry of the name: only then may a file that takes its
// place be one.
bool listedByName(const std::string& path)
{
    const std::string name = folderAndName(path).second;
    for (const std::unique_ptr<Command>& command : commands) {
        if (command->entriesNamed.count(name) != 0)
            return true;
    }
    return false;
}

// The file that a temporary file has just put at path is the entry that a command
// listed at that place, if any.
void noteTakenPlace(const std::string& path)
{
    if (!listedByName(path))
        return;
    const auto [folderPath, name] = folderAndName(path);
    struct stat folder;
    struct stat file;
    if (::stat(folderPath.c_str(), &folder) != 0 || ::lstat(path.c_str(), &file) != 0)
        return;
    for (const std::unique_ptr<Command>& command : commands) {
        const auto named = command->entriesNamed.equal_range(name);
        for (auto entry = named.first; entry != named.second; ++entry) {
            MadeEntry& made = command->entries[entry->second];
            if (command->folderIdentity(made.folder).is(folder))
                made.identity = Identity::of(file);
        }
    }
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
    for (auto command = commands.rbegin(); command != commands.rend(); ++command)
        takeBack(**command);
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
    noteTakenPlace(newPath);
    return 0;
}

int link(const std::string& path, const std::string& newPath)
{
    const ListChange change;
    if (::link(path.c_str(), newPath.c_str()) != 0)
        return errno;
    ::unlink(path.c_str());
    unlist(path);
    noteTakenPlace(newPath);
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
    unlistCommand(this);
}

void MadePathsTakenBack::add(const std::string& path)
{
    const ListChange change;
    Command* command = commandOf(this);
    if (!command) {
        commands.push_back(std::make_unique<Command>());
        command = commands.back().get();
        command->owner = this;
    }
    const auto [folderPath, name] = folderAndName(path);
    long folder = 0;
    const auto known = command->folderAt.find(folderPath);
    if (known != command->folderAt.end()) {
        folder = known->second;
    } else {
        // A folder that was there before: held from now on.
        const int descriptor = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat status;
        if (descriptor < 0)
            return;
        if (::fstat(descriptor, &status) != 0) {
            ::close(descriptor);
            return;
        }
        try {
            command->heldFolders.push_back(HeldFolder{folderPath, descriptor, Identity::of(status)});
        } catch (...) {
            ::close(descriptor);
            throw;
        }
        folder = -long(command->heldFolders.size());
        command->folderAt.emplace(folderPath, folder);
    }
    struct stat status;
    const bool exists = ::lstat(path.c_str(), &status) == 0;
    char* const copy = ::strdup(name.c_str());
    if (!copy)
        throw std::bad_alloc();
    try {
        command->entries.push_back(MadeEntry{copy, folder, exists ? Identity::of(status) : Identity()});
    } catch (...) {
        std::free(copy);
        throw;
    }
    const std::size_t index = command->entries.size() - 1;
    command->entriesNamed.emplace(name, index);
    if (exists && S_ISDIR(status.st_mode))
        command->folderAt[path] = long(index);
}

void MadePathsTakenBack::removeAll()
{
    const ListChange change;
    if (const Command* command = commandOf(this))
        takeBack(*command);
    unlistCommand(this);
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
