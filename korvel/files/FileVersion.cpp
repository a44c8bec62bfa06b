/*
 * Captures which file some bytes were read from or written to, and later tells whether the content
 * has changed since. A version joins a file's status with a SHA-256 digest of its bytes:
 * comparisons try the cheap status first, and isChangedAt() reads the file again only when that
 * does not settle it.
 */
#include "files/FileVersion.h"

#include <QCryptographicHash>
#include <QFile>

#include <sys/stat.h>

namespace {

QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

FileVersion FileVersion::absent()
{
    FileVersion version;
    version.m_state = State::Absent;
    return version;
}

FileVersion FileVersion::ofOpenFile(int descriptor, const QByteArray &bytes)
{
    struct stat status;
    // Without a status the version is unknown, which isChangedAt() never reports as changed.
    return ::fstat(descriptor, &status) == 0 ? ofStatus(status, bytes) : FileVersion();
}

FileVersion FileVersion::ofStatus(const struct stat &status, const QByteArray &bytes)
{
    FileVersion version;
    version.m_state = State::Present;
    version.m_device = status.st_dev;
    version.m_inode = status.st_ino;
    version.m_size = status.st_size;
    version.m_modifiedSeconds = status.st_mtim.tv_sec;
    version.m_modifiedNanoseconds = status.st_mtim.tv_nsec;
    version.m_digest = digestOf(bytes);
    return version;
}

FileVersion FileVersion::read(const QString &path, QByteArray *bytes)
{
    bytes->clear();
    QFile file(path);
    // A file that exists but does not open gives unknown, not absent; as absent, it could later be
    // reported as a change.
    if (!file.open(QIODevice::ReadOnly))
        return file.exists() ? FileVersion() : absent();
    *bytes = file.readAll();
    return ofOpenFile(file.handle(), *bytes);
}

bool FileVersion::hasStatus(const struct stat &status) const
{
    return status.st_dev == m_device && status.st_ino == m_inode && status.st_size == m_size
        && status.st_mtim.tv_sec == m_modifiedSeconds && status.st_mtim.tv_nsec == m_modifiedNanoseconds;
}

bool FileVersion::isChangedAt(const QString &path, const QByteArray *replacement) const
{
    struct stat status;
    // A file that is gone, or a folder in its place, holds nothing that a write
    // would lose: the write makes the file anew, or fails and says so.
    if (m_state == State::Unknown || ::stat(QFile::encodeName(path).constData(), &status) != 0
        || !S_ISREG(status.st_mode))
        return false;
    // The same status is taken as the same content, which spares reading the file.
    if (m_state == State::Present && hasStatus(status))
        return false;
    QByteArray bytes;
    const FileVersion now = read(path, &bytes);
    // A file that cannot be read may hold anything.
    if (now.m_state != State::Present)
        return true;
    // A file that was touched, or rewritten with the same bytes, has a new status but the old
    // digest. An absent version has no digest to compare and goes on to the replacement.
    if (m_state == State::Present && now.m_digest == m_digest)
        return false;
    // Losing bytes equal to the replacement loses nothing, so that is no change; without a
    // replacement any difference counts.
    return !replacement || bytes != *replacement;
}

bool FileVersion::hasSameBytesAs(const FileVersion &other) const
{
    // Both must be present, or two versions without a digest would compare as equal.
    return m_state == State::Present && other.m_state == State::Present && m_digest == other.m_digest;
}

QByteArray FileVersion::digestWhileAt(const QString &path) const
{
    struct stat status;
    // Looks at the status alone and does not read the file, so the stored digest is given only
    // while all five status fields match.
    if (m_state != State::Present || ::stat(QFile::encodeName(path).constData(), &status) != 0 || !hasStatus(status))
        return QByteArray();
    return m_digest.toHex();
}
