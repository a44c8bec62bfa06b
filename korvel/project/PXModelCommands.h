#pragma once

#include "KDAbstractNode.h"

#include <QList>
#include <QString>
#include <QUndoCommand>

class PXEntity;
class PXLink;
class PXNode;
class PXSystem;

// Appends one entry to a build-setting list; undo takes out that entry only,
// even when the list holds the same text elsewhere.
class AddBuildSetting : public QUndoCommand
{
public:
    AddBuildSetting(KDAbstractNode *node, KDAbstractNode::BuildSetting kind, const QString &value);

    void redo() override;
    void undo() override;

private:
    KDAbstractNode *m_node;
    KDAbstractNode::BuildSetting m_kind;
    QString m_value;
    int m_index = -1;
};

// Removes the entry at one position of a build-setting list; undo puts it back there.
class RemoveBuildSetting : public QUndoCommand
{
public:
    RemoveBuildSetting(KDAbstractNode *node, KDAbstractNode::BuildSetting kind, int index);

    void redo() override;
    void undo() override;

private:
    KDAbstractNode *m_node;
    KDAbstractNode::BuildSetting m_kind;
    int m_index;
    QString m_value;
};

// Puts a new link into the system, or takes one out; the command keeps the
// link while it is out of the model.
class InsertLink : public QUndoCommand
{
public:
    InsertLink(PXSystem *system, PXLink *link, bool insert = true, QUndoCommand *parent = nullptr);
    ~InsertLink() override;

    void redo() override;
    void undo() override;

private:
    void setInModel(bool inModel);

    PXSystem *m_system;
    PXLink *m_link;
    bool m_insert;
    bool m_inModel;
};

// Puts a new entity into the system, or takes one out; a removed entity rejoins
// its memory group on undo, and its unique values are given back while it is out.
class InsertEntity : public QUndoCommand
{
public:
    InsertEntity(PXSystem *system, PXEntity *entity, bool insert = true, QUndoCommand *parent = nullptr);
    ~InsertEntity() override;

    void redo() override;
    void undo() override;

private:
    void setInModel(bool inModel);

    PXSystem *m_system;
    PXEntity *m_entity;
    bool m_insert;
    bool m_inModel;
    QString m_memoryGroup;
};

// Puts a new node into the system, or takes one out together with the links at
// its ports. The caller refuses nodes that entities run on.
class InsertNode : public QUndoCommand
{
public:
    InsertNode(PXSystem *system, PXNode *node, bool insert = true, QUndoCommand *parent = nullptr);
    ~InsertNode() override;

    void redo() override;
    void undo() override;

private:
    void setInModel(bool inModel);

    PXSystem *m_system;
    PXNode *m_node;
    bool m_insert;
    bool m_inModel;
};
