#include "project/PXAtomicFile.h"

#include "project/PXPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PXAtomicFile {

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

// The file that writing to path would replace: links followed, its folder
// canonical. Empty when that folder does not exist.
QString resolvedTarget(const QString &path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < maximumLinkHops && QFileInfo(target).isSymLink(); ++hop)
        target = QFileInfo(target).symLinkTarget();
    const QFileInfo info(target);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + info.fileName();
}

bool liesInside(const QString &file, const QString &folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !root.isEmpty() && file.startsWith(root + QLatin1Char('/'));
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

// Writes the bytes to a new file beside the target and renames it over the
// target; errno holds the cause of a failure. The new file is locked while it
// is written, so that the clean-up of a program that opens the project at the
// same time leaves it alone; a save that is killed leaves it unlocked.
bool writeAndRename(const QByteArray &target, const QByteArray &bytes)
{
    QByteArray temporary = temporaryTemplate(target);
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return false;
    const bool written = ::flock(descriptor, LOCK_EX) == 0 && ::fchmod(descriptor, permissionsFor(target)) == 0
        && writeAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    int cause = errno;
    const bool closed = ::close(descriptor) == 0;
    if (written && !closed)
        cause = errno;
    if (written && closed && ::rename(temporary.constData(), target.constData()) == 0)
        return true;
    if (written && closed)
        cause = errno;
    ::unlink(temporary.constData());
    errno = cause;
    return false;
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

} // namespace

QByteArray temporaryName(const QByteArray &fileName)
{
    return '.' + fileName + temporaryMark + "XXXXXX";
}

bool replace(const QString &path, const QByteArray &bytes, const QString &projectFolder, QString *error)
{
    const QString target = resolvedTarget(path);
    if (target.isEmpty()) {
        *error = systemError(ENOENT);
        return false;
    }
    if (!liesInside(target, projectFolder)) {
        *error = QStringLiteral("it would replace %1, which lies outside the project folder %2.")
                     .arg(target, QDir::cleanPath(projectFolder));
        return false;
    }
    if (!writeAndRename(QFile::encodeName(target), bytes)) {
        *error = systemError(errno);
        return false;
    }
    return true;
}

void removeAbandonedTemporaries(const QString &path, const QString &projectFolder)
{
    const QString target = resolvedTarget(path);
    if (target.isEmpty() || !liesInside(target, projectFolder))
        return;
    const QDir folder = QFileInfo(target).dir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isTemporaryName(name))
            removeIfAbandoned(folder.filePath(name));
    }
}

bool replaceOrReport(const QString &path, const QByteArray &bytes, const QString &projectFolder)
{
    QString error;
    if (replace(path, bytes, projectFolder, &error))
        return true;
    PXPrompt::instance()->critical(QStringLiteral("Korvel"), QStringLiteral("Could not save %1:\n%2").arg(path, error));
    return false;
}

} // namespace PXAtomicFile
