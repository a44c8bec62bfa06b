#include "workbench/ProjectCopy.h"

#include "workbench/FolderCopy.h"
#include "workbench/ProjectLocation.h"
#include "project/PXProject.h"
#include "project/PXPrompt.h"
#include "project/PXSourceTrash.h"
#include "project/PXSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ProjectCopy {

namespace {

bool copyFolders(const QString &from, const QString &to)
{
    if (!ProjectLocation::makeFolder(to + QStringLiteral("/Configuration")))
        return false;
    QStringList failures;
    // The trash keeps files for the undo stack, which the copy does not take along.
    const QStringList leftOut{PXSourceTrash::folder(from)};
    for (const QString &folder : {QStringLiteral("/Source"), QStringLiteral("/Include")})
        failures << copyDirectory(QDir(from + folder), QDir(to + folder), leftOut);
    if (failures.isEmpty())
        return true;
    PXPrompt::instance()->critical(QStringLiteral("Korvel"),
                                   QCoreApplication::translate("ProjectCopy",
                                                               "The copy in %1 is incomplete; these could not be "
                                                               "made:\n%2")
                                       .arg(to, failures.join(QLatin1Char('\n'))));
    return false;
}

} // namespace

bool saveAs(PXProject *project, const QString &projectPath)
{
    const QFileInfo target(projectPath);
    const QString folder = target.absolutePath();
    const QString oldFolder = project->projectDirectory();
    if (!ProjectLocation::accepts(folder, oldFolder) || !copyFolders(oldFolder, folder))
        return false;
    const QString oldProjectPath = oldFolder + QLatin1Char('/') + project->fileName();
    project->setSystemPath(target.absoluteFilePath());
    const QString systemPath = folder + QLatin1Char('/') + project->systemRelativePath();
    // The project file first: when the system description cannot be saved after
    // it, the system keeps its unsaved mark.
    if (project->save(target.absoluteFilePath()) && project->system()->save(systemPath))
        return true;
    project->setSystemPath(oldProjectPath);
    return false;
}

} // namespace ProjectCopy
