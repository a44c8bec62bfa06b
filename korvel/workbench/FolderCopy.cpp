#include "workbench/FolderCopy.h"

#include "workbench/ProjectLocation.h"

#include "files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class FolderCopy
{
public:
    FolderCopy(const QString &root, const QString &copyRoot, const QStringList &leftOut)
        : m_root(root)
        , m_copyRoot(copyRoot)
        , m_leftOut(leftOut)
    {
    }

    void copyFolder(const QString &from, const QString &to)
    {
        if (!QFileInfo(to).isDir()) {
            if (!QDir().mkdir(to)) {
                failures << to;
                return;
            }
            made << to;
        }
        // Hidden entries too, and the system ones, among which broken links.
        const QFileInfoList entries =
            QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            // A save's temporary file is no file of the project, even while
            // another Korvel still writes it.
            if (m_leftOut.contains(entry.absoluteFilePath()) || AtomicFile::isTemporaryName(entry.fileName()))
                continue;
            const QString target = to + QLatin1Char('/') + entry.fileName();
            if (entry.isSymLink())
                copyLink(entry, target);
            else if (entry.isDir())
                copyFolder(entry.filePath(), target);
            // Pipes, sockets and devices are not files to copy; reading a pipe
            // would wait for a writer.
            else if (entry.isFile() && QFile::copy(entry.filePath(), target))
                made << target;
            else
                failures << target;
        }
    }

    QStringList failures;
    QStringList made;

private:
    void copyLink(const QFileInfo &link, const QString &target)
    {
        QString pointsTo = link.symLinkTarget();
        if (const std::optional<QString> inside = ProjectLocation::pathWithin(pointsTo, m_root)) {
            const QString copied = inside->isEmpty() ? m_copyRoot : m_copyRoot + QLatin1Char('/') + *inside;
            pointsTo = QDir(QFileInfo(target).absolutePath()).relativeFilePath(copied);
            if (pointsTo.isEmpty())
                pointsTo = QStringLiteral(".");
        }
        if (QFile::link(pointsTo, target))
            made << target;
        else
            failures << target;
    }

    QString m_root;
    QString m_copyRoot;
    QStringList m_leftOut;
};

} // namespace

QStringList copyDirectory(const QDir &from, const QDir &to, const QStringList &leftOut, QStringList *made)
{
    QStringList absoluteLeftOut;
    for (const QString &path : leftOut)
        absoluteLeftOut << QFileInfo(path).absoluteFilePath();
    FolderCopy copy(from.absolutePath(), to.absolutePath(), absoluteLeftOut);
    copy.copyFolder(from.absolutePath(), to.absolutePath());
    if (made)
        *made = copy.made;
    return copy.failures;
}
