#pragma once

#include "SmallFileSystem.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/resource.h>

// A folder on a file system that a test can fill up, so that the writes it then
// makes run out of room as on a full disk. Where a small tmpfs can be mounted on
// it (SmallFileSystem: in a mount namespace of the test's own, so that nothing
// of it outlives the process) a file fills it; elsewhere it is a plain temporary
// folder, and a file-size limit of the process of 0 bytes stands in for the full
// disk: a write then fails with "File too large" where a full disk says "No space
// left on device".
class FullDiskFolder
{
public:
    FullDiskFolder()
    {
        if (m_dir.isValid())
            m_disk = std::make_unique<SmallFileSystem>(QFile::encodeName(m_dir.path()).toStdString(), "8m");
    }
    ~FullDiskFolder() { release(); }
    FullDiskFolder(const FullDiskFolder &) = delete;
    FullDiskFolder &operator=(const FullDiskFolder &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    bool isTmpfs() const { return m_disk && m_disk->mounted(); }
    // What a write that finds no room reports.
    QString noRoom() const { return QString::fromLocal8Bit(std::strerror(isTmpfs() ? ENOSPC : EFBIG)); }

    // Leaves room for no more than `room` bytes: fills the tmpfs but that many
    // bytes (whole pages of it take whole pages of files), or sets the limit to
    // files of that many bytes.
    void fill(std::size_t room = 0)
    {
        if (m_filled)
            return;
        m_filled = true;
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (isTmpfs()) {
            m_filler = std::make_unique<Filler>(QFile::encodeName(fillerPath()).toStdString());
            m_filler->leave(room);
            return;
        }
        ::getrlimit(RLIMIT_FSIZE, &m_oldLimit);
        struct rlimit none = m_oldLimit;
        none.rlim_cur = room;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    // Gives the room back.
    void release()
    {
        if (!m_filled)
            return;
        m_filled = false;
        if (isTmpfs()) {
            m_filler.reset();
            QFile::remove(fillerPath());
        } else {
            ::setrlimit(RLIMIT_FSIZE, &m_oldLimit);
        }
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    // The file that fills the tmpfs; its name starts with a dot and it lies in
    // the folder itself.
    QString fillerPath() const { return m_dir.path() + QStringLiteral("/.filler"); }

    QTemporaryDir m_dir;
    std::unique_ptr<SmallFileSystem> m_disk;
    std::unique_ptr<Filler> m_filler;
    bool m_filled = false;
    struct rlimit m_oldLimit = {};
    void (*m_oldHandler)(int) = SIG_DFL;
};
