/*
 * Gives tests a file system that runs out of bytes or inodes, hidden from the rest of the machine.
 * The constructor enters a private mount namespace, mounts the tmpfs there and keeps the first
 * failure as text in m_why. Fillers come after that, on paths inside the mounted folder, and write
 * or create files until a call fails; made while mounted() is false, they would fill the file
 * system beneath.
 */
#include "SmallFileSystem.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool writeText(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    return ::close(fd) == 0 && written;
}

// Mounts made from now on are this process's own. Without the privilege to mount, a
// user namespace in which the process is its own root grants it.
std::string enterOwnMountNamespace()
{
    // Both IDs are read before unshare(), because in a new user namespace without a map they come
    // back as the overflow ID.
    const std::string uid = std::to_string(::getuid());
    const std::string gid = std::to_string(::getgid());
    // The order matters: an unprivileged process may write gid_map only after denying setgroups.
    // For user 1000 the uid_map line is "0 1000 1", so root inside is 1000 outside.
    if (::unshare(CLONE_NEWNS) != 0
        && (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeText("/proc/self/setgroups", "deny")
            || !writeText("/proc/self/uid_map", "0 " + uid + " 1")
            || !writeText("/proc/self/gid_map", "0 " + gid + " 1")))
        return std::string("no mount namespace: ") + std::strerror(errno);
    // The new namespace copies the propagation of its mounts, and a shared one could carry the
    // tmpfs back outside.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("mounts not private: ") + std::strerror(errno);
    return {};
}

} // namespace

SmallFileSystem::SmallFileSystem(const std::string& folder, const std::string& size,
                                 const std::string& inodes)
    : m_folder(folder), m_why(enterOwnMountNamespace())
{
    if (!m_why.empty())
        return;
    const std::string options =
        "size=" + size + (inodes.empty() ? "" : ",nr_inodes=" + inodes) + ",mode=0755";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        m_why = std::string("no tmpfs: ") + std::strerror(errno);
        return;
    }
    m_mounted = true;
}

SmallFileSystem::~SmallFileSystem()
{
    if (m_mounted)
        ::umount2(m_folder.c_str(), MNT_DETACH);
}

Filler::Filler(const std::string& path)
    : m_fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644))
{
    const char zeros[4096] = {};
    // Whole pages first, then what a partial page leaves.
    for (const std::size_t block : {sizeof zeros, std::size_t(1)}) {
        // A short write counts with what it wrote; the first error or a file that did not open
        // ends the loop.
        ssize_t written = 0;
        while (m_fd >= 0 && (written = ::write(m_fd, zeros, block)) > 0)
            m_size += std::size_t(written);
    }
}

Filler::~Filler()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool Filler::leave(std::size_t bytes)
{
    // m_size stays the full size, so each call counts from there: with 65536 bytes written,
    // leave(4096) cuts the file to 61440.
    return bytes <= m_size && ::ftruncate(m_fd, off_t(m_size - bytes)) == 0;
}

InodeFiller::InodeFiller(const std::string& folder) : m_folder(folder)
{
    if (::mkdir(folder.c_str(), 0755) != 0)
        return;
    for (;;) {
        const int fd = ::open((m_folder + "/" + std::to_string(m_files)).c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            break;
        ::close(fd);
        ++m_files;
    }
}

InodeFiller::~InodeFiller()
{
    while (m_files > m_left)
        ::unlink((m_folder + "/" + std::to_string(m_left++)).c_str());
    ::rmdir(m_folder.c_str());
}

bool InodeFiller::leave(std::size_t inodes)
{
    if (inodes > m_files)
        return false;
    // The number is a total, since m_left carries over: leave(2) removes files 0 and 1, a later
    // leave(5) removes 2 to 4.
    while (m_left < inodes)
        ::unlink((m_folder + "/" + std::to_string(m_left++)).c_str());
    return true;
}
