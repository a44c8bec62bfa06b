#pragma once

#include "project/PXEntityPlace.h"

#include <QList>
#include <QString>
#include <QUndoCommand>

class PXEntity;
class PXLink;
class PXNode;
class PXSystem;

// What the insert commands share: the command puts one object into the system
// or takes it out, and keeps the object while it is out of the model; an object
// that comes back goes to the place it had.
template <typename Item>
class InsertCommand : public QUndoCommand
{
public:
    ~InsertCommand() override;

    void redo() override;
    void undo() override;

protected:
    // inModel: whether the object is in the model when the command is made.
    InsertCommand(const QString &text, PXSystem *system, Item *item, bool insert, bool inModel,
                  QUndoCommand *parent);

    // Puts the object in or takes it out, unless it is there already.
    void setInModel(bool inModel);
    virtual void enterModel() = 0;
    virtual void leaveModel() = 0;

    PXSystem *m_system;
    Item *m_item;
    bool m_insert;
    // The place the object had in the system when it was last taken out.
    int m_place = -1;

private:
    bool m_inModel;
};

// Puts a new link into the system, or takes one out.
class PXInsertLink : public InsertCommand<PXLink>
{
public:
    PXInsertLink(PXSystem *system, PXLink *link, bool insert = true, QUndoCommand *parent = nullptr);

private:
    void enterModel() override;
    void leaveModel() override;
};

// Puts a new entity into the system, or takes one out; a removed entity comes
// back where it was, in its memory group too, and its unique values are given
// back while it is out.
class InsertEntity : public InsertCommand<PXEntity>
{
public:
    InsertEntity(PXSystem *system, PXEntity *entity, bool insert = true, QUndoCommand *parent = nullptr);

private:
    void enterModel() override;
    void leaveModel() override;

    PXEntityPlace m_entityPlace;
};

// Puts a new node into the system, or takes one out together with the links at
// its ports. The caller refuses nodes that entities run on.
class PXInsertNode : public InsertCommand<PXNode>
{
public:
    PXInsertNode(PXSystem *system, PXNode *node, bool insert = true, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    void enterModel() override;
    void leaveModel() override;
};
