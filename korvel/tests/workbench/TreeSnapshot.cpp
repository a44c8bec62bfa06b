/*
 * Records a folder tree through descriptors and byte names. take() opens the root and starts
 * walk() at each top it can stat; walk() looks each name up relative to its parent's open
 * descriptor, calls itself for a folder's children and adds one entry per path to the shared map.
 * Links are recorded, not followed. File contents go through digestOfFd(), which digestOf() also
 * uses, so digests from both can be compared.
 */
#include "TreeSnapshot.h"

#include <QCryptographicHash>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TreeSnapshot::Type typeOf(mode_t mode)
{
    if (S_ISREG(mode))
        return TreeSnapshot::File;
    if (S_ISDIR(mode))
        return TreeSnapshot::Folder;
    if (S_ISLNK(mode))
        return TreeSnapshot::Link;
    if (S_ISFIFO(mode))
        return TreeSnapshot::Pipe;
    if (S_ISSOCK(mode))
        return TreeSnapshot::Socket;
    return TreeSnapshot::Device;
}

// The digest of the bytes read from fd, at most `length` of them (all when negative).
QByteArray digestOfFd(int fd, off_t length)
{
    // An empty result means a read failed; an empty file still gives the 40 hex digits of SHA-1
    // over no bytes. With length 70000 the reads ask for 65536 and then at most 4464 bytes; a file
    // that ends sooner is digested as far as it goes.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    off_t left = length;
    while (length < 0 || left > 0) {
        const size_t wanted = length < 0 ? size_t(buffer.size()) : size_t(qMin<off_t>(left, buffer.size()));
        const ssize_t got = ::read(fd, buffer.data(), wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return QByteArray();
        if (got == 0)
            break;
        hash.addData(buffer.constData(), int(got));
        left -= got;
    }
    return hash.result().toHex();
}

} // namespace

TreeSnapshot TreeSnapshot::take(const QByteArray &root, const QList<QByteArray> &tops)
{
    TreeSnapshot snapshot;
    const int rootFd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        return snapshot;
    for (const QByteArray &top : tops) {
        struct stat status;
        if (::fstatat(rootFd, top.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
            snapshot.walk(rootFd, top, top);
    }
    ::close(rootFd);
    return snapshot;
}

void TreeSnapshot::walk(int parentFd, const QByteArray &name, const QByteArray &path)
{
    struct stat status;
    Entry entry;
    // A child that vanished after its folder was listed stays in the map as Missing, with the
    // errno.
    if (::fstatat(parentFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        entry.error = errno;
        m_entries.insert(path, entry);
        return;
    }
    entry.type = typeOf(status.st_mode);
    entry.mode = status.st_mode & 07777;
    entry.size = status.st_size;
    // st_blocks counts units of 512 bytes whatever the file system's block size: 8 blocks are 4096
    // bytes.
    entry.allocated = off_t(status.st_blocks) * 512;
    if (entry.type == Link) {
        QByteArray text(int(status.st_size) + 1, Qt::Uninitialized);
        // readlinkat() writes no terminating zero, so the text is cut to the returned length.
        const ssize_t length = ::readlinkat(parentFd, name.constData(), text.data(), size_t(text.size()));
        entry.linkText = length < 0 ? QByteArray() : text.left(int(length));
    } else if (entry.type == File) {
        // O_NONBLOCK keeps the open from hanging should a pipe have taken the file's place since
        // the stat.
        const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        entry.readable = fd >= 0;
        if (fd < 0) {
            entry.error = errno;
        } else {
            entry.digest = digestOfFd(fd, -1);
            ::close(fd);
        }
    } else if (entry.type == Folder) {
        const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        DIR *folder = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (!folder) {
            entry.readable = false;
            entry.error = errno;
            // fdopendir() takes over the descriptor only on success, when closedir() closes it;
            // after a failure it is still ours to close.
            if (fd >= 0)
                ::close(fd);
        } else {
            QList<QByteArray> names;
            // readdir() returns null both at the end and on an error, and only errno tells them
            // apart. The names are therefore gathered first: walking children inside the loop
            // would overwrite errno.
            errno = 0;
            while (const dirent *item = ::readdir(folder)) {
                const QByteArray child(item->d_name);
                if (child != "." && child != "..")
                    names << child;
            }
            if (errno != 0) {
                entry.readable = false;
                entry.error = errno;
            }
            for (const QByteArray &child : names)
                walk(::dirfd(folder), child, path + '/' + child);
            ::closedir(folder);
        }
    }
    m_entries.insert(path, entry);
}

QByteArray TreeSnapshot::digestOf(const QByteArray &path, off_t length)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return QByteArray();
    const QByteArray digest = digestOfFd(fd, length);
    ::close(fd);
    return digest;
}

const char *TreeSnapshot::typeName(Type type)
{
    switch (type) {
    case Missing: return "nothing";
    case File: return "file";
    case Folder: return "folder";
    case Link: return "link";
    case Pipe: return "pipe";
    case Socket: return "socket";
    case Device: return "device";
    }
    return "?";
}
