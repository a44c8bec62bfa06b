/*
 * Creates a set of numbered trace files, opening each in turn and leaving its bytes to the
 * caller's function.
 */
#include "tracegen/TraceText.h"

#include <QDir>
#include <QFile>

QStringList TraceText::writeNodeFiles(const QString& folder, int nodeCount,
                                      const std::function<bool(QIODevice&, int)>& write)
{
    QStringList paths;
    for (int node = 1; node <= nodeCount; ++node) {
        const QString path = QDir(folder).filePath(QString("node%1.trace").arg(node));
        QFile file(path);
        // One failure ends the loop, and the paths gathered so far are dropped.
        if (!file.open(QIODevice::WriteOnly) || !write(file, node))
            return {};
        paths << path;
    }
    return paths;
}
