#include "core/AtomicFile.h"

#include "writes/StagedFile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool replaceFileAtomically(const std::string& fileName, const std::string& contents,
                           std::string& errorText)
{
    try {
        // Locked, so that the generator's clean-up of leftovers in an output
        // folder leaves the temporary file of this run alone.
        StagingOptions options;
        options.locked = true;
        std::vector<StagedFile> staged;
        staged.emplace_back(fileName, contents, options);
        StagedFile::syncToDisk(staged);
        staged.front().commit();
        return true;
    } catch (const WriteFailure& failure) {
        errorText = failure.reason();
        return false;
    }
}

bool writeIntoDevice(const std::string& fileName, const std::string& contents,
                     std::string& errorText)
{
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        errorText = std::strerror(errno);
        return false;
    }
    int error = writeWhole(fd, contents);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        errorText = std::strerror(error);
    return error == 0;
}

// A chain of links longer than this is taken as a loop, as the system takes it.
const int maximumLinkHops = 40;

// The path of a link's target: relative targets lie in the link's folder.
std::string linkTarget(const std::string& link)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    if (length < 0)
        return std::string();
    const std::string named(target, static_cast<size_t>(length));
    const size_t slash = link.rfind('/');
    if ((!named.empty() && named.front() == '/') || slash == std::string::npos)
        return named;
    return link.substr(0, slash + 1) + named;
}

// The file that writing to the path replaces: its links followed to their end, so
// that a link keeps naming its file, which takes the new contents (a link that
// names nothing yet names the file to make). 0, or the error that keeps the path
// from being resolved: links in a loop, or a folder on the way that may not be
// searched or is no folder.
int resolveLinks(const std::string& fileName, std::string& target)
{
    target = fileName;
    for (int hop = 0; hop <= maximumLinkHops; ++hop) {
        struct stat status;
        if (::lstat(target.c_str(), &status) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(status.st_mode))
            return 0;
        target = linkTarget(target);
        if (target.empty())
            return errno;
    }
    return ELOOP;
}

} // namespace

bool writeWholeFile(const std::string& fileName, const std::string& contents,
                    std::string& errorText)
{
    std::string target;
    if (const int error = resolveLinks(fileName, target)) {
        errorText = std::strerror(error);
        return false;
    }
    struct stat status;
    if (::stat(target.c_str(), &status) != 0 || S_ISREG(status.st_mode))
        return replaceFileAtomically(target, contents, errorText);
    if (S_ISDIR(status.st_mode)) {
        errorText = std::strerror(EISDIR);
        return false;
    }
    return writeIntoDevice(target, contents, errorText);
}
