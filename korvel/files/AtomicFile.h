#pragma once

#include <QByteArray>
#include <QString>

class FileVersion;

// Replacing a file the user keeps: the new bytes go to a temporary file beside
// the target, written without a buffer of the program's own and synchronised to
// disk, each step checked, and it takes the target's place only after a complete
// write; after a failed one it is removed and the old file stays as it was. A
// file that the user may not write is not replaced ("Permission denied"). A
// link is followed to the file it names, so a link stays a link. Given a
// confining folder, the file it names is replaced only when it lies inside that
// folder, so that a linked folder never makes a save overwrite a file elsewhere.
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
// file at path (followed as replace() follows it), those of saves still
// writing excepted.
void removeAbandonedTemporaries(const QString &path, const QString &confiningFolder);

// The name of the temporary file that replacing the file named fileName writes
// beside it (six X stand for the characters chosen for each save).
QByteArray temporaryName(const QByteArray &fileName);

} // namespace AtomicFile
