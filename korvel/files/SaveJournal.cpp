#include "files/SaveJournal.h"

#include "files/AtomicFile.h"
#include "writes/StagedFile.h"
#include "writes/TemporaryFiles.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hidden in the project folder, beside the project file.
const char journalName[] = ".korvel-unfinished-save";
// The first line of a record; the entries follow, each as its kind, its temporary
// file and its target, every one ended by a zero byte (which no path holds).
const char header[] = "korvel unfinished save 1\n";
const char replaceKind[] = "replace";
const char createKind[] = "create";

QString reasonOf(int code)
{
    return qt_error_string(code);
}

QByteArray folderOf(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// Puts the folder's entries on the disk; 0, or the error.
int flushFolder(const QByteArray &folder, bool wholeFileSystem)
{
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
#ifdef __linux__
    int error = (wholeFileSystem ? ::syncfs(descriptor) : ::fsync(descriptor)) == 0 ? 0 : errno;
#else
    (void)wholeFileSystem;
    int error = ::fsync(descriptor) == 0 ? 0 : errno;
#endif
    if (::close(descriptor) != 0 && error == 0)
        error = errno;
    return error;
}

// Puts the new entries of the folders of the paths on the disk: on Linux one flush
// of each file system, which takes all its folders along.
void flushFoldersOf(const QList<QByteArray> &paths)
{
    QSet<QByteArray> folders;
    QSet<quint64> fileSystems;
    for (const QByteArray &path : paths) {
        const QByteArray folder = folderOf(path);
        if (folders.contains(folder))
            continue;
        folders.insert(folder);
        struct stat status;
        if (::stat(folder.constData(), &status) != 0)
            continue;
#ifdef __linux__
        if (fileSystems.contains(status.st_dev))
            continue;
        fileSystems.insert(status.st_dev);
#endif
        flushFolder(folder, true);
    }
}

QByteArray recordOf(const QList<SaveJournal::Entry> &entries)
{
    QByteArray record = header;
    for (const SaveJournal::Entry &entry : entries) {
        record += (entry.create ? createKind : replaceKind) + QByteArray(1, '\0');
        record += entry.temporary + '\0' + entry.target + '\0';
    }
    return record;
}

// The entries of a record; nothing when it is not one, or names a file that is no
// temporary file of a save beside its target.
std::optional<QList<SaveJournal::Entry>> entriesOf(const QByteArray &record)
{
    if (!record.startsWith(header) || !record.endsWith('\0'))
        return std::nullopt;
    const QList<QByteArray> fields = record.mid(int(sizeof header) - 1).chopped(1).split('\0');
    if (fields.size() % 3 != 0)
        return std::nullopt;
    QList<SaveJournal::Entry> entries;
    for (int field = 0; field < fields.size(); field += 3) {
        const SaveJournal::Entry entry{fields.at(field + 1), fields.at(field + 2), fields.at(field) == createKind};
        if ((!entry.create && fields.at(field) != replaceKind) || !entry.target.startsWith('/')
            || folderOf(entry.temporary) != folderOf(entry.target)
            || !AtomicFile::isTemporaryOf(nameOf(entry.temporary), nameOf(entry.target)))
            return std::nullopt;
        entries << entry;
    }
    return entries;
}

bool isSameFile(const QByteArray &path, const QByteArray &otherPath)
{
    struct stat one;
    struct stat other;
    return ::lstat(path.constData(), &one) == 0 && ::lstat(otherPath.constData(), &other) == 0
        && one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Puts the entry's temporary file in its place, as the save would have; 0 when it
// did or had already, or the error.
int place(const SaveJournal::Entry &entry, int *placed)
{
    struct stat status;
    if (::lstat(entry.temporary.constData(), &status) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISREG(status.st_mode))
        return EINVAL;
    if (entry.create) {
        // A save killed between the link and the removal has put it in place.
        if (::link(entry.temporary.constData(), entry.target.constData()) != 0
            && !(errno == EEXIST && isSameFile(entry.temporary, entry.target)))
            return errno;
        ::unlink(entry.temporary.constData());
    } else if (::rename(entry.temporary.constData(), entry.target.constData()) != 0) {
        return errno;
    }
    ++*placed;
    return 0;
}

SaveJournal::Completion failure(SaveJournal::Completion completion, const QByteArray &path, const QString &error)
{
    completion.state = SaveJournal::Completion::Failed;
    completion.failedPath = QFile::decodeName(path);
    completion.error = error;
    return completion;
}

} // namespace

SaveJournal::SaveJournal() = default;

SaveJournal::~SaveJournal()
{
    end();
}

QString SaveJournal::pathIn(const QString &folder)
{
    return folder + QLatin1Char('/') + QLatin1String(journalName);
}

bool SaveJournal::begin(const QString &folder, const QList<Entry> &entries, QString *error)
{
    m_path = QFile::encodeName(pathIn(folder));
    std::string temporary = (folderOf(m_path) + '/' + AtomicFile::temporaryName(journalName)).toStdString();
    const int descriptor = temporaryFiles::create(temporary);
    if (descriptor < 0) {
        *error = reasonOf(errno);
        return false;
    }
    int failure = ::flock(descriptor, LOCK_EX) == 0 ? writeWhole(descriptor, recordOf(entries).toStdString()) : errno;
    if (failure == 0 && ::fsync(descriptor) != 0)
        failure = errno;
    if (failure == 0) {
        // From the first file's taking its place to the last's.
        m_signalsHeld = std::make_unique<TemporaryFileSignalsHeld>();
        failure = temporaryFiles::rename(temporary, m_path.toStdString());
        if (failure == 0 && (failure = flushFolder(folderOf(m_path), false)) != 0)
            ::unlink(m_path.constData());
    }
    if (failure != 0) {
        temporaryFiles::remove(temporary);
        ::close(descriptor);
        m_signalsHeld.reset();
        *error = reasonOf(failure);
        return false;
    }
    m_lock = descriptor;
    m_targets.clear();
    for (const Entry &entry : entries)
        m_targets << entry.target;
    return true;
}

void SaveJournal::end()
{
    if (m_lock < 0)
        return;
    flushFoldersOf(m_targets);
    ::unlink(m_path.constData());
    ::close(m_lock);
    m_lock = -1;
    m_signalsHeld.reset();
}

SaveJournal::Completion SaveJournal::complete(const QString &folder)
{
    Completion completion;
    const QByteArray path = QFile::encodeName(pathIn(folder));
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT ? completion : failure(completion, path, reasonOf(errno));
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return failure(completion, path, file.errorString());
    }
    struct stat status;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return failure(completion, path, QStringLiteral("it is no file that a save of Korvel writes."));
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        completion.state = Completion::Running;
        return completion;
    }
    const std::optional<QList<Entry>> entries = entriesOf(file.readAll());
    if (!entries)
        return failure(completion, path, QStringLiteral("it is no record that a save of Korvel writes."));
    completion.recorded = entries->size();
    QList<QByteArray> targets;
    for (const Entry &entry : *entries) {
        if (const int error = place(entry, &completion.placed))
            return failure(completion, entry.target, reasonOf(error));
        targets << entry.target;
    }
    flushFoldersOf(targets);
    ::unlink(path.constData());
    completion.state = Completion::Completed;
    return completion;
}
