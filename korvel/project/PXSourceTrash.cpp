/*
 * Moves a node's source file into the project's trash folder and back, and clears from that folder
 * the files that no undo command holds. Both paths come from the node's current name, so moveOut
 * finds the file only under the name it had at moveIn. keepHeld and savedFiles walk the undo stack
 * to ask the holders for their files.
 */
#include "project/PXSourceTrash.h"

#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "project/PXWorkbench.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUndoStack>

namespace {

void collectHolders(const QUndoCommand *command, QList<PXSourceTrashHolder *> &holders)
{
    // The stack hands out const commands, while keepHeld works on holders through non-const
    // pointers. A command that is no holder gives null and is skipped.
    if (auto *holder = dynamic_cast<PXSourceTrashHolder *>(const_cast<QUndoCommand *>(command)))
        holders << holder;
    for (int i = 0; i < command->childCount(); ++i)
        collectHolders(command->child(i), holders);
}

// The commands of the stack, and of their macros, that hold trash files.
QList<PXSourceTrashHolder *> holdersOf(const QUndoStack *stack)
{
    QList<PXSourceTrashHolder *> holders;
    // The count includes undone commands, so files of a command that can still be redone are found
    // too.
    for (int i = 0; i < stack->count(); ++i)
        collectHolders(stack->command(i), holders);
    return holders;
}

} // namespace

PXSourceTrash::PXSourceTrash(PXSystem *system)
    : m_system(system)
    , m_sourceFolder(system->projectDirectory() + QStringLiteral("/Source"))
    , m_folder(folder(system->projectDirectory()))
{
}

QString PXSourceTrash::folder(const QString &projectFolder)
{
    return projectFolder + QStringLiteral("/Source/.trash");
}

QString PXSourceTrash::sourcePath(const PXNode *node) const
{
    // A node named "Task1" gives Source/Task1/Task1.c here, but .trash/Task1.c in trashPath.
    return QStringLiteral("%1/%2/%2.c").arg(m_sourceFolder, node->value(QStringLiteral("name")));
}

QString PXSourceTrash::trashPath(const PXNode *node) const
{
    return QStringLiteral("%1/%2.c").arg(m_folder, node->value(QStringLiteral("name")));
}

QString PXSourceTrash::moveIn(const PXNode *node) const
{
    const QString source = sourcePath(node);
    // The page of the file is saved first, so that its edits move with it.
    if (PXWorkbench *workbench = PXWorkbench::instance())
        workbench->closeFilePage(source);
    m_system->removeSourceFile(source);
    QDir().mkpath(m_folder);
    const QString trash = trashPath(node);
    // QFile::rename never overwrites, so a trash file of the same name makes the move fail and the
    // result empty.
    const bool moved = QFile::rename(source, trash);
    const QDir folder = QFileInfo(source).dir();
    if (folder != QDir(m_sourceFolder) && folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        folder.rmdir(folder.absolutePath());
    return moved ? trash : QString();
}

bool PXSourceTrash::moveOut(const PXNode *node) const
{
    const QString source = sourcePath(node);
    // moveIn may have removed the emptied folder, so it is made again before the rename.
    QDir().mkpath(QFileInfo(source).path());
    return !QFileInfo::exists(source) && QFile::rename(trashPath(node), source);
}

void PXSourceTrash::keepHeld(const QUndoStack *stack) const
{
    QStringList held;
    for (PXSourceTrashHolder *holder : holdersOf(stack)) {
        holder->systemSaved();
        held << holder->heldTrashFiles();
    }
    QDir trash(m_folder);
    // A linked trash folder must not make the save delete files elsewhere.
    const QString project = QFileInfo(m_system->projectDirectory()).canonicalFilePath();
    // The added slash keeps a sibling such as /a/proj2 from passing as part of /a/proj. A missing
    // trash folder has an empty canonical path and also ends here.
    if (project.isEmpty() || !trash.canonicalPath().startsWith(project + QLatin1Char('/')))
        return;
    for (const QString &file : trash.entryList(QDir::Files | QDir::Hidden)) {
        // Paths are compared as text, so holders must keep them as moveIn returned them.
        if (!held.contains(trash.filePath(file)))
            trash.remove(file);
    }
}

QStringList PXSourceTrash::savedFiles(const QUndoStack *stack)
{
    QStringList saved;
    for (const PXSourceTrashHolder *holder : holdersOf(stack))
        saved << holder->savedTrashFiles();
    return saved;
}
