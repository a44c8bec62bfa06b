#pragma once

#include "files/FileVersion.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The files of a system besides its sources (the system description and its
// two position files) as the designer last read or wrote them, so that a save
// does not silently overwrite what another program, or another designer on the
// same project, wrote since.
class PXKnownFiles
{
public:
    // Notes the version of the file read at path.
    void noteRead(const QString &path, const FileVersion &version) { m_versions.note(path, version); }
    // The bytes of the file at path, none when it cannot be read, noting their version.
    QByteArray read(const QString &path);
    // Whether these files (each path with the bytes that are to replace it) may
    // be replaced: true when none of them holds a change made since it was read
    // or written here, or when the user agrees to overwrite those that do
    // (asked once through the prompt).
    bool mayReplace(const QList<QPair<QString, QByteArray>> &files) const;
    // Replaces the file inside the project folder (PXAtomicFile, which reports
    // a failure) and notes the version written.
    bool replace(const QString &path, const QByteArray &bytes, const QString &projectFolder);

private:
    FileVersions m_versions;
};
