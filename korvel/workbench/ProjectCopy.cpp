#include "workbench/ProjectCopy.h"

#include "workbench/FolderCopy.h"
#include "workbench/MadePaths.h"
#include "workbench/ProjectLocation.h"
#include "project/PXProject.h"
#include "project/PXPrompt.h"
#include "project/PXSourceTrash.h"
#include "project/PXSystem.h"

#include "writes/StagedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace ProjectCopy {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ProjectCopy", text);
}

bool incomplete(const QString &folder, const FolderCopy &copy)
{
    PXPrompt::instance()->critical(QStringLiteral("Korvel"),
                                   tr("The copy in %1 is incomplete; these could not be made:\n%2")
                                       .arg(folder, copy.failures().join(QLatin1Char('\n'))));
    return false;
}

bool copyFolders(FolderCopy *copy, const QString &to, MadePaths *made)
{
    if (!made->makeFolder(to + QStringLiteral("/Configuration")))
        return false;
    copy->copy({QStringLiteral("Source"), QStringLiteral("Include")});
    if (!copy->failures().isEmpty())
        return incomplete(to, *copy);
    // On the disk before the project file that tells the copy is whole.
    if (const int error = flushFileSystemOf(QFile::encodeName(to).toStdString())) {
        PXPrompt::instance()->critical(QStringLiteral("Korvel"), tr("The copy in %1 could not be put on the disk: %2")
                                                                     .arg(to, QString::fromLocal8Bit(std::strerror(error))));
        return false;
    }
    return true;
}

// Moves the project to the project file at projectPath and saves it there, then
// gives the copied folders their permissions; on failure it goes back to its old
// place.
bool saveInCopy(PXProject *project, const QString &projectPath, FolderCopy *copy, MadePaths *made)
{
    const QString oldFolder = project->projectDirectory();
    const QString oldProjectPath = oldFolder + QLatin1Char('/') + project->fileName();
    project->setSystemPath(projectPath);
    const QString systemPath = project->projectDirectory() + QLatin1Char('/') + project->systemRelativePath();
    made->noteToBeMade(project->filesOfSave(projectPath) + project->system()->filesOfSave(systemPath));
    // The project file first: when the system description cannot be saved after
    // it, the system keeps its unsaved mark. The folders' permissions last, as the
    // save may write sources into them.
    if (project->save(projectPath) && project->system()->saveCopy(systemPath, oldFolder)) {
        if (copy->keepFolderPermissions())
            return true;
        incomplete(project->projectDirectory(), *copy);
    }
    project->setSystemPath(oldProjectPath);
    return false;
}

} // namespace

bool saveAs(PXProject *project, const QString &projectPath)
{
    const QFileInfo target(projectPath);
    const QString folder = target.absolutePath();
    if (!ProjectLocation::accepts(folder, project->projectDirectory()))
        return false;
    MadePaths made;
    FolderCopy copy(project->projectDirectory(), folder, &made);
    // The trash keeps files for the undo stack, which the copy does not take along.
    copy.leaveOut(PXSourceTrash::folder(project->projectDirectory()));
    if (copyFolders(&copy, folder, &made) && saveInCopy(project, target.absoluteFilePath(), &copy, &made))
        return true;
    // What the failed copy made would stand in the way of the next try.
    made.removeAll();
    return false;
}

} // namespace ProjectCopy
