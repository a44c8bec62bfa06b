#pragma once

#include <QString>
#include <QStringList>

class PXNode;
class PXSystem;
class QUndoStack;

// An undo command that moved main source files into the trash and brings them
// back when it is undone. While it is on the undo stack its files stay in the
// trash, across saves; it removes them when it leaves the stack.
class PXSourceTrashHolder
{
public:
    virtual ~PXSourceTrashHolder() = default;

    // The trash files that undoing the command brings back.
    virtual QStringList heldTrashFiles() const = 0;
    // The system has been saved: the command notes whether its deletion is now on disk.
    virtual void systemSaved() = 0;
    // The held files whose deletion the system as last saved has.
    virtual QStringList savedTrashFiles() const = 0;
};

// The project's trash folder Source/.trash/, where the main source file of a
// node deleted from the topology waits while the deletion can be undone.
class PXSourceTrash
{
public:
    explicit PXSourceTrash(PXSystem *system);

    // The trash folder of the project in the folder.
    static QString folder(const QString &projectFolder);

    // Moves Source/<node>/<node>.c into the trash under the same file name, after
    // the main window has saved and closed its page and the bodies have let it
    // go; the node's folder goes too when that leaves it empty. Returns the path
    // in the trash, or null when nothing moved (no file, or one of that name is
    // in the trash already).
    QString moveIn(const PXNode *node) const;
    // Moves the node's file from the trash back to Source/<node>/<node>.c, unless
    // a file exists there again; false when it did not move.
    bool moveOut(const PXNode *node) const;
    // After a save: the commands of the stack note it, and every file in the
    // trash that none of them holds is deleted.
    void keepHeld(const QUndoStack *stack) const;
    // The trash files whose deletion the system as last saved has; discarding
    // the changes since leaves them in the trash.
    static QStringList savedFiles(const QUndoStack *stack);

private:
    QString sourcePath(const PXNode *node) const;
    QString trashPath(const PXNode *node) const;

    PXSystem *m_system;
    QString m_sourceFolder;
    QString m_folder;
};
