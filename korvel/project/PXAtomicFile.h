#pragma once

#include <QByteArray>
#include <QString>

// Replacing a file the user keeps inside the project folder: the new bytes go
// to a temporary file beside the target, which takes the target's place only
// after a complete write and is removed after a failed one. A link is followed to the file it names, and that file
// is replaced only when it lies inside the project folder, so that a linked
// folder never makes a save overwrite a file elsewhere.
namespace PXAtomicFile {

// Replaces the file at path with the bytes; on failure nothing is changed and
// error tells why, in the system's words where the system gave the cause.
bool replace(const QString &path, const QByteArray &bytes, const QString &projectFolder, QString *error);

// Removes the temporary files that saves killed while writing left beside the
// file at path (followed as replace() follows it), those of saves still
// writing excepted.
void removeAbandonedTemporaries(const QString &path, const QString &projectFolder);

// The name of the temporary file that replacing the file named fileName writes
// beside it (six X stand for the characters chosen for each save).
QByteArray temporaryName(const QByteArray &fileName);

// Replaces like replace(); a failure is shown as the critical message
// "Could not save <path>:\n<cause>" and gives false.
bool replaceOrReport(const QString &path, const QByteArray &bytes, const QString &projectFolder);

} // namespace PXAtomicFile
