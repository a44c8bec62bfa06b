#include "output/OutputLock.h"

#include "output/StagedOutputs.h"
#include "writes/StagedFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace {

// How deep below the output folder a run writes: `<group>/nodes/<member>`.
const int outputDepth = 3;

// Whether the entry is a folder, or of a kind that the file system does not tell.
bool mayBeFolder(const dirent& entry)
{
    return entry.d_type == DT_DIR || entry.d_type == DT_UNKNOWN;
}

// Removes the temporary files of staged writes that no process holds from the
// folder open as `fd` and from its folders down to `depth` levels below it; links
// are not followed. Closes the descriptor.
void removeLeftoversIn(int fd, int depth)
{
    DIR* const dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const bool temporary = StagedFile::isTemporaryName(name);
        if (name == "." || name == ".." || (!temporary && (depth == 0 || !mayBeFolder(*entry))))
            continue;
        struct stat info;
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(info.st_mode) && temporary) {
            StagedFile::removeIfAbandoned(::dirfd(dir), name);
        } else if (S_ISDIR(info.st_mode) && depth > 0) {
            const int folder = ::openat(::dirfd(dir), entry->d_name,
                                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (folder >= 0)
                removeLeftoversIn(folder, depth - 1);
        }
    }
    ::closedir(dir);
}

} // namespace

OutputLock::OutputLock(std::string folder)
    : m_folder(std::move(folder)), m_lockFile(m_folder + "/.lock")
{
    bool told = false;
    while (m_fd < 0) {
        const int fd = openLockFile();
        int locked = ::flock(fd, LOCK_EX | LOCK_NB);
        if (locked != 0 && errno == EWOULDBLOCK) {
            if (!told)
                std::cerr << "Loomwright: another run of the generator is writing " << m_folder
                          << "; waiting for it to end" << std::endl;
            told = true;
            while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
        }
        if (locked != 0) {
            const int error = errno;
            ::close(fd);
            release();
            throw outputFailure(m_lockFile, "Cannot lock the outputs", std::strerror(error));
        }
        if (holdsLockFile(fd))
            m_fd = fd;
        else
            ::close(fd);
    }
    removeLeftoversIn(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), outputDepth);
}

OutputLock::~OutputLock()
{
    release();
}

int OutputLock::openLockFile()
{
    const auto open = [this] {
        const int fd = ::open(m_lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EACCES)
            return fd;
        // A lock file left by another user's run that was killed: locks need no writing.
        const int readOnly = ::open(m_lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        errno = EACCES;
        return readOnly;
    };
    int fd = open();
    if (fd < 0 && errno == ENOENT) {
        if (::mkdir(m_folder.c_str(), 0777) == 0)
            m_madeFolder = true;
        else if (errno != EEXIST)
            throw outputFailure(m_folder, "Cannot make the folder", std::strerror(errno));
        fd = open();
    }
    if (fd < 0) {
        const int error = errno;
        release();
        throw outputFailure(m_lockFile, "Cannot lock the outputs", std::strerror(error));
    }
    return fd;
}

bool OutputLock::holdsLockFile(int fd) const
{
    struct stat held;
    struct stat named;
    return ::fstat(fd, &held) == 0 && ::lstat(m_lockFile.c_str(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void OutputLock::release()
{
    // Output removed while the run held it may hold another run's lock file by now.
    if (m_fd >= 0 && holdsLockFile(m_fd))
        ::unlink(m_lockFile.c_str());
    if (m_madeFolder)
        ::rmdir(m_folder.c_str());
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
