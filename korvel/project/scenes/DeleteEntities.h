#pragma once

#include "project/PXEntityPlace.h"

#include <QList>
#include <QUndoCommand>

class ApplicationNode;
class ApplicationScene;

// Takes entities out of the system and their items out of the application
// diagram ("Delete"); the interaction links of each entity go with it, and come
// back with it on undo, which puts the entities back where they were, in the
// list of entities and in their memory groups, unselected.
// Dropped from the stack while done, it frees the items and entities it took out.
class DeleteEntities : public QUndoCommand
{
public:
    DeleteEntities(ApplicationScene *scene, const QList<ApplicationNode *> &items);
    ~DeleteEntities() override;

    void undo() override;
    void redo() override;

private:
    ApplicationScene *m_scene;
    QList<ApplicationNode *> m_items;
    // Where each entity stood when it was taken out, in the order of the items.
    QList<PXEntityPlace> m_places;
    bool m_done = false;
};
