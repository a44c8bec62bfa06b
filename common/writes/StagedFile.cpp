#include "writes/StagedFile.h"

#include "writes/TemporaryFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>

namespace {

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The permissions a new file gets from open(): all reading and writing the
// process's file-creation mask allows.
mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Sets `mode` to the permissions the file's new contents get: those of the file
// they replace, or a new file's. Returns 0, or the error that forbids replacing the
// file. No mode stands for an error: a file without permission bits that the
// process may still write (as root does) keeps having none, and under a umask of
// 0777 a new file gets none.
int replacementMode(const std::string& path, mode_t& mode)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return errno;
    } else if (S_ISDIR(info.st_mode)) {
        return EISDIR;
    } else if (S_ISREG(info.st_mode)) {
        if (::access(path.c_str(), W_OK) != 0)
            return errno;
        mode = info.st_mode & 07777;
        return 0;
    }
    mode = newFileMode();
    return 0;
}

// Sets `mode` to a new file's permissions; returns 0, or the error that forbids
// making the file: EEXIST while anything, a link too, has its name.
int creationMode(const std::string& path, mode_t& mode)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    mode = newFileMode();
    return 0;
}

// Locks the open temporary file for as long as a duplicate of its descriptor,
// returned in `lock`, stays open; 0, or the error.
int lockTemporary(int fd, int& lock)
{
    if (::flock(fd, LOCK_EX) != 0)
        return errno;
    lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return lock < 0 ? errno : 0;
}

// A clean-up of leftovers that locks a temporary file between its making and its
// locking removes it; the file is made again, this many times at most.
const int lockedCreationAttempts = 8;

// Makes a temporary file from the pattern, as temporaryFiles::create does, and locks
// it (lockTemporary). A file that a clean-up of leftovers removed before it was
// locked is given up for a new one: once it is locked and still has its name, no
// clean-up removes it. The descriptor, or -1 with errno set.
int createLocked(std::string& path, int& lock)
{
    const std::string pattern = path;
    for (int attempt = 0; attempt < lockedCreationAttempts; ++attempt) {
        path = pattern;
        const int fd = temporaryFiles::create(path);
        if (fd < 0)
            return -1;
        struct stat info;
        int error = lockTemporary(fd, lock);
        if (error == 0 && ::fstat(fd, &info) != 0)
            error = errno;
        if (error == 0 && info.st_nlink > 0)
            return fd;
        ::close(fd);
        if (lock >= 0)
            ::close(lock);
        lock = -1;
        temporaryFiles::remove(path);
        if (error != 0) {
            errno = error;
            return -1;
        }
    }
    errno = ENOENT;
    return -1;
}

#ifdef __linux__
// One flush of a file system takes all its staged files along: a flush per file
// would cost a thousand turns of the disk for a thousand files.
const bool flushesFileSystem = true;
#else
const bool flushesFileSystem = false;
#endif

// 0, or the error that ended the flush of the file (or of its whole file system)
// to the disk.
int flushToDisk(const std::string& path, bool wholeFileSystem)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
#ifdef __linux__
    int error = (wholeFileSystem ? ::syncfs(fd) : ::fsync(fd)) == 0 ? 0 : errno;
#else
    (void)wholeFileSystem;
    int error = ::fsync(fd) == 0 ? 0 : errno;
#endif
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

// Writes the bytes to the open file, again after an interrupted or short write; 0,
// or the error that ended the write (a write that takes no byte: EIO).
int writeBytes(int fd, const char* data, std::size_t size)
{
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count = ::write(fd, data + written, size - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errno;
        if (count == 0)
            return EIO;
        written += static_cast<std::size_t>(count);
    }
    return 0;
}

// Copies the bytes of the file open as `in` from offset `from` up to `to` into the
// file open as `out`, at the same offsets. A file cut short meanwhile gives fewer.
// 0, or the error that ended the copy.
int copyRange(int in, int out, off_t from, off_t to)
{
    off_t inOffset = from;
    off_t outOffset = from;
#ifdef __linux__
    // In the kernel, without passing the bytes through the process; a file system
    // that cannot (another one, an old kernel) is read and written below.
    while (inOffset < to) {
        const ssize_t count = ::copy_file_range(in, &inOffset, out, &outOffset, std::size_t(to - inOffset), 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
            break;
        if (count < 0)
            return errno;
        if (count == 0)
            return 0;
    }
#endif
    char buffer[64 * 1024];
    while (inOffset < to) {
        const ssize_t count = ::pread(in, buffer, std::size_t(std::min<off_t>(to - inOffset, sizeof buffer)), inOffset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errno;
        if (count == 0)
            return 0;
        for (ssize_t written = 0; written < count;) {
            const ssize_t step = ::pwrite(out, buffer + written, std::size_t(count - written), outOffset);
            if (step < 0 && errno == EINTR)
                continue;
            if (step < 0)
                return errno;
            if (step == 0)
                return EIO;
            written += step;
            outOffset += step;
        }
        inOffset += count;
    }
    return 0;
}

// Copies the file open as `in` from its start up to `size` bytes into the file open
// as `out`, which ends up that long: what the file holds beyond (it grows while it
// is copied) is not copied. The holes of a sparse one are skipped and stay holes
// where the file system of the copy keeps them. 0, or the error that ended the copy.
int copyUpTo(int in, int out, off_t size, bool sparse)
{
    if (!sparse) {
        if (const int error = copyRange(in, out, 0, size))
            return error;
        return ::ftruncate(out, size) == 0 ? 0 : errno;
    }
    for (off_t offset = 0; offset < size;) {
        off_t data = ::lseek(in, offset, SEEK_DATA);
        off_t hole = data < 0 ? -1 : ::lseek(in, data, SEEK_HOLE);
        if (data < 0 && errno == ENXIO)
            break;
        // A file system that tells no holes: all of it is data.
        if (data < 0 || hole < 0) {
            data = offset;
            hole = size;
        }
        if (data >= size)
            break;
        if (const int error = copyRange(in, out, data, std::min(hole, size)))
            return error;
        offset = hole;
    }
    return ::ftruncate(out, size) == 0 ? 0 : errno;
}

} // namespace

int writeWhole(int fd, const std::string& contents)
{
    return writeBytes(fd, contents.data(), contents.size());
}

int flushFileSystemOf(const std::string& path)
{
    if (flushesFileSystem)
        return flushToDisk(path, true);
    ::sync();
    return 0;
}

StagedFile::StagedFile(std::string path, const std::string& contents)
    : StagedFile(std::move(path), contents, StagingOptions())
{
}

StagedFile::StagedFile(std::string path, const std::string& contents, const StagingOptions& options)
    : StagedFile(std::move(path), options, -1, [&contents](int fd) { return writeWhole(fd, contents); })
{
}

StagedFile StagedFile::copyOf(std::string path, const std::string& source, const StagingOptions& options)
{
    // Not blocked by a pipe put in the source's place.
    const int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        throw WriteFailure(path, std::strerror(errno));
    try {
        StagedFile copy = copyOf(std::move(path), in, options);
        ::close(in);
        return copy;
    } catch (...) {
        ::close(in);
        throw;
    }
}

StagedFile StagedFile::copyOf(std::string path, int source, const StagingOptions& options)
{
    struct stat info;
    const int error = ::fstat(source, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EINVAL;
    if (error != 0)
        throw WriteFailure(path, std::strerror(error));
    const off_t size = info.st_size;
    // Only a file with fewer blocks than bytes has holes to look for.
    const bool sparse = off_t(info.st_blocks) * 512 < size;
    return StagedFile(std::move(path), options, int(info.st_mode & 07777),
                      [source, size, sparse](int fd) { return copyUpTo(source, fd, size, sparse); });
}

StagedFile::StagedFile(std::string path, const StagingOptions& options, int mode,
                       const std::function<int(int)>& write)
    : m_path(std::move(path)), m_createOnly(options.createOnly)
{
    mode_t allowed = 0;
    if (const int error = m_createOnly ? creationMode(m_path, allowed) : replacementMode(m_path, allowed))
        fail(error);
    if (mode >= 0)
        allowed = mode_t(mode);
    std::string temporary = folderOf(m_path) + "/" + options.temporaryName;
    const int fd = options.locked ? createLocked(temporary, m_lock) : temporaryFiles::create(temporary);
    if (fd < 0)
        fail(errno);
    m_temporary = temporary;
    // The permissions after the bytes, whose writing takes a set-user-ID or
    // set-group-ID bit away.
    int error = write(fd);
    if (error == 0 && ::fchmod(fd, allowed) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        fail(error);
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_temporary(std::move(other.m_temporary)),
      m_createOnly(other.m_createOnly), m_lock(other.m_lock)
{
    other.m_temporary.clear();
    other.m_lock = -1;
}

StagedFile::~StagedFile()
{
    removeTemporary();
}

bool StagedFile::isTemporaryName(const std::string& fileName)
{
    const std::string pattern = StagingOptions::defaultTemporaryName;
    const std::string prefix = pattern.substr(0, pattern.size() - 6);
    return fileName.size() == pattern.size() && fileName.compare(0, prefix.size(), prefix) == 0
        && std::all_of(fileName.begin() + prefix.size(), fileName.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

bool StagedFile::removeIfAbandoned(int folder, const std::string& name)
{
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    const bool abandoned =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool removed = abandoned && ::unlinkat(folder, name.c_str(), 0) == 0;
    ::close(fd);
    return removed;
}

void StagedFile::syncToDisk(const std::vector<StagedFile>& files)
{
    // A single file is flushed alone, not with the rest of its file system.
    const bool wholeFileSystems = flushesFileSystem && files.size() > 1;
    std::set<dev_t> flushed;
    for (const StagedFile& file : files) {
        struct stat info;
        if (::stat(file.m_temporary.c_str(), &info) != 0)
            throw WriteFailure(file.m_path, std::strerror(errno));
        if (wholeFileSystems && !flushed.insert(info.st_dev).second)
            continue;
        if (const int error = flushToDisk(file.m_temporary, wholeFileSystems))
            throw WriteFailure(file.m_path, std::strerror(error));
    }
}

void StagedFile::commit()
{
    // A new file takes its name by a link, which fails where anything has it.
    if (m_createOnly) {
        if (const int error = temporaryFiles::link(m_temporary, m_path))
            fail(error);
    } else if (const int error = temporaryFiles::rename(m_temporary, m_path)) {
        fail(error);
    }
    m_temporary.clear();
    releaseLock();
}

void StagedFile::fail(int error)
{
    removeTemporary();
    throw WriteFailure(m_path, std::strerror(error));
}

void StagedFile::removeTemporary()
{
    if (!m_temporary.empty())
        temporaryFiles::remove(m_temporary);
    m_temporary.clear();
    releaseLock();
}

void StagedFile::releaseLock()
{
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
}

void StagedFiles::add(std::string path, const std::string& contents, const StagingOptions& options)
{
    m_files.emplace_back(std::move(path), contents, options);
}

void StagedFiles::commit()
{
    StagedFile::syncToDisk(m_files);
    for (StagedFile& file : m_files)
        file.commit();
    m_files.clear();
}
