#include "core/AtomicFile.h"

#include "writes/StagedFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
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
        std::vector<StagedFile> staged;
        staged.emplace_back(fileName, contents);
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
