#pragma once

#include <QString>
#include <QStringList>
#include <QUndoCommand>

class PXSystem;

// Takes one entity out of a memory group; undo puts it back.
class MemoryGroupRemoveMember : public QUndoCommand
{
public:
    MemoryGroupRemoveMember(PXSystem *system, const QString &groupName, const QString &entityName);

    void redo() override;
    void undo() override;

private:
    PXSystem *m_system;
    QString m_groupName;
    QString m_entityName;
};

// Removes a memory group; undo makes it again with its members in their order.
class RemoveMemoryGroup : public QUndoCommand
{
public:
    RemoveMemoryGroup(PXSystem *system, const QString &groupName);

    void redo() override;
    void undo() override;

private:
    PXSystem *m_system;
    QString m_groupName;
    QStringList m_memberNames;
};
