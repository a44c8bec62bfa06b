/*
 * Copies a tree by recursion, folder by folder, and gathers the target paths that fail instead of
 * stopping at the first. Links are made anew rather than followed, and those that lead into the
 * tree are redirected to the copy.
 */
#include "FolderCopy.h"

#include "ProjectLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class FolderCopy
{
public:
    FolderCopy(const QString &root, const QString &copyRoot)
        : m_root(root)
        , m_copyRoot(copyRoot)
    {
    }

    void copyFolder(const QString &from, const QString &to)
    {
        if (!QFileInfo(to).isDir() && !QDir().mkdir(to)) {
            // Nothing below a folder that cannot be made is tried, so this one path stands for its
            // whole subtree.
            failures << to;
            return;
        }
        const QFileInfoList entries = QDir(from).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            const QString target = to + QLatin1Char('/') + entry.fileName();
            // Asked before isDir(), which is also true for a link to a folder and would send the
            // recursion through the link.
            if (entry.isSymLink())
                copyLink(entry, target);
            else if (entry.isDir())
                copyFolder(entry.filePath(), target);
            else if (!QFile::copy(entry.filePath(), target))
                failures << target;
        }
    }

    QStringList failures;

private:
    void copyLink(const QFileInfo &link, const QString &target)
    {
        QString pointsTo = link.symLinkTarget();
        if (const std::optional<QString> inside = ProjectLocation::pathWithin(pointsTo, m_root)) {
            const QString copied = inside->isEmpty() ? m_copyRoot : m_copyRoot + QLatin1Char('/') + *inside;
            // With /a copied to /b, the link /a/x/l to /a/y becomes /b/x/l pointing to ../y.
            pointsTo = QDir(QFileInfo(target).absolutePath()).relativeFilePath(copied);
            if (pointsTo.isEmpty())
                pointsTo = QStringLiteral(".");
        }
        if (!QFile::link(pointsTo, target))
            failures << target;
    }

    QString m_root;
    QString m_copyRoot;
};

} // namespace

QStringList copyDirectory(const QDir &from, const QDir &to)
{
    FolderCopy copy(from.absolutePath(), to.absolutePath());
    copy.copyFolder(from.absolutePath(), to.absolutePath());
    return copy.failures;
}
