/*
 * Creates folders and files for a command and records them for later removal. makeFolder and make
 * do the creating and the noting under one TemporaryFileSignalsHeld, while noteToBeMade notes
 * ahead of the creation; each path reaches m_made as encoded bytes through note.
 */
#include "workbench/MadePaths.h"

#include "project/PXPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

bool MadePaths::makeFolder(const QString &path)
{
    // Walks up to the first folder that exists, parents in front: for /a/b/c with /a there,
    // missing is /a/b, /a/b/c.
    QStringList missing;
    for (QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath()); !QFileInfo::exists(folder);
         folder = QFileInfo(folder).path())
        missing.prepend(folder);
    bool made = false;
    {
        const TemporaryFileSignalsHeld held;
        made = QDir().mkpath(path);
        // Runs after a failed mkpath too, since it may have made some of the parents.
        for (const QString &folder : qAsConst(missing)) {
            if (QFileInfo(folder).isDir())
                note(QFile::encodeName(folder));
        }
    }
    if (!made)
        PXPrompt::instance()->critical(QStringLiteral("Korvel"),
                                       QCoreApplication::translate("MadePaths", "Could not create the folder %1.")
                                           .arg(path));
    return made;
}

bool MadePaths::make(const QByteArray &path, const std::function<bool()> &make)
{
    const TemporaryFileSignalsHeld held;
    if (!make())
        return false;
    note(path);
    return true;
}

void MadePaths::noteToBeMade(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            note(QFile::encodeName(path));
    }
}

void MadePaths::removeAll()
{
    m_made.removeAll();
}

void MadePaths::note(const QByteArray &path)
{
    m_made.add(path.toStdString());
}
