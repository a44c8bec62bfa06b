/*
 * Makes changes on disk to a project's files while another program has them open: text appended,
 * files renamed, deleted or linked, folders made read-only. The driver's draws pick the targets,
 * and what happened goes to its log through note(), failures included, so a change that could not
 * be made does not stop the run. setProject() comes first, because the paths are built from what
 * it stores. Folders made read-only are remembered until makeAllWritable() or the destructor gives
 * them write permission again.
 */
#include "ProjectDiskChanges.h"

#include "windowdriver/RandomActionDriver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString awaySuffix = QStringLiteral(".away");

QString errorText()
{
    // Reads errno, so call it right after the failed system call, before another call can change
    // it.
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

ProjectDiskChanges::ProjectDiskChanges(RandomActionDriver &driver)
    : m_driver(driver)
{
}

// Writable folders let the project's folder be deleted afterwards. This may still write a note, so
// the driver must outlive this object.
ProjectDiskChanges::~ProjectDiskChanges()
{
    makeAllWritable();
}

void ProjectDiskChanges::setProject(const QString &projectFile, const QString &systemRelativePath)
{
    // The list of read-only folders is kept, so those of an earlier project are still made
    // writable later.
    m_projectFile = projectFile;
    m_systemRelativePath = systemRelativePath;
}

QString ProjectDiskChanges::folder() const
{
    return QFileInfo(m_projectFile).absolutePath();
}

QStringList ProjectDiskChanges::files() const
{
    QStringList found;
    // Leaving out symbolic links keeps a self-linked environment.mk from being chosen. A project
    // file renamed away is still listed, under its new name.
    QDirIterator walk(folder(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (walk.hasNext())
        found << walk.next();
    // The walk's order depends on the file system; sorting makes the same draw pick the same file
    // when a seed is replayed.
    std::sort(found.begin(), found.end());
    return found;
}

void ProjectDiskChanges::appendTo(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // Append creates a missing file, so after a deletion the file comes back holding only this
    // text.
    if (!file.open(QIODevice::Append)) {
        m_driver.note(QStringLiteral("cannot append to %1: %2").arg(path, file.errorString()));
        return;
    }
    file.write(text);
    m_driver.note(QStringLiteral("appended to %1").arg(path));
}

void ProjectDiskChanges::appendToSystem()
{
    static const QByteArray texts[] = {"\n<extra/>\n", "trailing text\n", "<node name=\"half\""};
    // The number drawn from must match the number of texts.
    appendTo(folder() + QLatin1Char('/') + m_systemRelativePath, texts[m_driver.draw(3)]);
}

void ProjectDiskChanges::appendToSource()
{
    // The pattern is anchored at the end: main.c and main.h match, main.cpp does not.
    QStringList sources = files().filter(QRegExp(QStringLiteral("\\.(c|h)$")));
    if (sources.isEmpty())
        return m_driver.note(QStringLiteral("no source"));
    static const QByteArray texts[] = {"\nint added_on_disk;\n", "/* unterminated", "\nvoid f(void) { }\n"};
    appendTo(sources.at(m_driver.draw(sources.size())), texts[m_driver.draw(3)]);
}

void ProjectDiskChanges::linkEnvironmentToItself()
{
    const QString path = folder() + QStringLiteral("/environment.mk");
    // symlink() fails when the path already exists.
    QFile::remove(path);
    // The relative target is resolved in the link's own folder, so it leads back to the link and
    // opening it fails with a loop error.
    if (::symlink("environment.mk", QFile::encodeName(path).constData()) != 0)
        return m_driver.note(QStringLiteral("cannot link %1: %2").arg(path, errorText()));
    m_driver.note(QStringLiteral("%1 links to itself").arg(path));
}

void ProjectDiskChanges::removeEnvironment()
{
    const QString path = folder() + QStringLiteral("/environment.mk");
    m_driver.note(QStringLiteral("%1 %2").arg(path, QFile::remove(path) ? QStringLiteral("removed")
                                                                        : QStringLiteral("not removed")));
}

void ProjectDiskChanges::renameProjectFileAway()
{
    // QFile::rename does not overwrite, so an existing .away file makes this fail.
    const bool renamed = QFile::rename(m_projectFile, m_projectFile + awaySuffix);
    m_driver.note(QStringLiteral("%1 %2").arg(m_projectFile, renamed ? QStringLiteral("renamed away")
                                                                     : QStringLiteral("not renamed")));
}

void ProjectDiskChanges::renameProjectFileBack()
{
    const bool renamed = QFile::rename(m_projectFile + awaySuffix, m_projectFile);
    m_driver.note(QStringLiteral("%1 %2").arg(m_projectFile, renamed ? QStringLiteral("renamed back")
                                                                     : QStringLiteral("not renamed back")));
}

void ProjectDiskChanges::deleteFile()
{
    const QStringList all = files();
    if (all.isEmpty())
        return m_driver.note(QStringLiteral("no file"));
    const QString chosen = all.at(m_driver.draw(all.size()));
    m_driver.note(QStringLiteral("%1 %2").arg(chosen, QFile::remove(chosen) ? QStringLiteral("deleted")
                                                                            : QStringLiteral("not deleted")));
}

void ProjectDiskChanges::makeFolderReadOnly()
{
    // The project folder itself is a candidate, so the list is never empty.
    QStringList folders{folder()};
    QDirIterator walk(folder(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (walk.hasNext())
        folders << walk.next();
    std::sort(folders.begin(), folders.end());
    const QString chosen = folders.at(m_driver.draw(folders.size()));
    // Mode 0555 stops entries from being created, removed or renamed in the folder, while existing
    // files in it keep their own permissions.
    if (::chmod(QFile::encodeName(chosen).constData(), 0555) != 0)
        return m_driver.note(QStringLiteral("cannot make %1 read-only: %2").arg(chosen, errorText()));
    m_readOnly << chosen;
    m_driver.note(QStringLiteral("%1 made read-only").arg(chosen));
}

void ProjectDiskChanges::makeAllWritable()
{
    // A folder chosen twice is listed twice, which does no harm here.
    for (const QString &path : qAsConst(m_readOnly))
        ::chmod(QFile::encodeName(path).constData(), 0755);
    if (!m_readOnly.isEmpty())
        m_driver.note(QStringLiteral("folders writable again"));
    m_readOnly.clear();
}

void ProjectDiskChanges::restoreProjectFiles(const QString &originalSystem)
{
    const QString systemPath = folder() + QLatin1Char('/') + m_systemRelativePath;
    // Call makeAllWritable() before this: removing and creating files fails in a read-only folder.
    // The old system file must go because QFile::copy does not overwrite.
    QFile::remove(m_projectFile + awaySuffix);
    QFile::remove(m_projectFile);
    QFile::remove(systemPath);
    QDir().mkpath(QFileInfo(systemPath).absolutePath());
    QFile project(m_projectFile);
    // The steps stop at the first failure, so the system file is copied only once the project file
    // has been written.
    const bool restored = project.open(QIODevice::WriteOnly)
        && project.write(QStringLiteral("<?xml version=\"1.0\"?>\n<project systemRelativePath=\"%1\"/>\n")
                             .arg(m_systemRelativePath)
                             .toUtf8())
            > 0
        && QFile::copy(originalSystem, systemPath);
    // The copy takes over the original's permissions, so a read-only original would otherwise
    // leave a system file that cannot be saved.
    QFile::setPermissions(systemPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_driver.note(QStringLiteral("%1 and %2 %3").arg(m_projectFile, systemPath,
                                                   restored ? QStringLiteral("put back") : QStringLiteral("not put back")));
}
