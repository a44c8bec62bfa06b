/*
 * Reads and replaces files while recording the version of each, and asks the user before files
 * changed elsewhere are overwritten. replace() does not ask that question itself, so a caller has
 * to put it first through mayOverwrite().
 */
#include "project/PXKnownFiles.h"

#include "project/PXAtomicFile.h"
#include "project/PXPrompt.h"

QByteArray PXKnownFiles::read(const QString &path)
{
    QByteArray bytes;
    note(path, FileVersion::read(path, &bytes));
    return bytes;
}

bool PXKnownFiles::mayOverwrite(const QStringList &changed)
{
    if (changed.isEmpty())
        return true;
    const QString question = changed.size() == 1
        ? QStringLiteral("The file %1 has been changed outside Korvel since Korvel last read or saved it.\n"
                         "Do you want to overwrite it?")
              .arg(changed.first())
        : QStringLiteral("These files have been changed outside Korvel since Korvel last read or saved them:\n%1\n"
                         "Do you want to overwrite them?")
              .arg(changed.join(QLatin1Char('\n')));
    return PXPrompt::instance()->askYesNo(QStringLiteral("Korvel"), question) == PXPrompt::Yes;
}

bool PXKnownFiles::replace(const QString &path, const QByteArray &bytes, const QString &projectFolder)
{
    FileVersion written;
    if (!PXAtomicFile::replaceOrReport(path, bytes, projectFolder, &written))
        return false;
    // Noted only after a successful write, so a failed one leaves the earlier version as the base
    // for comparison.
    note(path, written);
    return true;
}
