/*
 * Takes a list of entities and their items out together and puts them back in reverse order. The
 * items and their noted places are parallel lists, so an index must mean the same entity in both.
 */
#include "project/scenes/DeleteEntities.h"

#include "project/PXEntity.h"
#include "project/PXSystem.h"
#include "project/scenes/ApplicationNode.h"
#include "project/scenes/ApplicationScene.h"

DeleteEntities::DeleteEntities(ApplicationScene *scene, const QList<ApplicationNode *> &items)
    : QUndoCommand(QStringLiteral("Delete"))
    , m_scene(scene)
    , m_items(items)
{
}

DeleteEntities::~DeleteEntities()
{
    if (!m_done)
        return;
    for (ApplicationNode *item : qAsConst(m_items)) {
        PXEntity *entity = item->entity();
        delete item;
        delete entity;
    }
}

void DeleteEntities::redo()
{
    PXSystem *system = m_scene->system();
    // Each redo notes the places afresh; old ones left in would shift the indexes.
    m_places.clear();
    for (ApplicationNode *item : qAsConst(m_items)) {
        m_scene->removeItem(item);
        // Taking A and then B from the head of a list notes the first place twice, as B has moved
        // up by then.
        m_places.append(system->removeEntity(item->entity()));
    }
    m_done = true;
}

void DeleteEntities::undo()
{
    PXSystem *system = m_scene->system();
    // Each place was taken with the entities before it out: the last goes back first.
    for (int i = m_items.size() - 1; i >= 0; --i) {
        ApplicationNode *item = m_items.at(i);
        PXEntity *entity = item->entity();
        // The unique values are claimed again before the entity is back in the system.
        entity->registerUniqueProperties();
        system->addEntity(entity, m_places.value(i));
        m_scene->addItem(item);
        item->setSelected(false);
    }
    m_done = false;
}
