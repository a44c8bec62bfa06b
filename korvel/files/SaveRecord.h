#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The bytes of the record that a save of many files leaves in the project
// folder while its files take their places (SaveJournal), and what a record
// found there says.
//
// A record is a header line, then four to five fields an entry, each ended by
// a zero byte (which no path holds): the entry's kind, the file's place in the
// project folder, the name of its temporary file, the digest of the file's new
// bytes, and the digest of the bytes it replaces (empty where there was no
// file). It ends with a line that holds the digest of everything before it, so
// that a record cut short, or changed anywhere, is told from a whole one.
//
// Records of the Korvels before are read as well: the form without the
// replaced bytes and without the closing digest, and the first form, which
// named the temporary file and the file by their whole paths.
class SaveRecord
{
public:
    enum class Kind {
        // A file of the folder, replaced or made.
        Replace,
        Create,
        // A file that a link of the folder, named by its place, leads to.
        Linked
    };
    enum class Form {
        // The current form: places, both digests, and the closing digest.
        Places,
        // The form before: places and the new bytes' digest.
        PlacesWithoutReplaced,
        // The first form: whole paths, no digest.
        WholePaths
    };

    struct Entry
    {
        Kind kind = Kind::Replace;
        // The place in the folder; the whole path in the first form.
        QByteArray place;
        // The temporary file's name; its whole path in the first form.
        QByteArray temporary;
        // The digest of the new bytes (digestOf); empty in the first form.
        QByteArray newDigest;
        // The digest of the bytes replaced, empty when there was no file;
        // known only in the current form.
        QByteArray replacedDigest;
    };

    // The digest of bytes as a record keeps it.
    static QByteArray digestOf(const QByteArray &bytes);
    // The digest of the bytes of the file at path, the path itself not followed
    // when it is a link (follow false): empty when there is no file, or
    // unreadableDigest() when it is no plain file or cannot be read.
    static QByteArray digestOfFile(const QByteArray &path, bool follow);
    // What stands in for the digest of a file that cannot be read: it matches
    // no digest of bytes.
    static QByteArray unreadableDigest();

    // The record of the entries, in the current form.
    static QByteArray bytesOf(const QList<Entry> &entries);

    // What a record's bytes say: its form and entries, or, when they are no
    // whole record, why not.
    struct Reading
    {
        bool whole = false;
        Form form = Form::Places;
        QList<Entry> entries;
        // Why the bytes are no whole record.
        QString problem;
    };
    static Reading read(const QByteArray &bytes);
};
