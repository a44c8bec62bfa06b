#include "project/PXAtomicFile.h"

#include "files/AtomicFile.h"
#include "project/PXPrompt.h"

namespace PXAtomicFile {

bool replaceOrReport(const QString &path, const QByteArray &bytes, const QString &projectFolder, FileVersion *written)
{
    QString error;
    if (AtomicFile::replace(path, bytes, projectFolder, &error, written))
        return true;
    PXPrompt::instance()->critical(QStringLiteral("Korvel"), QStringLiteral("Could not save %1:\n%2").arg(path, error));
    return false;
}

} // namespace PXAtomicFile
