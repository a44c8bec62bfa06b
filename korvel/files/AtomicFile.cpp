/*
 * Saves bytes to one file or several so that a target changes only when a finished temporary file
 * takes its place. Calls to replace(), replaceWithin() and create() merely queue entries; write()
 * then resolves every entry to its real target, stages it beside that target and hands the staged
 * files to commit(), which syncs them, begins the journal where one is needed and puts them in
 * place in queue order. The free functions run a batch of one, or hold the rules for paths and
 * temporary names that SaveJournal shares.
 */
#include "files/AtomicFile.h"

#include "files/FileVersion.h"
#include "files/SaveJournal.h"
#include "files/SaveRecord.h"
#include "writes/StagedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A chain of links longer than this is taken as a loop.
const int maximumLinkHops = 40;

// The temporary file of a save is hidden beside its target and named after it:
// ".<target name>.korvel-save-XXXXXX", the last six characters chosen for each save.
const char temporaryMark[] = ".korvel-save-";

// The six characters that each save chooses.
const int chosenCharacters = 6;

QString systemError(int code)
{
    return qt_error_string(code);
}

// Writes the one file added; false, with error telling why, when it cannot be written.
bool writeOne(AtomicFiles &files, QString *error)
{
    if (files.write())
        return true;
    *error = files.error();
    return false;
}

// Expects file to be canonical already, as inCanonicalFolder() and replacedFile() return it. The
// slash added to root keeps "/p/app2/x" from counting as inside "/p/app", and a folder that cannot
// be resolved contains nothing.
bool liesInside(const QString &file, const QString &folder)
{
    if (folder.isEmpty())
        return true;
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !root.isEmpty() && file.startsWith(root + QLatin1Char('/'));
}

// Removes the file when it is a plain file that no save holds locked.
void removeIfAbandoned(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW makes opening a link fail, and O_NONBLOCK keeps a named pipe from holding up the
    // clean-up.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return;
    struct stat status;
    // A save still writing holds the lock, so a refused lock leaves the file alone. The unlink
    // comes before the close because closing gives up the lock taken here.
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        ::unlink(name.constData());
    ::close(descriptor);
}

} // namespace

namespace AtomicFile {

QString inCanonicalFolder(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // For "a.txt" slash is -1, so the folder is "." and mid(0) below keeps the whole name; for
    // "/a.txt" slash is 0 and the folder is "/".
    const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(folder).constData(), resolved))
        return QString();
    const QString canonical = QFile::decodeName(resolved);
    // A canonical folder of "/" is emptied first, so that "/a.txt" comes back as such and not as
    // "//a.txt".
    return (canonical == QLatin1String("/") ? QString() : canonical) + QLatin1Char('/') + path.mid(slash + 1);
}

QString replacedFile(const QString &path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    // Follows one link at a time, so a link to a file that does not exist yet still yields that
    // file's path, as long as its folder is there.
    for (int hop = 0; hop < maximumLinkHops && QFileInfo(target).isSymLink(); ++hop)
        target = QFileInfo(target).symLinkTarget();
    if (QFileInfo(target).isSymLink()) {
        // No system call failed here, so errno is set by hand: findTarget() turns it into the
        // message when the target is empty.
        errno = ELOOP;
        return QString();
    }
    return inCanonicalFolder(target);
}

bool isTemporaryName(const QString &name)
{
    // For ".a.txt.korvel-save-Ab12Cd" mark is 6 and the size 25, which leaves 19: 13 for the mark
    // and 6 chosen characters. Searching from the end copes with a target whose own name contains
    // the mark, and mark > 1 asks for at least one character of target name after the dot.
    const int mark = name.lastIndexOf(QLatin1String(temporaryMark));
    return name.startsWith(QLatin1Char('.')) && mark > 1
        && name.size() - mark == int(sizeof temporaryMark) - 1 + chosenCharacters;
}

QByteArray temporaryName(const QByteArray &fileName)
{
    return '.' + fileName + temporaryMark + "XXXXXX";
}

bool replace(const QString &path, const QByteArray &bytes, const QString &confiningFolder, QString *error,
             FileVersion *written)
{
    AtomicFiles files;
    files.replace(path, bytes, confiningFolder);
    if (!writeOne(files, error))
        return false;
    // Versions are kept under the path exactly as it was added, so the lookup must use the same
    // string. After a failure the caller's version is left untouched.
    if (written)
        *written = files.written(path);
    return true;
}

bool create(const QString &path, const QByteArray &bytes, const QString &confiningFolder, QString *error)
{
    AtomicFiles files;
    files.create(path, bytes, confiningFolder);
    return writeOne(files, error);
}

bool isTemporaryOf(const QByteArray &name, const QByteArray &fileName)
{
    // The pattern for "a.txt" is 25 bytes long; without its six X the first 19 must match exactly,
    // and the last six may be only ASCII letters and digits.
    const QByteArray pattern = temporaryName(fileName);
    const QByteArray prefix = pattern.left(pattern.size() - chosenCharacters);
    return name.size() == pattern.size() && name.startsWith(prefix)
        && std::all_of(name.cend() - chosenCharacters, name.cend(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

void removeAbandonedTemporaries(const QStringList &paths, const QString &confiningFolder)
{
    QSet<QString> folders;
    for (const QString &path : paths) {
        const QString target = replacedFile(path);
        // Temporary files lie beside the resolved target, not beside a link to it, so the target's
        // folder is the one to search. A path that cannot be resolved is skipped.
        if (!target.isEmpty() && liesInside(target, confiningFolder))
            folders.insert(QFileInfo(target).absolutePath());
    }
    for (const QString &path : qAsConst(folders)) {
        const QDir folder(path);
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (isTemporaryName(name))
                removeIfAbandoned(folder.filePath(name));
        }
    }
}

} // namespace AtomicFile

// The target stays empty until findTarget() fills it in; the known version serves only the journal
// entry made in commit().
void AtomicFiles::replace(const QString &path, const QByteArray &bytes, const QString &confiningFolder,
                          const FileVersion &known)
{
    m_files.append({path, bytes, confiningFolder, Kind::Replace, known, QString()});
}

void AtomicFiles::replaceWithin(const QString &path, const QByteArray &bytes, const QString &confiningFolder,
                                const FileVersion &known)
{
    m_files.append({path, bytes, confiningFolder, Kind::ReplaceWithin, known, QString()});
}

void AtomicFiles::create(const QString &path, const QByteArray &bytes, const QString &confiningFolder)
{
    // New files first: one that finds its name taken when it is put in place
    // has then changed nothing.
    m_files.insert(std::find_if(m_files.begin(), m_files.end(), [](const File &file) { return file.kind != Kind::Create; }),
                   {path, bytes, confiningFolder, Kind::Create, FileVersion(), QString()});
}

bool AtomicFiles::resolve()
{
    QHash<QString, const File *> byTarget;
    for (File &file : m_files) {
        if (!findTarget(file))
            return false;
        // Two paths can meet in one target, such as a file and a link to it. The failure is noted
        // under the path that comes first in the queue, and the message names the other.
        if (const File *other = byTarget.value(file.target))
            return fail(other->path, QStringLiteral("it is the file %1, and so is %2, which the same save writes: "
                                                    "the file cannot hold both, so neither is written.")
                                         .arg(file.target, file.path));
        byTarget.insert(file.target, &file);
    }
    return true;
}

bool AtomicFiles::write()
{
    m_written.clear();
    if (!resolve())
        return false;
    std::vector<StagedFile> staged;
    // With room for all of them, emplace_back() never has to move files that are already staged.
    staged.reserve(std::size_t(m_files.size()));
    for (const File &file : qAsConst(m_files)) {
        const QByteArray target = QFile::encodeName(file.target);
        StagingOptions options;
        // A target "/p/a.txt" gives ".a.txt.korvel-save-XXXXXX". The name comes from the resolved
        // target, since completing a journal checks it against that with isTemporaryOf().
        options.temporaryName = AtomicFile::temporaryName(target.mid(target.lastIndexOf('/') + 1)).toStdString();
        options.locked = true;
        options.createOnly = file.kind == Kind::Create;
        try {
            staged.emplace_back(target.toStdString(), file.bytes.toStdString(), options);
        } catch (const WriteFailure &failure) {
            return fail(file.path, QString::fromLocal8Bit(failure.reason().c_str()));
        }
        struct stat status;
        // A rename keeps the device, inode, size and modification time, so the version taken from
        // the temporary file still fits once that file is the target.
        if (::stat(staged.back().temporaryPath().c_str(), &status) != 0)
            return fail(file.path, systemError(errno));
        m_written.insert(file.path, FileVersion::ofStatus(status, file.bytes));
    }
    return commit(staged);
}

bool AtomicFiles::commit(std::vector<StagedFile> &staged)
{
    // Its destructor ends the journal as well, so leaving early after begin() also removes the
    // record.
    SaveJournal journal;
    try {
        // Must come before the journal: a record may only name temporary files whose bytes are
        // already on the disk.
        StagedFile::syncToDisk(staged);
        // One file takes its place in one step: it needs no record.
        if (!m_journalFolder.isEmpty() && staged.size() > 1) {
            QList<SaveJournal::Entry> entries;
            for (std::size_t i = 0; i < staged.size(); ++i) {
                // write() stages in the order of m_files, so the same index means the same file in
                // both lists.
                const File &file = m_files.at(int(i));
                // The replaced digest is empty when the known version no longer fits the target;
                // the journal then digests the file itself.
                entries << SaveJournal::Entry{staged[i].temporaryPath().c_str(),
                                              staged[i].path().c_str(),
                                              QFile::encodeName(QFileInfo(file.path).absoluteFilePath()),
                                              SaveRecord::digestOf(file.bytes),
                                              file.known.digestWhileAt(file.target),
                                              file.kind == Kind::Create};
            }
            QString error;
            if (!journal.begin(m_journalFolder, entries, &error))
                return fail(SaveJournal::pathIn(m_journalFolder), error);
        }
        for (StagedFile &file : staged)
            file.commit();
    } catch (const WriteFailure &failure) {
        // The failure names the resolved target, which is mapped back to the path the caller
        // added. If no entry matches, the target itself is reported.
        const QString target = QFile::decodeName(failure.path().c_str());
        const auto failed = std::find_if(m_files.cbegin(), m_files.cend(),
                                         [&target](const File &file) { return file.target == target; });
        return fail(failed == m_files.cend() ? target : failed->path, QString::fromLocal8Bit(failure.reason().c_str()));
    }
    journal.end();
    return true;
}

bool AtomicFiles::findTarget(File &file)
{
    // A new file takes the name itself: a link there is a file that is there.
    file.target = file.kind == Kind::Create ? AtomicFile::inCanonicalFolder(file.path) : AtomicFile::replacedFile(file.path);
    // With "/p/app/i.png" linked to "/shared/i.png" and "/p/app" confining, the target becomes
    // "/p/app/i.png", so the link is what gets replaced. A loop of links leaves the target empty,
    // which counts as outside too.
    if (file.kind == Kind::ReplaceWithin && !liesInside(file.target, file.confiningFolder)
        && QFileInfo(file.path).isSymLink()) {
        const QString link = AtomicFile::inCanonicalFolder(file.path);
        if (liesInside(link, file.confiningFolder))
            file.target = link;
    }
    // Has to precede the check of the folder, because an empty confining folder would let an empty
    // target through.
    if (file.target.isEmpty())
        return fail(file.path, systemError(errno));
    if (!liesInside(file.target, file.confiningFolder))
        return fail(file.path, QStringLiteral("it would replace %1, which lies outside the project folder %2.")
                                   .arg(file.target, QDir::cleanPath(file.confiningFolder)));
    return true;
}

bool AtomicFiles::fail(const QString &path, const QString &error)
{
    // Files staged before the failure have versions noted already; dropping them makes written()
    // answer unknown for every path.
    m_written.clear();
    m_failedPath = path;
    m_error = error;
    return false;
}
