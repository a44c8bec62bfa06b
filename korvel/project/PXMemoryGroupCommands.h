#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUndoCommand>

class PXEntity;
class PXSystem;

// Takes one entity out of a memory group; undo puts it back in its place
// among the members.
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
    int m_position = -1;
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

// Makes a new memory group and moves an entity into it, out of the group it was
// in; undo puts the entity back in its place there and removes the group. The entity may be one
// not yet in the system (a new entity being filled in): it then only takes the
// group's name as its value, and may be gone by the time of an undo.
class NewMemoryGroup : public QUndoCommand
{
public:
    NewMemoryGroup(PXSystem *system, const QString &groupName, PXEntity *entity);

    void redo() override;
    void undo() override;

private:
    PXSystem *m_system;
    QString m_groupName;
    QPointer<PXEntity> m_entity;
    QString m_previousGroup;
    int m_previousPosition = -1;
};
