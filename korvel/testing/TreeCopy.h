#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

// Copies a folder tree, hidden entries included, for tests and picture programs that
// work on a copy of a fixture.
inline void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(source, target);
    }
}
