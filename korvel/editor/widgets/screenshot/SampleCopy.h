#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

// Copies the bundled sample into a folder of the picture's own, so that what
// the picture does to it stays there.
inline void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    QDir().mkpath(to);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(source, target);
    }
}
