#include "core/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string folderOf(const std::string& fileName)
{
    const size_t slash = fileName.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : fileName.substr(0, slash);
}

bool writeAll(int fd, const std::string& contents)
{
    size_t written = 0;
    while (written < contents.size()) {
        const ssize_t count = ::write(fd, contents.data() + written, contents.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0)
            errno = EIO;
        if (count <= 0)
            return false;
        written += static_cast<size_t>(count);
    }
    return true;
}

// New files get the permissions that the process's umask allows, as open() would give.
mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool replaceFileAtomically(const std::string& fileName, const std::string& contents,
                           std::string& errorText)
{
    std::string tempName = folderOf(fileName) + "/.mapsieve-XXXXXX";
    const int fd = ::mkstemp(&tempName[0]);
    if (fd < 0) {
        errorText = std::strerror(errno);
        return false;
    }
    // A file system may take the bytes and fail to store them only later (no space
    // left at write-back, a network file system): fsync reports that before the old
    // file is replaced.
    const bool written =
        ::fchmod(fd, newFileMode()) == 0 && writeAll(fd, contents) && ::fsync(fd) == 0;
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        errorText = std::strerror(written ? errno : writeError);
        ::unlink(tempName.c_str());
        return false;
    }
    if (std::rename(tempName.c_str(), fileName.c_str()) != 0) {
        errorText = std::strerror(errno);
        ::unlink(tempName.c_str());
        return false;
    }
    return true;
}

bool writeIntoDevice(const std::string& fileName, const std::string& contents,
                     std::string& errorText)
{
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        errorText = std::strerror(errno);
        return false;
    }
    const bool written = writeAll(fd, contents);
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        errorText = std::strerror(written ? errno : writeError);
        return false;
    }
    return true;
}

// The file that a link names, so that replacing it keeps the link.
std::string linkedFile(const std::string& fileName)
{
    char resolved[PATH_MAX];
    return ::realpath(fileName.c_str(), resolved) ? resolved : fileName;
}

} // namespace

bool writeWholeFile(const std::string& fileName, const std::string& contents,
                    std::string& errorText)
{
    struct stat status;
    if (::stat(fileName.c_str(), &status) != 0)
        return replaceFileAtomically(fileName, contents, errorText);
    if (S_ISREG(status.st_mode))
        return replaceFileAtomically(linkedFile(fileName), contents, errorText);
    if (S_ISDIR(status.st_mode)) {
        errorText = std::strerror(EISDIR);
        return false;
    }
    return writeIntoDevice(fileName, contents, errorText);
}
