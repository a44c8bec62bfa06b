#include "files/SaveJournal.h"

#include "files/AtomicFile.h"
#include "files/SaveRecord.h"
#include "writes/StagedFile.h"
#include "writes/TemporaryFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
// The name that keeps, beside it, the new bytes of a file that has changed
// since its save was cut short: the file's name and this, then a number when
// that name is taken.
const char keptNewBytesMark[] = ".unfinished-save";
const int mostKeptNames = 99;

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
    QList<SaveRecord::Entry> recorded;
    for (const SaveJournal::Entry &entry : entries) {
        SaveRecord::Entry named;
        named.kind = entry.create ? SaveRecord::Kind::Create : SaveRecord::Kind::Replace;
        named.place = liesIn(entry.target, root) ? entry.target.mid(root.size() + 1) : QByteArray();
        if (named.place.isEmpty() && !entry.create) {
            named.kind = SaveRecord::Kind::Linked;
            named.place = placeIn(entry.path, folder, root);
        }
        if (named.place.isEmpty()) {
            *outside = entry.target;
            return QByteArray();
        }
        named.temporary = nameOf(entry.temporary);
        named.newDigest = entry.digest;
        // What the file holds now is what it replaces.
        if (!entry.create)
            named.replacedDigest = entry.replacedDigest.isEmpty() ? SaveRecord::digestOfFile(entry.target, true)
                                                                  : entry.replacedDigest;
        recorded << named;
    }
    return SaveRecord::bytesOf(recorded);
}

// An entry of a record, as found in the folder it is completed in.
struct Found
{
    SaveRecord::Form form;
    SaveRecord::Kind kind;
    // The temporary file, and the file it takes the place of (links followed
    // for a file that a link leads to).
    QByteArray temporary;
    QByteArray target;
    // Where the record names it, for the messages.
    QByteArray place;
    QByteArray newDigest;
    QByteArray replacedDigest;
};

// Why a record is not followed: the file, and the reason.
struct Refusal
{
    QByteArray path;
    QString reason;
};

const char noRecord[] = "it is no record that a save of Korvel writes.";

// The entries of a record that names places, with their files in the folder
// whose canonical path is root; nothing, with the refusal, when it is no record
// of that folder.
std::optional<QList<Found>> placedEntriesOf(const SaveRecord::Reading &reading, const QByteArray &root,
                                            const QByteArray &record, Refusal *refusal)
{
    QList<Found> entries;
    for (const SaveRecord::Entry &entry : reading.entries) {
        const bool linked = entry.kind == SaveRecord::Kind::Linked;
        const QByteArray path = root + '/' + entry.place;
        // A file of the folder lies in it as the record names it; a link's may lie elsewhere.
        const QByteArray target = QFile::encodeName(linked ? AtomicFile::replacedFile(QFile::decodeName(path))
                                                           : AtomicFile::inCanonicalFolder(QFile::decodeName(path)));
        if (target.isEmpty()) {
            *refusal = {path, QStringLiteral("the folder it lies in is not there.")};
            return std::nullopt;
        }
        if (!linked && target != path) {
            *refusal = {path, QStringLiteral("it is not the file the save wrote there: a folder on the way to it is a "
                                             "link that leads elsewhere.")};
            return std::nullopt;
        }
        if (!AtomicFile::isTemporaryOf(entry.temporary, nameOf(target))) {
            *refusal = {record, QString::fromLatin1(noRecord)};
            return std::nullopt;
        }
        entries << Found{reading.form, entry.kind,          folderOf(target) + '/' + entry.temporary, target, path,
                         entry.newDigest, entry.replacedDigest};
    }
    return entries;
}

// The entries of a record of whole paths, when every file it names lies in the
// folder whose canonical path is root; nothing, with the refusal, otherwise.
std::optional<QList<Found>> wholePathEntriesOf(const SaveRecord::Reading &reading, const QByteArray &root,
                                               const QByteArray &record, Refusal *refusal)
{
    QList<Found> entries;
    QByteArray outside;
    for (const SaveRecord::Entry &entry : reading.entries) {
        if (folderOf(entry.temporary) != folderOf(entry.place)
            || !AtomicFile::isTemporaryOf(nameOf(entry.temporary), nameOf(entry.place))) {
            *refusal = {record, QString::fromLatin1(noRecord)};
            return std::nullopt;
        }
        if (liesIn(entry.place, root))
            entries << Found{reading.form, entry.kind, entry.temporary, entry.place, entry.place, QByteArray(), QByteArray()};
        else if (outside.isEmpty())
            outside = entry.place;
    }
    if (outside.isEmpty())
        return entries;
    if (entries.isEmpty())
        *refusal = {record, QStringLiteral("the files it names lie outside this folder (the first is %1): it was "
                                           "written for the files of another folder, such as the one this folder was "
                                           "copied or moved from.")
                                .arg(QFile::decodeName(outside))};
    else
        *refusal = {outside, QStringLiteral("it lies outside this folder (a file that a link of the project leads to, "
                                            "it may be), and a record of an earlier Korvel, which names whole paths, "
                                            "is followed only where every file it names lies inside the folder the "
                                            "record lies in.")};
    return std::nullopt;
}

bool isSameFile(const QByteArray &path, const QByteArray &otherPath)
{
    struct stat one;
    struct stat other;
    return ::lstat(path.constData(), &one) == 0 && ::lstat(otherPath.constData(), &other) == 0
        && one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether the digest of a file's bytes is the one recorded.
bool holds(const QByteArray &digest, const QByteArray &recorded)
{
    return digest == recorded && digest != SaveRecord::unreadableDigest();
}

// What completing the save does with a file.
struct Judgement
{
    enum Fate {
        // Its new bytes take its place.
        Pending,
        // It holds its new bytes.
        InPlace,
        // It has changed since the save was cut short: it stays as it is.
        Kept,
        // It holds the bytes it replaces and its new bytes are gone: the save
        // cannot be completed.
        Blocked
    };
    Fate fate;
    QString reason;
    // Whether its new bytes lie beside it.
    bool newBeside = false;
};

// A file of a record of the Korvel before, which does not tell the bytes a
// file replaces: every file whose new bytes lie beside it takes them.
Judgement judgeWithoutReplaced(const Found &found, bool beside)
{
    if (beside) {
        if (!holds(SaveRecord::digestOfFile(found.temporary, false), found.newDigest))
            return {Judgement::Blocked,
                    QStringLiteral("%1, which the save wrote beside it, does not hold what the save wrote.")
                        .arg(QFile::decodeName(found.temporary))};
        return {Judgement::Pending, QString(), true};
    }
    if (holds(SaveRecord::digestOfFile(found.target, true), found.newDigest))
        return {Judgement::InPlace, QString()};
    return {Judgement::Blocked,
            QStringLiteral("what the save wrote for it is neither there nor in %1 beside it (a copy of the project "
                           "may have left that file out, or the file has changed since).")
                .arg(QFile::decodeName(nameOf(found.temporary)))};
}

Judgement judge(const Found &found)
{
    struct stat status;
    const bool beside = ::lstat(found.temporary.constData(), &status) == 0;
    if (!beside && errno != ENOENT)
        return {Judgement::Blocked, reasonOf(errno)};
    if (found.form == SaveRecord::Form::WholePaths)
        return {beside ? Judgement::Pending : Judgement::InPlace, QString(), beside};
    if (found.form == SaveRecord::Form::PlacesWithoutReplaced)
        return judgeWithoutReplaced(found, beside);
    const bool newBeside = beside && holds(SaveRecord::digestOfFile(found.temporary, false), found.newDigest);
    const QByteArray inPlace = SaveRecord::digestOfFile(found.target, true);
    const bool old = inPlace.isEmpty() ? found.replacedDigest.isEmpty() : holds(inPlace, found.replacedDigest);
    // A new file linked into its place before the save was cut short holds
    // its new bytes under both names.
    if (newBeside && (old || isSameFile(found.temporary, found.target)))
        return {Judgement::Pending, QString(), true};
    if (holds(inPlace, found.newDigest))
        return {Judgement::InPlace, QString(), newBeside};
    if (!old)
        return {Judgement::Kept, QString(), newBeside};
    const QString disagreeing =
        (inPlace.isEmpty() ? QStringLiteral("it is not there, as before that save,")
                           : QStringLiteral("it still holds what it held before that save,"))
        + QStringLiteral(" so the other files cannot take their new bytes without leaving the project's files "
                         "disagreeing with it.");
    if (beside)
        return {Judgement::Blocked, QStringLiteral("%1, which the save wrote beside it, does not hold what the save "
                                                   "wrote, and %2")
                                        .arg(QFile::decodeName(found.temporary), disagreeing)};
    return {Judgement::Blocked, QStringLiteral("what the save wrote for it is neither there nor in %1 beside it (a "
                                               "copy of the project may have left that file out), and %2")
                                    .arg(QFile::decodeName(nameOf(found.temporary)), disagreeing)};
}

// Puts the entry's temporary file in its place, as the save would have; 0 when it
// did or had already, or the error.
int place(const Found &entry, int *placed)
{
    struct stat status;
    if (::lstat(entry.temporary.constData(), &status) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISREG(status.st_mode))
        return EINVAL;
    if (entry.kind == SaveRecord::Kind::Create) {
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

// Gives the new bytes of a file that is kept a name of their own beside it,
// which no other file has; 0 with the name in kept, or the error.
int keepNewBytes(const Found &entry, QByteArray *kept)
{
    for (int number = 1; number <= mostKeptNames; ++number) {
        *kept = entry.target + keptNewBytesMark + (number > 1 ? '-' + QByteArray::number(number) : QByteArray());
        // A completion cut short after the link has named them already.
        if (::link(entry.temporary.constData(), kept->constData()) == 0
            || (errno == EEXIST && isSameFile(entry.temporary, *kept))) {
            ::unlink(entry.temporary.constData());
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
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
    const SaveRecord::Reading reading = SaveRecord::read(file.readAll());
    if (!reading.whole)
        return refusal(completion, path, reading.problem);
    const QByteArray root = QFile::encodeName(QFileInfo(folder).canonicalFilePath());
    Refusal refused;
    const std::optional<QList<Found>> entries = reading.form == SaveRecord::Form::WholePaths
                                                    ? wholePathEntriesOf(reading, root, path, &refused)
                                                    : placedEntriesOf(reading, root, path, &refused);
    if (!entries)
        return refusal(completion, refused.path, refused.reason);
    completion.recorded = entries->size();
    // Every file can hold its new bytes, or has changed since, before the first takes its place.
    QList<Judgement> judgements;
    for (const Found &found : qAsConst(*entries)) {
        judgements << judge(found);
        if (judgements.last().fate == Judgement::Blocked)
            return refusal(completion, found.place, judgements.last().reason);
    }
    QList<QByteArray> targets;
    for (int entry = 0; entry < entries->size(); ++entry) {
        const Found &found = entries->at(entry);
        if (judgements.at(entry).fate != Judgement::Pending)
            continue;
        if (const int error = place(found, &completion.placed))
            return failure(completion, found.target, reasonOf(error));
        targets << found.target;
    }
    for (int entry = 0; entry < entries->size(); ++entry) {
        const Found &found = entries->at(entry);
        if (judgements.at(entry).fate != Judgement::Kept)
            continue;
        Completion::Kept kept;
        kept.path = QFile::decodeName(found.place);
        kept.deleted = ::lstat(found.target.constData(), &status) != 0 && errno == ENOENT;
        if (judgements.at(entry).newBeside) {
            QByteArray newBytes;
            if (const int error = keepNewBytes(found, &newBytes))
                return failure(completion, found.temporary, reasonOf(error));
            kept.newBytes = QFile::decodeName(newBytes);
            targets << newBytes;
        }
        completion.kept << kept;
    }
    flushFoldersOf(targets);
    ::unlink(path.constData());
    completion.state = Completion::Completed;
    return completion;
}
