#include "ProjectFiles.h"

#include <QDir>
#include <QFile>

namespace ProjectFiles {

bool write(const QString &folder, const QByteArray &systemDescription)
{
    QDir(folder).mkpath(QStringLiteral("Configuration"));
    QFile project(folder + QStringLiteral("/bench.tnx"));
    QFile description(folder + QStringLiteral("/Configuration/bench.system"));
    return project.open(QIODevice::WriteOnly)
        && project.write("<project systemRelativePath=\"Configuration/bench.system\"/>\n") > 0
        && description.open(QIODevice::WriteOnly) && description.write(systemDescription) == systemDescription.size();
}

} // namespace ProjectFiles
