#pragma once

#include "project/PXEntityPlace.h"

#include <QUndoCommand>

class ApplicationNode;
class ApplicationScene;

// Puts a new entity into the system and its item into the application diagram
// ("insert entity"); undo takes both out again. Each redo has the Ada files of an
// entity other than a task or an interrupt service routine created when the
// system has Ada nodes; files that exist stay as they are and undo deletes none.
// A redo after an undo puts the entity back where it was, in its memory group too.
// Dropped from the stack while undone, it frees the item and the entity.
class CreateEntity : public QUndoCommand
{
public:
    CreateEntity(ApplicationScene *scene, ApplicationNode *item);
    ~CreateEntity() override;

    void undo() override;
    void redo() override;

private:
    ApplicationScene *m_scene;
    ApplicationNode *m_item;
    bool m_inModel = false;
    bool m_undone = false;
    PXEntityPlace m_place;
};
