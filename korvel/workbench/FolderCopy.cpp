#include "workbench/FolderCopy.h"

#include "workbench/MadePaths.h"
#include "workbench/ProjectLocation.h"

#include "files/AtomicFile.h"
#include "writes/StagedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The temporary file that holds a file's copy until it is whole: a name of its
// own length, which fits wherever the file's name does.
const char copyTemporaryName[] = ".korvel-copy-XXXXXX";

class FolderCopy
{
public:
    FolderCopy(const QString &root, const QString &copyRoot, const QStringList &leftOut, MadePaths *made)
        : m_root(root)
        , m_copyRoot(copyRoot)
        , m_leftOut(leftOut)
        , m_made(made)
    {
    }

    void copyFolder(const QString &from, const QString &to)
    {
        if (!QFileInfo(to).isDir() && !m_made->make(to, [&to] { return QDir().mkdir(to); })) {
            failures << to;
            return;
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
            else if (!entry.isFile() || !copyFile(entry.filePath(), target))
                failures << target;
        }
    }

    QStringList failures;

private:
    bool copyFile(const QString &from, const QString &to)
    {
        StagingOptions options;
        options.temporaryName = copyTemporaryName;
        options.createOnly = true;
        try {
            StagedFile copy = StagedFile::copyOf(QFile::encodeName(to).toStdString(),
                                                 QFile::encodeName(from).toStdString(), options);
            return m_made->make(to, [&copy] {
                copy.commit();
                return true;
            });
        } catch (const WriteFailure &) {
            return false;
        }
    }

    void copyLink(const QFileInfo &link, const QString &target)
    {
        QString pointsTo = link.symLinkTarget();
        if (const std::optional<QString> inside = ProjectLocation::pathWithin(pointsTo, m_root)) {
            const QString copied = inside->isEmpty() ? m_copyRoot : m_copyRoot + QLatin1Char('/') + *inside;
            pointsTo = QDir(QFileInfo(target).absolutePath()).relativeFilePath(copied);
            if (pointsTo.isEmpty())
                pointsTo = QStringLiteral(".");
        }
        if (!m_made->make(target, [&pointsTo, &target] { return QFile::link(pointsTo, target); }))
            failures << target;
    }

    QString m_root;
    QString m_copyRoot;
    QStringList m_leftOut;
    MadePaths *m_made;
};

} // namespace

QStringList copyDirectory(const QDir &from, const QDir &to, const QStringList &leftOut, MadePaths *made)
{
    QStringList absoluteLeftOut;
    for (const QString &path : leftOut)
        absoluteLeftOut << QFileInfo(path).absoluteFilePath();
    // Without a command around it, the copy is the command: once it has ended,
    // what it made stays.
    MadePaths ownMade;
    FolderCopy copy(from.absolutePath(), to.absolutePath(), absoluteLeftOut, made ? made : &ownMade);
    copy.copyFolder(from.absolutePath(), to.absolutePath());
    return copy.failures;
}
