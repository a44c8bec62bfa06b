#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

// A folder on a file system that a test can fill up, so that the writes it then
// makes run out of room as on a full disk. Where the test may mount one (as the
// superuser) it is a small tmpfs of its own, mounted in a mount namespace that
// the test's thread alone sees, so that nothing of it outlives the process;
// elsewhere it is a plain temporary folder, and a file-size limit of the process
// of 0 bytes stands in for the full disk: a write then fails with "File too
// large" where a full disk says "No space left on device".
class SmallFileSystem
{
public:
    SmallFileSystem()
        : m_mounted(m_dir.isValid() && mountTmpfs(m_dir.path()))
    {
    }
    ~SmallFileSystem()
    {
        release();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    bool isTmpfs() const { return m_mounted; }
    // What a write that finds no room reports.
    QString noRoom() const
    {
        return QString::fromLocal8Bit(std::strerror(m_mounted ? ENOSPC : EFBIG));
    }

    // Leaves no room for another byte: fills the tmpfs, or sets the limit.
    void fill()
    {
        if (m_filled)
            return;
        m_filled = true;
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (!m_mounted) {
            ::getrlimit(RLIMIT_FSIZE, &m_oldLimit);
            struct rlimit none = m_oldLimit;
            none.rlim_cur = 0;
            ::setrlimit(RLIMIT_FSIZE, &none);
            return;
        }
        const int filler = ::open(QFile::encodeName(fillerPath()).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const QByteArray block(4096, 'f');
        while (filler >= 0 && ::write(filler, block.constData(), size_t(block.size())) > 0) {
        }
        ::close(filler);
    }
    // Gives the room back.
    void release()
    {
        if (!m_filled)
            return;
        m_filled = false;
        if (m_mounted)
            QFile::remove(fillerPath());
        else
            ::setrlimit(RLIMIT_FSIZE, &m_oldLimit);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // The file that fills the tmpfs; its name starts with a dot and it lies in
    // the folder itself.
    QString fillerPath() const { return m_dir.path() + QStringLiteral("/.filler"); }

private:
    // A tmpfs mounted on the folder, in a mount namespace of this thread's own.
    static bool mountTmpfs(const QString &folder)
    {
        static const bool ownNamespace =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return ownNamespace
            && ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       "size=8m,mode=0700")
            == 0;
    }

    QTemporaryDir m_dir;
    bool m_mounted;
    bool m_filled = false;
    struct rlimit m_oldLimit = {};
    void (*m_oldHandler)(int) = SIG_DFL;
};
