#include "project/PXSourceTrash.h"

#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "project/PXWorkbench.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

PXSourceTrash::PXSourceTrash(PXSystem *system)
    : m_system(system)
    , m_sourceFolder(system->projectDirectory() + QStringLiteral("/Source"))
{
}

QString PXSourceTrash::sourcePath(const PXNode *node) const
{
    return QStringLiteral("%1/%2/%2.c").arg(m_sourceFolder, node->value(QStringLiteral("name")));
}

QString PXSourceTrash::trashPath(const PXNode *node) const
{
    return QStringLiteral("%1/.trash/%2.c").arg(m_sourceFolder, node->value(QStringLiteral("name")));
}

void PXSourceTrash::moveIn(const PXNode *node) const
{
    const QString source = sourcePath(node);
    // The page of the file is saved first, so that its edits move with it.
    if (PXWorkbench *workbench = PXWorkbench::instance())
        workbench->closeFilePage(source);
    m_system->removeSourceFile(source);
    QDir(m_sourceFolder).mkpath(QStringLiteral(".trash"));
    QFile::rename(source, trashPath(node));
    const QDir folder = QFileInfo(source).dir();
    if (folder == QDir(m_sourceFolder))
        return;
    if (folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        folder.rmdir(folder.absolutePath());
}

void PXSourceTrash::moveOut(const PXNode *node) const
{
    const QString source = sourcePath(node);
    QDir().mkpath(QFileInfo(source).path());
    QFile::rename(trashPath(node), source);
}

void PXSourceTrash::empty() const
{
    QDir trash(m_sourceFolder + QStringLiteral("/.trash"));
    for (const QString &file : trash.entryList(QDir::Files | QDir::Hidden))
        trash.remove(file);
}
