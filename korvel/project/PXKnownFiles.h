#pragma once

#include "files/FileVersion.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The files of a system besides its sources (the system description, its two
// position files and environment.mk) as the designer last read or wrote them,
// so that a save does not silently overwrite what another program, or another
// designer on the same project, wrote since.
class PXKnownFiles
{
public:
    // Notes the version of the file at path, just read or written.
    void note(const QString &path, const FileVersion &version) { m_versions.insert(path, version); }
    // The bytes of the file at path, none when it cannot be read, noting their version.
    QByteArray read(const QString &path);
    // The version of the file at path as last read or written here; unknown
    // (never taken as changed) when it was neither.
    FileVersion version(const QString &path) const { return m_versions.value(path); }
    // Whether these files, changed outside since the designer last read or
    // wrote them, may be overwritten: true when there are none, or when the user
    // agrees (asked once for all of them through the prompt).
    static bool mayOverwrite(const QStringList &changed);
    // Replaces the file inside the project folder (PXAtomicFile, which reports
    // a failure) and notes the version written.
    bool replace(const QString &path, const QByteArray &bytes, const QString &projectFolder);

private:
    QHash<QString, FileVersion> m_versions;
};
