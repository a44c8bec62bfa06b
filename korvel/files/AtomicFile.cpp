#include "files/AtomicFile.h"

#include "files/FileVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

// A chain of links longer than this is taken as a loop.
const int maximumLinkHops = 40;

// The temporary file of a save is hidden beside its target and named after it:
// ".<target name>.korvel-save-XXXXXX", the last six characters chosen by mkstemp.
const char temporaryMark[] = ".korvel-save-";

QByteArray temporaryTemplate(const QByteArray &target)
{
    const int slash = target.lastIndexOf('/');
    return target.left(slash + 1) + temporaryName(target.mid(slash + 1));
}

bool isTemporaryName(const QString &name)
{
    const int mark = name.lastIndexOf(QLatin1String(temporaryMark));
    return name.startsWith(QLatin1Char('.')) && mark > 1 && name.size() - mark == int(sizeof temporaryMark) - 1 + 6;
}

QString systemError(int code)
{
    return qt_error_string(code);
}

// The path with its folder canonical, the folder resolved as the system
// resolves it (a ".." after a link leads out of the link's target); empty, with
// errno telling why, when that folder cannot be resolved.
QString inCanonicalFolder(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(folder).constData(), resolved))
        return QString();
    const QString canonical = QFile::decodeName(resolved);
    return (canonical == QLatin1String("/") ? QString() : canonical) + QLatin1Char('/') + path.mid(slash + 1);
}

// The file that writing to path would replace: links followed, its folder
// canonical. Empty, with errno telling why, when the links do not end or that
// folder cannot be resolved.
QString resolvedTarget(const QString &path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < maximumLinkHops && QFileInfo(target).isSymLink(); ++hop)
        target = QFileInfo(target).symLinkTarget();
    if (QFileInfo(target).isSymLink()) {
        errno = ELOOP;
        return QString();
    }
    return inCanonicalFolder(target);
}

bool liesInside(const QString &file, const QString &folder)
{
    if (folder.isEmpty())
        return true;
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !root.isEmpty() && file.startsWith(root + QLatin1Char('/'));
}

// Whether the user may write the target, or there is none: a file the user may
// not write is not replaced, though its folder would let a new file take its place.
// errno tells why not.
bool isWritableOrAbsent(const QByteArray &target)
{
    return ::access(target.constData(), W_OK) == 0 || errno == ENOENT;
}

// The permissions the replacement gets: the target's, or those of a new file.
mode_t permissionsFor(const QByteArray &target)
{
    struct stat status;
    if (::stat(target.constData(), &status) == 0)
        return status.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int descriptor, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = EIO;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// How the temporary file takes the target's place: renamed over it, or linked
// to its name where there must be no file yet.
enum class Placing { Replace, Create };

// Writes the bytes to a new file beside the target and puts it in the target's
// place; errno holds the cause of a failure. Once placed, the file written is
// described in version when it is not null. The new file is locked while it is
// written, so that the clean-up of a program that opens the project at the same
// time leaves it alone; a save that is killed leaves it unlocked.
bool writeAndPlace(const QByteArray &target, const QByteArray &bytes, Placing placing, FileVersion *version)
{
    QByteArray temporary = temporaryTemplate(target);
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return false;
    const bool written = ::flock(descriptor, LOCK_EX) == 0 && ::fchmod(descriptor, permissionsFor(target)) == 0
        && writeAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    int cause = errno;
    FileVersion writtenVersion;
    if (written && version)
        writtenVersion = FileVersion::ofOpenFile(descriptor, bytes);
    const bool closed = ::close(descriptor) == 0;
    if (written && !closed)
        cause = errno;
    bool placed = false;
    if (written && closed) {
        placed = placing == Placing::Replace ? ::rename(temporary.constData(), target.constData()) == 0
                                             : ::link(temporary.constData(), target.constData()) == 0;
        cause = errno;
    }
    if (!placed || placing == Placing::Create)
        ::unlink(temporary.constData());
    if (placed && version)
        *version = writtenVersion;
    errno = cause;
    return placed;
}

// Removes the file when it is a plain file that no save holds locked.
void removeIfAbandoned(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return;
    struct stat status;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        ::unlink(name.constData());
    ::close(descriptor);
}

bool place(const QString &path, const QByteArray &bytes, const QString &confiningFolder, Placing placing,
           QString *error, FileVersion *written)
{
    // A new file takes the name itself: a link there is a file that is there.
    const QString target = placing == Placing::Replace ? resolvedTarget(path) : inCanonicalFolder(path);
    if (target.isEmpty()) {
        *error = systemError(errno);
        return false;
    }
    if (!liesInside(target, confiningFolder)) {
        *error = QStringLiteral("it would replace %1, which lies outside the project folder %2.")
                     .arg(target, QDir::cleanPath(confiningFolder));
        return false;
    }
    const QByteArray encoded = QFile::encodeName(target);
    if ((placing == Placing::Replace && !isWritableOrAbsent(encoded))
        || !writeAndPlace(encoded, bytes, placing, written)) {
        *error = systemError(errno);
        return false;
    }
    return true;
}

} // namespace

QByteArray temporaryName(const QByteArray &fileName)
{
    return '.' + fileName + temporaryMark + "XXXXXX";
}

bool replace(const QString &path, const QByteArray &bytes, const QString &confiningFolder, QString *error,
             FileVersion *written)
{
    return place(path, bytes, confiningFolder, Placing::Replace, error, written);
}

bool create(const QString &path, const QByteArray &bytes, const QString &confiningFolder, QString *error)
{
    return place(path, bytes, confiningFolder, Placing::Create, error, nullptr);
}

void removeAbandonedTemporaries(const QString &path, const QString &confiningFolder)
{
    const QString target = resolvedTarget(path);
    if (target.isEmpty() || !liesInside(target, confiningFolder))
        return;
    const QDir folder = QFileInfo(target).dir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isTemporaryName(name))
            removeIfAbandoned(folder.filePath(name));
    }
}

} // namespace AtomicFile
