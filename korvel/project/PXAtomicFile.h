#pragma once

#include <QByteArray>
#include <QString>

class FileVersion;

// The model's writing of the files the user keeps in the project folder
// (AtomicFile, confined to the project folder), with its failures shown to the user.
namespace PXAtomicFile {

// Replaces like AtomicFile::replace; a failure is shown as the critical message
// "Could not save <path>:\n<cause>" and gives false.
bool replaceOrReport(const QString &path, const QByteArray &bytes, const QString &projectFolder,
                     FileVersion *written = nullptr);

// Makes a new file like AtomicFile::create; a failure is shown as replaceOrReport
// shows it and gives false.
bool createOrReport(const QString &path, const QByteArray &bytes, const QString &projectFolder);

// Shows that the file at path could not be saved, and why.
void reportFailure(const QString &path, const QString &error);

} // namespace PXAtomicFile
