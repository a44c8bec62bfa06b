#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

#include <sys/types.h>

// What a folder tree holds, read with the system's own calls on names as bytes
// (no Qt file classes, nothing of the designer's): every entry under the chosen
// top folders, by its path relative to the root, with its type, mode, size,
// allocated bytes, a digest of its bytes (files the walking process can read) or
// its link text. Folders the process cannot list are noted and not entered;
// files it cannot open are noted with no digest.
class TreeSnapshot
{
public:
    enum Type { Missing, File, Folder, Link, Pipe, Socket, Device };

    struct Entry
    {
        Type type = Missing;
        mode_t mode = 0; // permission bits with set-user-ID, set-group-ID and sticky
        off_t size = 0;
        off_t allocated = 0; // bytes of the blocks the file takes on disk
        bool readable = true; // a folder that lists, a file that opens for reading
        QByteArray digest; // of a readable file's bytes
        QByteArray linkText;
        int error = 0; // why the entry could not be read
    };

    // Walks root/<top> for each top (the tops themselves included); a top that
    // does not exist is left out.
    static TreeSnapshot take(const QByteArray &root, const QList<QByteArray> &tops);

    const QMap<QByteArray, Entry> &entries() const { return m_entries; }
    Entry entry(const QByteArray &path) const { return m_entries.value(path); }
    bool contains(const QByteArray &path) const { return m_entries.contains(path); }

    // The digest of the first `length` bytes of a file, empty when it cannot be read.
    static QByteArray digestOf(const QByteArray &path, off_t length = -1);

    static const char *typeName(Type type);

private:
    void walk(int parentFd, const QByteArray &name, const QByteArray &path);

    QMap<QByteArray, Entry> m_entries;
};
