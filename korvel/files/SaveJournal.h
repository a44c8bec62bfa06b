#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class TemporaryFileSignalsHeld;

// The record of a save of many files that is putting them in their places. Once
// every file of the save is written beside its place and on the disk, and before
// the first takes its place, the save writes into the project folder which file
// goes where (SaveRecord), and puts that on the disk too; once the last file is
// in place it removes the record. A save that is killed in between leaves the
// record, and opening the project finishes what it records (complete()). While
// the record is there, the signals after which the program removes its
// temporary files are held back: they end the program only once every file has
// taken its place. The record is locked while its save runs, so that a designer
// that opens the project meanwhile leaves it alone.
//
// What the record names, and what completing it may and may not do:
// docs/design/korvel-layers-and-save.md (the save unit).
class SaveJournal
{
public:
    // A file that is about to take its place: the temporary file that holds it,
    // its place (links followed), the path the save was given for it, the
    // digest of its new bytes (SaveRecord::digestOf), the digest of the bytes it
    // replaces when known (else begin() reads them), and whether it is a new file.
    struct Entry
    {
        QByteArray temporary;
        QByteArray target;
        QByteArray path;
        QByteArray digest;
        QByteArray replacedDigest;
        bool create;
    };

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
            // The record is not followed here: it is no whole record of a save
            // of this folder, or a file holds the bytes it held before the save
            // while its new bytes are gone. No file has changed; the record and
            // the temporary files stay.
            Refused,
            // A file could not be put in its place; the record stays.
            Failed
        };
        // A file of the save that has changed since it was cut short, and is kept.
        struct Kept
        {
            QString path;
            // Whether it was deleted.
            bool deleted = false;
            // Where its new bytes are now kept; empty when they are not there.
            QString newBytes;
        };
        State state = None;
        // How many files took their places now, of how many the record names.
        int placed = 0;
        int recorded = 0;
        QList<Kept> kept;
        // For a refusal or a failure: the file, and why.
        QString failedPath;
        QString error;
    };
    // Finishes the save whose record lies in the folder, when its save is not
    // running: puts each file that still holds the bytes it held before the
    // save in its place, keeps each file that holds other bytes as it is (its
    // new bytes beside it, named after it, ending ".unfinished-save"), and
    // removes the record; or, when a file still holds its old bytes and its new
    // ones are not there, changes nothing. Only files of the folder are written,
    // and the files that links inside it lead to where the record says a link
    // led; only a temporary file of a save that lies beside the file it was
    // written for is taken. A record of the Korvels before is followed as they
    // followed it: one without the digests of the bytes replaced puts every new
    // file beside its place in it, and one that names whole paths is followed
    // only where every path lies inside the folder.
    static Completion complete(const QString &folder);

private:
    QByteArray m_path;
    // A descriptor of the record that holds its lock; -1 for none.
    int m_lock = -1;
    QList<QByteArray> m_targets;
    std::unique_ptr<TemporaryFileSignalsHeld> m_signalsHeld;
};
