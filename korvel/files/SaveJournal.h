#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class TemporaryFileSignalsHeld;

// The record of a save of many files that is putting them in their places. Once
// every file of the save is written beside its place and on the disk, and before
// the first takes its place, the save writes into the project folder which file
// goes where, and puts that on the disk too; once the last file is in place it
// removes the record. A save that is killed in between leaves the record, and
// opening the project finishes what it records (complete()), so that the project
// is entirely the new version. While the record is there, the signals after which
// the program removes its temporary files are held back: they end the program only
// once every file has taken its place. The record is locked while its save runs,
// so that a designer that opens the project meanwhile leaves it alone.
//
// The record belongs to the folder it lies in: it names each file by its place
// in that folder (a source reached through a link that leads out of the folder,
// by the link), its temporary file by its name, and the new bytes by their
// digest. So a copy of the folder, or the folder moved, finishes its own save
// with its own files; and it is finished only when every file has its new bytes
// either in its place or beside it, so that a record whose files are not all
// there changes nothing.
class SaveJournal
{
public:
    // A file that is about to take its place: the temporary file that holds it,
    // its place (links followed), the path the save was given for it, the
    // digest of its new bytes (digestOf), and whether it is a new file.
    struct Entry
    {
        QByteArray temporary;
        QByteArray target;
        QByteArray path;
        QByteArray digest;
        bool create;
    };

    // The digest of a file's bytes that a record keeps.
    static QByteArray digestOf(const QByteArray &bytes);

    SaveJournal();
    // Ends the record.
    ~SaveJournal();
    SaveJournal(const SaveJournal &) = delete;
    SaveJournal &operator=(const SaveJournal &) = delete;

    // Writes the record of the entries into the folder and puts it on the disk;
    // false when it cannot be, or an entry lies outside the folder and is not
    // reached through a link inside it, the reason in error (nothing of it then
    // stays behind).
    bool begin(const QString &folder, const QList<Entry> &entries, QString *error);
    // Puts the files' new places on the disk and removes the record.
    void end();

    // The record's path in the folder.
    static QString pathIn(const QString &folder);

    // What opening a project found of a save that was killed.
    struct Completion
    {
        enum State {
            // No record: no save was killed after all its files were written.
            None,
            // The record of a save that is still running.
            Running,
            // The save is finished now.
            Completed,
            // The record is not followed here: it is no record of a save of this
            // folder, or the new bytes of a file are neither in its place nor
            // beside it. No file has changed; the record stays.
            Refused,
            // A file could not be put in its place; the record stays.
            Failed
        };
        State state = None;
        // How many files took their places now, of how many the record names.
        int placed = 0;
        int recorded = 0;
        // For a refusal or a failure: the file, and why.
        QString failedPath;
        QString error;
    };
    // Finishes the save whose record lies in the folder, when its save is not
    // running: puts each file that is still beside its place in that place, and
    // removes the record. Only files of the folder are written, and the files
    // that links inside it lead to where the record says a link led; only a
    // temporary file of a save that lies beside the file it was written for, and
    // holds the bytes recorded, is taken. A record written before records named
    // their places (whole paths) is followed only where every path lies inside
    // the folder.
    static Completion complete(const QString &folder);

private:
    QByteArray m_path;
    // A descriptor of the record that holds its lock; -1 for none.
    int m_lock = -1;
    QList<QByteArray> m_targets;
    std::unique_ptr<TemporaryFileSignalsHeld> m_signalsHeld;
};
