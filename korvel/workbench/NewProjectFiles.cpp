/*
 * Makes a new project's folders, then its two XML files, stopping at the first failure, whereupon
 * write removes what MadePaths has on record.
 */
#include "workbench/NewProjectFiles.h"

#include "workbench/MadePaths.h"
#include "project/PXAtomicFile.h"

#include <QFileInfo>

namespace NewProjectFiles {

QByteArray projectFileText(const QString &baseName)
{
    // The name becomes an XML attribute value, so it is escaped; a quote or ampersand in it would
    // otherwise break the file.
    return QStringLiteral("<?xml version=\"1.0\"?>\n<project systemRelativePath=\"Configuration/%1.system\"/>")
        .arg(baseName.toHtmlEscaped())
        .toUtf8();
}

QByteArray systemFileText(const QString &rtosDir)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<system rtosDir=\"%1\" version=\"1.4\"/>")
        .arg(rtosDir.toHtmlEscaped())
        .toUtf8();
}

namespace {

bool makeFiles(const QString &projectPath, const QString &rtosDir, MadePaths *made)
{
    const QFileInfo project(projectPath);
    const QString folder = project.absolutePath();
    // Parents come before their children; the empty entry stands for the project folder itself.
    for (const QString &sub : {QString(), QStringLiteral("/Configuration"), QStringLiteral("/Include"),
                               QStringLiteral("/Include/Nodes"), QStringLiteral("/Source")}) {
        if (!made->makeFolder(folder + sub))
            return false;
    }
    // Only the part before the first dot counts: Pump.v2.xml gives Pump, and so
    // Configuration/Pump.system.
    const QString baseName = project.fileName().section(QLatin1Char('.'), 0, 0);
    const QString systemPath = QStringLiteral("%1/Configuration/%2.system").arg(folder, baseName);
    // Both paths are noted before either is written, so a failure at the second still leaves the
    // first on record.
    made->noteToBeMade({project.absoluteFilePath(), systemPath});
    return PXAtomicFile::replaceOrReport(project.absoluteFilePath(), projectFileText(baseName), folder)
        && PXAtomicFile::replaceOrReport(systemPath, systemFileText(rtosDir), folder);
}

} // namespace

bool write(const QString &projectPath, const QString &rtosDir)
{
    MadePaths made;
    if (makeFiles(projectPath, rtosDir, &made))
        return true;
    // What was made would keep the next try from using the folder.
    made.removeAll();
    return false;
}

} // namespace NewProjectFiles
