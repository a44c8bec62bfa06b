#include "workbench/FolderCopy.h"

#include "workbench/MadePaths.h"

#include "files/AtomicFile.h"
#include "writes/StagedFile.h"
#include "writes/TemporaryFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextCodec>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The temporary file that holds a file's copy until it is whole: a name of its
// own length, which fits wherever the file's name does.
const char copyTemporaryName[] = ".korvel-copy-XXXXXX";

QString tr(const char *text)
{
    return QCoreApplication::translate("FolderCopy", text);
}

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A path as a message shows it: as text where its bytes are UTF-8, else with \xNN for
// each byte that is not ASCII; control characters (a line feed in a name would cut
// the message's list) as \xNN either way.
QString shownPath(const QByteArray &path)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString text = QTextCodec::codecForMib(106)->toUnicode(path.constData(), path.size(), &state);
    const bool utf8 = state.invalidChars == 0 && state.remainingChars == 0;
    const auto escaped = [](uint code) { return QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0')); };
    QString shown;
    if (utf8) {
        for (const QChar character : text)
            shown += character.unicode() < 0x20 || character.unicode() == 0x7F ? escaped(character.unicode())
                                                                               : QString(character);
        return shown;
    }
    for (const char byte : path) {
        const uchar code = uchar(byte);
        shown += code < 0x20 || code >= 0x7F ? escaped(code) : QString(QLatin1Char(byte));
    }
    return shown;
}

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    if (name.isEmpty())
        return folder;
    return folder.isEmpty() ? name : folder + '/' + name;
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(QDir::cleanPath(QDir(path).absolutePath()));
}

// The names in the open folder but "." and "..", in the order of their bytes; 0, or
// the error that kept it from being read.
int namesIn(int folder, QByteArrayList *names)
{
    const int own = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR *listing = own < 0 ? nullptr : ::fdopendir(own);
    if (!listing) {
        const int error = errno;
        if (own >= 0)
            ::close(own);
        return error;
    }
    errno = 0;
    while (const dirent *entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            *names << QByteArray(entry->d_name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(listing);
    std::sort(names->begin(), names->end());
    return error;
}

// Why an entry that is neither folder, file nor link is not copied.
QString specialFileReason(mode_t mode)
{
    if (S_ISFIFO(mode))
        return tr("a pipe, which the copy does not read");
    if (S_ISSOCK(mode))
        return tr("a socket, which cannot be copied");
    return tr("a device, which the copy does not read");
}

} // namespace

FolderCopy::FolderCopy(const QString &from, const QString &to, MadePaths *made)
    : m_from(encoded(from))
    , m_to(encoded(to))
    , m_made(made)
{
    char resolved[PATH_MAX];
    m_resolvedFrom = ::realpath(m_from.constData(), resolved) ? QByteArray(resolved) : m_from;
}

void FolderCopy::leaveOut(const QString &path)
{
    const QByteArray left = encoded(path);
    if (left.startsWith(m_from + '/'))
        m_leftOut << left.mid(m_from.size() + 1);
}

void FolderCopy::copy(const QStringList &folders)
{
    // All of them before the first, for the links from one into another.
    const int first = m_copied.size();
    for (const QString &folder : folders) {
        const QString clean = QDir::cleanPath(folder);
        m_copied << (clean.isEmpty() || clean == QLatin1String(".") ? QByteArray() : QFile::encodeName(clean));
    }
    for (int folder = first; folder < m_copied.size(); ++folder)
        copyTree(m_copied.at(folder));
}

void FolderCopy::copyTree(const QByteArray &relative)
{
    const QByteArray to = joined(m_to, relative);
    // The folder itself is followed where it is a link: what it holds is copied.
    const int from = ::open(joined(m_from, relative).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (from < 0 && errno == ENOENT) {
        makeFolder(to, mode_t(-1));
        return;
    }
    struct stat info;
    if (from < 0 || ::fstat(from, &info) != 0) {
        fail(to, tr("the folder cannot be read: %1").arg(reasonOf(errno)));
        if (from >= 0)
            ::close(from);
        return;
    }
    copyFolder(from, info.st_mode, relative, to);
}

void FolderCopy::copyFolder(int folder, mode_t mode, const QByteArray &relative, const QByteArray &to)
{
    QByteArrayList names;
    const int error = namesIn(folder, &names);
    if (error != 0)
        fail(to, tr("the folder cannot be read: %1").arg(reasonOf(error)));
    else if (makeFolder(to, mode))
        for (const QByteArray &name : qAsConst(names))
            copyEntry(folder, name, relative, to);
    ::close(folder);
}

void FolderCopy::copyEntry(int folder, const QByteArray &name, const QByteArray &relative, const QByteArray &to)
{
    const QByteArray path = joined(relative, name);
    const QByteArray target = to + '/' + name;
    // A save's temporary file is no file of the project, even while another
    // Korvel still writes it.
    if (m_leftOut.contains(path) || AtomicFile::isTemporaryName(QFile::decodeName(name)))
        return;
    struct stat info;
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        // Gone since the folder was read: no longer the original's.
        if (errno != ENOENT)
            fail(target, reasonOf(errno));
        return;
    }
    if (S_ISLNK(info.st_mode)) {
        copyLink(folder, name, relative, target);
    } else if (S_ISDIR(info.st_mode)) {
        const int sub = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0)
            fail(target, tr("the folder cannot be read: %1").arg(reasonOf(errno)));
        else
            copyFolder(sub, info.st_mode, path, target);
    } else if (S_ISREG(info.st_mode)) {
        copyFile(folder, name, target);
    } else {
        fail(target, specialFileReason(info.st_mode));
    }
}

void FolderCopy::copyFile(int folder, const QByteArray &name, const QByteArray &to)
{
    // Not blocked by a pipe put in the file's place meanwhile, which the copy refuses.
    const int in = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        fail(to, tr("the file cannot be read: %1").arg(reasonOf(errno)));
        return;
    }
    StagingOptions options;
    options.temporaryName = copyTemporaryName;
    options.createOnly = true;
    try {
        StagedFile copy = StagedFile::copyOf(to.toStdString(), in, options);
        m_made->make(to, [&copy] {
            copy.commit();
            return true;
        });
    } catch (const WriteFailure &failure) {
        fail(to, QString::fromLocal8Bit(failure.reason().c_str()));
    }
    ::close(in);
}

void FolderCopy::copyLink(int folder, const QByteArray &name, const QByteArray &relativeFolder, const QByteArray &to)
{
    QByteArray text(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlinkat(folder, name.constData(), text.data(), size_t(text.size()));
    if (length < 0 || length >= text.size()) {
        fail(to, tr("the link cannot be read: %1").arg(reasonOf(length < 0 ? errno : ENAMETOOLONG)));
        return;
    }
    text.truncate(int(length));
    const QByteArray pointsTo = linkTextInCopy(relativeFolder, text);
    int error = 0;
    if (!m_made->make(to, [&pointsTo, &to, &error] {
            error = ::symlink(pointsTo.constData(), to.constData()) == 0 ? 0 : errno;
            return error == 0;
        }))
        fail(to, reasonOf(error));
}

bool FolderCopy::makeFolder(const QByteArray &to, mode_t mode)
{
    int error = 0;
    // Open to its owner until the copy is whole, so that the copy can fill it and
    // take it back again.
    const bool made = m_made->make(to, [&to, &error] {
        error = ::mkdir(to.constData(), S_IRWXU) == 0 ? 0 : errno;
        return error == 0;
    });
    struct stat info;
    if (!made) {
        // A folder that is there already is filled, keeping its permissions.
        if (error == EEXIST && ::lstat(to.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            return true;
        fail(to, reasonOf(error));
        return false;
    }
    if (mode != mode_t(-1) && ::lstat(to.constData(), &info) == 0)
        m_folders.push_back(CopiedFolder{to, mode_t(mode & 07777), info.st_dev, info.st_ino});
    return true;
}

bool FolderCopy::keepFolderPermissions()
{
    // A signal that ends the designer meanwhile finds them all open again.
    const TemporaryFileSignalsHeld held;
    // Each folder after what it holds, which it may close.
    for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder) {
        struct stat info;
        int error = ::lstat(folder->path.constData(), &info) != 0 ? errno : 0;
        if (error == 0 && (!S_ISDIR(info.st_mode) || info.st_dev != folder->device || info.st_ino != folder->inode))
            error = ENOTDIR;
        if (error == 0 && ::fchmodat(AT_FDCWD, folder->path.constData(), folder->mode, AT_SYMLINK_NOFOLLOW) != 0)
            error = errno;
        if (error == 0)
            continue;
        fail(folder->path, tr("its permissions cannot be kept: %1").arg(reasonOf(error)));
        // Those given, each folder before what it holds.
        for (auto given = folder.base(); given != m_folders.end(); ++given)
            ::fchmodat(AT_FDCWD, given->path.constData(), S_IRWXU, AT_SYMLINK_NOFOLLOW);
        return false;
    }
    return true;
}

QByteArray FolderCopy::linkTextInCopy(const QByteArray &relativeFolder, const QByteArray &text) const
{
    if (text.startsWith('/'))
        return absoluteLinkTextInCopy(text);
    // Where the link leads, relative to the folder copied from, as its text reads.
    QByteArrayList target = relativeFolder.isEmpty() ? QByteArrayList() : relativeFolder.split('/');
    bool out = false;
    for (const QByteArray &part : text.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part != "..")
            target << part;
        else if (target.isEmpty())
            out = true;
        else
            target.removeLast();
        if (out)
            break;
    }
    if (!out && liesInCopy(target))
        return text;
    // Elsewhere: the same place, named from the original folder of the link, whose
    // path holds no link, so that its ".." lead where they led.
    QByteArray base = joined(m_resolvedFrom, relativeFolder);
    QByteArrayList rest = text.split('/');
    while (!rest.isEmpty() && (rest.first() == "." || rest.first() == ".." || rest.first().isEmpty())) {
        if (rest.takeFirst() == ".." && base != "/")
            base.truncate(std::max(1, base.lastIndexOf('/')));
    }
    return rest.isEmpty() ? base : (base == "/" ? base : base + '/') + rest.join('/');
}

QByteArray FolderCopy::absoluteLinkTextInCopy(const QByteArray &text) const
{
    // A path into the folders copied names the same place in the copy, so that the
    // copy does not lead into the original; any other keeps its text.
    QByteArrayList clean;
    for (const QByteArray &part : text.split('/')) {
        if (part == "..") {
            if (!clean.isEmpty())
                clean.removeLast();
        } else if (!part.isEmpty() && part != ".") {
            clean << part;
        }
    }
    for (const QByteArray &from : {m_from, m_resolvedFrom}) {
        const QByteArrayList base = from.split('/').mid(1);
        if (clean.mid(0, base.size()) != base)
            continue;
        const QByteArrayList inside = clean.mid(base.size());
        if (liesInCopy(inside))
            return joined(m_to, inside.join('/'));
    }
    return text;
}

bool FolderCopy::liesInCopy(const QByteArrayList &components) const
{
    const QByteArray path = components.join('/');
    // The folder copied from stands for the copy itself.
    if (path.isEmpty())
        return true;
    for (const QByteArray &left : m_leftOut) {
        if (path == left || path.startsWith(left + '/'))
            return false;
    }
    return std::any_of(m_copied.begin(), m_copied.end(), [&path](const QByteArray &copied) {
        return copied.isEmpty() || path == copied || path.startsWith(copied + '/');
    });
}

void FolderCopy::fail(const QByteArray &path, const QString &reason)
{
    m_failures << tr("%1: %2").arg(shownPath(path), reason);
}

QStringList copyDirectory(const QDir &from, const QDir &to, const QStringList &leftOut, MadePaths *made)
{
    // Without a command around it, the copy is the command: once it has ended,
    // what it made stays.
    MadePaths ownMade;
    FolderCopy copy(from.absolutePath(), to.absolutePath(), made ? made : &ownMade);
    for (const QString &path : leftOut)
        copy.leaveOut(path);
    copy.copy({QString()});
    copy.keepFolderPermissions();
    return copy.failures();
}
