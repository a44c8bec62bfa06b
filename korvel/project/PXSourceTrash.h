#pragma once

#include <QString>

class PXNode;
class PXSystem;

// The project's trash folder Source/.trash/, where the main source file of a
// node deleted from the topology waits until the system is saved (which empties
// the folder) or the deletion is undone.
class PXSourceTrash
{
public:
    explicit PXSourceTrash(PXSystem *system);

    // Moves Source/<node>/<node>.c into the trash under the same file name, after
    // the main window has saved and closed its page and the bodies have let it go; the node's folder goes too when that leaves it
    // empty.
    void moveIn(const PXNode *node) const;
    // Moves the node's file from the trash back to Source/<node>/<node>.c.
    void moveOut(const PXNode *node) const;
    // Deletes every file in the trash.
    void empty() const;

private:
    QString sourcePath(const PXNode *node) const;
    QString trashPath(const PXNode *node) const;

    PXSystem *m_system;
    QString m_sourceFolder;
};
