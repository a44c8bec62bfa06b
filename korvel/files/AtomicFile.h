#pragma once

#include "files/FileVersion.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class StagedFile;

// Replacing files the user keeps: the new bytes go to a temporary file beside
// the target, written without a buffer of the program's own and synchronised to
// disk, each step checked, and it takes the target's place only after a complete
// write; after a failed one it is removed and the old file stays as it was. A
// file that the user may not write is not replaced ("Permission denied"). A
// link is followed to the file it names, so a link stays a link. Given a
// confining folder, the file it names is replaced only when it lies inside that
// folder, so that a linked folder never makes a save overwrite a file elsewhere.
// The temporary file is locked while it exists, so that the clean-up of a
// program that opens the project at the same time leaves it alone; a save that
// is killed leaves it unlocked.
//
// AtomicFiles writes several files as one: every file is checked and written
// beside its place, and all are on the disk, before the first takes its place.
// Given a folder for its journal, it records there which file goes where before
// the first takes its place (SaveJournal), so that a save killed among them is
// finished when the project is opened.
class AtomicFiles
{
public:
    // Adds a file to replace with the bytes. An empty confining folder confines
    // nothing. The version of the file last read or written, when known, spares
    // the journal reading the bytes the file replaces while it is still that version.
    void replace(const QString &path, const QByteArray &bytes, const QString &confiningFolder,
                 const FileVersion &known = FileVersion());
    // Adds a file to replace with the bytes where a link at path leads out of the
    // confining folder: the link itself is then replaced by a file of its own, and
    // the file it leads to stays as it is.
    void replaceWithin(const QString &path, const QByteArray &bytes, const QString &confiningFolder,
                       const FileVersion &known = FileVersion());
    // Adds a file to make with the bytes: it appears only once complete, and
    // not at all when a file (or a link, a broken one too) is already there
    // ("File exists"). New files take their places before replaced ones.
    void create(const QString &path, const QByteArray &bytes, const QString &confiningFolder);
    // Where the write records which file goes where while they take their places.
    void setJournalFolder(const QString &folder) { m_journalFolder = folder; }

    // Finds the file that each file added replaces or makes. False when one of
    // them cannot be reached, lies outside its confining folder, or is the file
    // that another one added is too (the last would win); then failedPath() and
    // error() tell which and why. write() finds them first.
    bool resolve();
    // Writes all the files added. False when one of them cannot be written;
    // then none has changed, unless the system refused to put one in its place
    // once all were written, and failedPath() and error() tell which and why,
    // in the system's words where the system gave the cause.
    bool write();
    QString failedPath() const { return m_failedPath; }
    QString error() const { return m_error; }
    // The version of the file added at path as written; unknown before write().
    FileVersion written(const QString &path) const { return m_written.value(path); }

private:
    enum class Kind { Replace, ReplaceWithin, Create };
    struct File
    {
        QString path;
        QByteArray bytes;
        QString confiningFolder;
        Kind kind;
        FileVersion known;
        // The file that the write replaces or makes: links followed, the folder canonical.
        QString target;
    };

    // Finds the file's target; false, the failure noted, when it cannot be
    // reached or lies outside its confining folder.
    bool findTarget(File &file);
    // Puts every staged file in its place, under the journal when there is one.
    bool commit(std::vector<StagedFile> &staged);
    bool fail(const QString &path, const QString &error);

    QList<File> m_files;
    QString m_journalFolder;
    QHash<QString, FileVersion> m_written;
    QString m_failedPath;
    QString m_error;
};

namespace AtomicFile {

// Replaces the file at path with the bytes; on failure nothing is changed and
// error tells why, in the system's words where the system gave the cause. The
// version of the file written goes to written when it is not null. An empty
// confining folder confines nothing.
bool replace(const QString &path, const QByteArray &bytes, const QString &confiningFolder, QString *error,
             FileVersion *written = nullptr);

// Makes a new file at path with the bytes, written as replace() writes them:
// it appears only once complete, and not at all when a file (or a link, a
// broken one too) is already there ("File exists").
bool create(const QString &path, const QByteArray &bytes, const QString &confiningFolder, QString *error);

// Removes the temporary files that saves killed while writing left beside the
// files at the paths (each followed as replace() follows it), those of saves
// still writing excepted. A folder is looked through once, however many of the
// files lie in it.
void removeAbandonedTemporaries(const QStringList &paths, const QString &confiningFolder);

// The file that replacing the file at path replaces: links followed, its
// folder canonical (a ".." after a link leads out of the link's target). Empty,
// with errno telling why, when the links do not end or that folder cannot be
// resolved.
QString replacedFile(const QString &path);
// The path with its folder canonical, the file itself not followed; empty, with
// errno telling why, when the folder cannot be resolved.
QString inCanonicalFolder(const QString &path);

// The name of the temporary file that replacing the file named fileName writes
// beside it (six X stand for the characters chosen for each save).
QByteArray temporaryName(const QByteArray &fileName);
// Whether the name is that of a temporary file written beside the file named fileName.
bool isTemporaryOf(const QByteArray &name, const QByteArray &fileName);
// Whether the name is that of a save's temporary file, beside whichever file.
bool isTemporaryName(const QString &name);

} // namespace AtomicFile
