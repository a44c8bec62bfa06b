/*
 * Runs the atomic replacement or creation of a file, shows a failure to the user and passes the
 * outcome back to the caller.
 */
#include "project/PXAtomicFile.h"

#include "files/AtomicFile.h"
#include "project/PXPrompt.h"

namespace PXAtomicFile {

namespace {

// Passes the outcome on, having shown a failure to the user.
bool reported(bool done, const QString &path, const QString &error)
{
    if (!done)
        reportFailure(path, error);
    return done;
}

} // namespace

void reportFailure(const QString &path, const QString &error)
{
    PXPrompt::instance()->critical(QStringLiteral("Korvel"), QStringLiteral("Could not save %1:\n%2").arg(path, error));
}

bool replaceOrReport(const QString &path, const QByteArray &bytes, const QString &projectFolder, FileVersion *written)
{
    QString error;
    // error goes to reported by reference, so the text that replace writes is there when reported
    // reads it, whatever the order of the arguments.
    return reported(AtomicFile::replace(path, bytes, projectFolder, &error, written), path, error);
}

bool createOrReport(const QString &path, const QByteArray &bytes, const QString &projectFolder)
{
    QString error;
    return reported(AtomicFile::create(path, bytes, projectFolder, &error), path, error);
}

} // namespace PXAtomicFile
