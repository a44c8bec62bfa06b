#include "files/SaveJournal.h"

#include "files/AtomicFile.h"
#include "writes/StagedFile.h"
#include "writes/TemporaryFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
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
// The first line of a record; the entries follow, each as its kind, its place
// in the project folder, the name of its temporary file and the digest of its
// new bytes, every one ended by a zero byte (which no path holds).
const char header[] = "korvel unfinished save 2\n";
const int fieldsPerEntry = 4;
// A file of the folder replaced or made, and a file that a link of the folder
// (named by its place) leads to.
const char replaceKind[] = "replace";
const char createKind[] = "create";
const char linkedKind[] = "linked";
// The record of the saves before, which named the temporary file and the target
// by their whole paths: "replace" or "create", temporary file, target.
const char wholePathsHeader[] = "korvel unfinished save 1\n";
const int fieldsPerWholePathsEntry = 3;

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

bool liesIn(const QByteArray &path, const QByteArray &root)
{
    return path.startsWith(root + '/');
}

// The place of the path in the folder root: the path without the folder. The
// path is taken as given, and then with its folder canonical.
QByteArray placeIn(const QByteArray &path, const QByteArray &folder, const QByteArray &root)
{
    const QByteArray given = QFile::encodeName(QDir::cleanPath(QFile::decodeName(path)));
    const QByteArray givenFolder = QFile::encodeName(QDir::cleanPath(QFile::decodeName(folder)));
    if (liesIn(given, givenFolder))
        return given.mid(givenFolder.size() + 1);
    const QByteArray canonical = QFile::encodeName(AtomicFile::inCanonicalFolder(QFile::decodeName(path)));
    return liesIn(canonical, root) ? canonical.mid(root.size() + 1) : QByteArray();
}

// The record of the entries in the folder whose canonical path is root; empty,
// with the path that lies outside it, when an entry cannot be named in it.
QByteArray recordOf(const QList<SaveJournal::Entry> &entries, const QByteArray &folder, const QByteArray &root,
                    QByteArray *outside)
{
    QByteArray record = header;
    for (const SaveJournal::Entry &entry : entries) {
        const char *kind = entry.create ? createKind : replaceKind;
        QByteArray place = liesIn(entry.target, root) ? entry.target.mid(root.size() + 1) : QByteArray();
        if (place.isEmpty() && !entry.create) {
            kind = linkedKind;
            place = placeIn(entry.path, folder, root);
        }
        if (place.isEmpty()) {
            *outside = entry.target;
            return QByteArray();
        }
        record += kind + QByteArray(1, '\0') + place + '\0' + nameOf(entry.temporary) + '\0' + entry.digest + '\0';
    }
    return record;
}

// The fields of a record after its header; nothing when it is not one of
// fieldsPerEntry fields an entry.
std::optional<QList<QByteArray>> fieldsOf(const QByteArray &record, const char *recordHeader, int fieldsPerEntry)
{
    const int headerSize = int(qstrlen(recordHeader));
    if (!record.startsWith(recordHeader) || !record.endsWith('\0'))
        return std::nullopt;
    const QList<QByteArray> fields = record.mid(headerSize).chopped(1).split('\0');
    if (fields.size() % fieldsPerEntry != 0)
        return std::nullopt;
    return fields;
}

// A place that names a file inside the folder: no whole path, no step out of it
// or in place.
bool isPlace(const QByteArray &place)
{
    if (place.isEmpty() || place.startsWith('/'))
        return false;
    for (const QByteArray &step : place.split('/')) {
        if (step.isEmpty() || step == "." || step == "..")
            return false;
    }
    return true;
}

// An entry of a record, as found in the folder it is completed in.
struct Found
{
    SaveJournal::Entry entry;
    // Where the record names it, for the messages.
    QByteArray place;
};

// The entries of a record of the folder whose canonical path is root, with
// their files in that folder; nothing, the place and why in refusal, when it is
// no record of it.
std::optional<QList<Found>> entriesOf(const QByteArray &record, const QByteArray &root, QPair<QByteArray, QString> *refusal)
{
    const std::optional<QList<QByteArray>> fields = fieldsOf(record, header, fieldsPerEntry);
    if (!fields)
        return std::nullopt;
    QList<Found> entries;
    for (int field = 0; field < fields->size(); field += fieldsPerEntry) {
        const QByteArray &kind = fields->at(field);
        const QByteArray &place = fields->at(field + 1);
        const QByteArray &temporaryName = fields->at(field + 2);
        if ((kind != replaceKind && kind != createKind && kind != linkedKind) || !isPlace(place))
            return std::nullopt;
        const QByteArray path = root + '/' + place;
        // A file of the folder lies in it as the record names it; a link's may lie elsewhere.
        const QByteArray target = QFile::encodeName(kind == linkedKind ? AtomicFile::replacedFile(QFile::decodeName(path))
                                                                       : AtomicFile::inCanonicalFolder(QFile::decodeName(path)));
        if (target.isEmpty()) {
            *refusal = {path, QStringLiteral("the folder it lies in is not there.")};
            return std::nullopt;
        }
        if (kind != linkedKind && target != path) {
            *refusal = {path, QStringLiteral("it is not the file the save wrote there: a folder on the way to it is a "
                                             "link that leads elsewhere.")};
            return std::nullopt;
        }
        if (!AtomicFile::isTemporaryOf(temporaryName, nameOf(target)))
            return std::nullopt;
        entries << Found{{folderOf(target) + '/' + temporaryName, target, path, fields->at(field + 3), kind == createKind},
                         path};
    }
    return entries;
}

// The entries of a record of the saves before, when every file it names lies
// in the folder whose canonical path is root; nothing otherwise.
std::optional<QList<Found>> wholePathEntriesOf(const QByteArray &record, const QByteArray &root)
{
    const std::optional<QList<QByteArray>> fields = fieldsOf(record, wholePathsHeader, fieldsPerWholePathsEntry);
    if (!fields)
        return std::nullopt;
    QList<Found> entries;
    for (int field = 0; field < fields->size(); field += fieldsPerWholePathsEntry) {
        const SaveJournal::Entry entry{fields->at(field + 1), fields->at(field + 2), fields->at(field + 2), QByteArray(),
                                       fields->at(field) == createKind};
        if ((!entry.create && fields->at(field) != replaceKind) || !liesIn(entry.target, root)
            || !isPlace(entry.target.mid(root.size() + 1))
            || folderOf(entry.temporary) != folderOf(entry.target)
            || !AtomicFile::isTemporaryOf(nameOf(entry.temporary), nameOf(entry.target)))
            return std::nullopt;
        entries << Found{entry, entry.target};
    }
    return entries;
}

// The digest of the file's bytes; empty when it cannot be read.
QByteArray digestOfFile(const QByteArray &path)
{
    QFile file(QFile::decodeName(path));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result().toHex();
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

// Whether the entry's new bytes are there, beside its place (pending) or in
// it: empty when they are, else why not.
QString newBytesOf(const SaveJournal::Entry &entry, bool *pending)
{
    struct stat status;
    *pending = ::lstat(entry.temporary.constData(), &status) == 0;
    if (*pending) {
        if (!S_ISREG(status.st_mode) || digestOfFile(entry.temporary) != entry.digest)
            return QStringLiteral("%1, which the save wrote beside it, does not hold what the save wrote.")
                .arg(QFile::decodeName(entry.temporary));
        return QString();
    }
    if (errno != ENOENT)
        return reasonOf(errno);
    if (digestOfFile(entry.target) == entry.digest)
        return QString();
    return QStringLiteral("what the save wrote for it is neither there nor in %1 beside it (a copy of the project "
                          "may have left that file out, or the file has changed since).")
        .arg(QFile::decodeName(nameOf(entry.temporary)));
}

SaveJournal::Completion ending(SaveJournal::Completion completion, SaveJournal::Completion::State state,
                               const QByteArray &path, const QString &error)
{
    completion.state = state;
    completion.failedPath = QFile::decodeName(path);
    completion.error = error;
    return completion;
}

SaveJournal::Completion failure(const SaveJournal::Completion &completion, const QByteArray &path, const QString &error)
{
    return ending(completion, SaveJournal::Completion::Failed, path, error);
}

SaveJournal::Completion refusal(const SaveJournal::Completion &completion, const QByteArray &path, const QString &error)
{
    return ending(completion, SaveJournal::Completion::Refused, path, error);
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

QByteArray SaveJournal::digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

bool SaveJournal::begin(const QString &folder, const QList<Entry> &entries, QString *error)
{
    const QByteArray root = QFile::encodeName(QFileInfo(folder).canonicalFilePath());
    QByteArray outside;
    const QByteArray record = root.isEmpty() ? QByteArray() : recordOf(entries, QFile::encodeName(folder), root, &outside);
    if (record.isEmpty()) {
        *error = QStringLiteral("%1 lies outside the project folder, where the record of the save names its files.")
                     .arg(QFile::decodeName(outside));
        return false;
    }
    m_path = QFile::encodeName(pathIn(folder));
    std::string temporary = (folderOf(m_path) + '/' + AtomicFile::temporaryName(journalName)).toStdString();
    const int descriptor = temporaryFiles::create(temporary);
    if (descriptor < 0) {
        *error = reasonOf(errno);
        return false;
    }
    int failure = ::flock(descriptor, LOCK_EX) == 0 ? writeWhole(descriptor, record.toStdString()) : errno;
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
        return refusal(completion, path, QStringLiteral("it is no file that a save of Korvel writes."));
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        completion.state = Completion::Running;
        return completion;
    }
    const QByteArray record = file.readAll();
    const QByteArray root = QFile::encodeName(QFileInfo(folder).canonicalFilePath());
    QPair<QByteArray, QString> refused;
    std::optional<QList<Found>> entries = entriesOf(record, root, &refused);
    if (!refused.first.isEmpty())
        return refusal(completion, refused.first, refused.second);
    if (!entries)
        entries = wholePathEntriesOf(record, root);
    if (!entries)
        return refusal(completion, path,
                       record.startsWith(wholePathsHeader)
                           ? QStringLiteral("it names files outside this folder: it was written in the folder this "
                                            "one was copied or moved from.")
                           : QStringLiteral("it is no record that a save of Korvel writes."));
    completion.recorded = entries->size();
    // Every file's new bytes are there before the first takes its place.
    QList<Entry> pending;
    for (const Found &found : qAsConst(*entries)) {
        bool beside = true;
        const QString missing = found.entry.digest.isEmpty() ? QString() : newBytesOf(found.entry, &beside);
        if (!missing.isEmpty())
            return refusal(completion, found.place, missing);
        if (beside)
            pending << found.entry;
    }
    QList<QByteArray> targets;
    for (const Entry &entry : qAsConst(pending)) {
        if (const int error = place(entry, &completion.placed))
            return failure(completion, entry.target, reasonOf(error));
        targets << entry.target;
    }
    flushFoldersOf(targets);
    ::unlink(path.constData());
    completion.state = Completion::Completed;
    return completion;
}
