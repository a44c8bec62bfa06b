#include "workbench/NewProjectFiles.h"

#include "workbench/ProjectLocation.h"
#include "project/PXPrompt.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

namespace NewProjectFiles {

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    PXPrompt::instance()->critical(QStringLiteral("Korvel"),
                                   QCoreApplication::translate("NewProjectFiles", "Could not save %1:\n%2")
                                       .arg(path, file.errorString()));
    return false;
}

} // namespace

QByteArray projectFileText(const QString &baseName)
{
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

bool write(const QString &projectPath, const QString &rtosDir)
{
    const QFileInfo project(projectPath);
    const QString folder = project.absolutePath();
    for (const QString &sub : {QString(), QStringLiteral("/Configuration"), QStringLiteral("/Include"),
                               QStringLiteral("/Include/Nodes"), QStringLiteral("/Source")}) {
        if (!ProjectLocation::makeFolder(folder + sub))
            return false;
    }
    const QString baseName = project.fileName().section(QLatin1Char('.'), 0, 0);
    return writeFile(project.absoluteFilePath(), projectFileText(baseName))
        && writeFile(QStringLiteral("%1/Configuration/%2.system").arg(folder, baseName), systemFileText(rtosDir));
}

} // namespace NewProjectFiles
