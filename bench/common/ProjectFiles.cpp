/*
 * Puts a generated project on disk: the overload for a shape renders its description, hands it to
 * the other overload, then adds the source files, stopping at the first failure.
 */
#include "ProjectFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ProjectFiles {

bool write(const QString &folder, const QByteArray &systemDescription)
{
    // QFile creates no folders, so this one must exist before the description is opened.
    QDir(folder).mkpath(QStringLiteral("Configuration"));
    QFile project(folder + QStringLiteral("/bench.tnx"));
    QFile description(folder + QStringLiteral("/Configuration/bench.system"));
    // The chain stops at the first failure, so the description is not created when the project
    // file fails; an empty description passes, as 0 bytes equal 0.
    return project.open(QIODevice::WriteOnly)
        && project.write("<project systemRelativePath=\"Configuration/bench.system\"/>\n") > 0
        && description.open(QIODevice::WriteOnly) && description.write(systemDescription) == systemDescription.size();
}

bool write(const QString &folder, const SyntheticSystem::Shape &shape)
{
    if (!write(folder, QByteArray::fromStdString(SyntheticSystem::description(shape))))
        return false;
    for (const SyntheticSystem::SourceFile &source : SyntheticSystem::sourceFiles(shape)) {
        const QString path = folder + QLatin1Char('/') + QString::fromStdString(source.path);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        const QByteArray bytes = QByteArray::fromStdString(source.text);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

} // namespace ProjectFiles
