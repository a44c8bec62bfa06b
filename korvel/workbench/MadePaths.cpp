#include "workbench/MadePaths.h"

#include "workbench/ProjectLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool MadePaths::makeFolder(const QString &path)
{
    QStringList missing;
    for (QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath()); !QFileInfo::exists(folder);
         folder = QFileInfo(folder).path())
        missing.prepend(folder);
    const bool made = ProjectLocation::makeFolder(path);
    for (const QString &folder : qAsConst(missing)) {
        if (QFileInfo(folder).isDir())
            m_paths << folder;
    }
    return made;
}

void MadePaths::note(const QStringList &paths)
{
    m_paths << paths;
}

void MadePaths::noteToBeMade(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            m_paths << path;
    }
}

void MadePaths::removeAll()
{
    for (auto path = m_paths.crbegin(); path != m_paths.crend(); ++path) {
        const QFileInfo info(*path);
        if (info.isDir() && !info.isSymLink())
            QDir().rmdir(*path);
        else
            QFile::remove(*path);
    }
    m_paths.clear();
}
