/*
 * Moves an entity and its diagram item together into the model and the scene, and out again.
 * Construction changes neither; the first redo, run by the push, does. The place that undo notes
 * is what the next redo hands back to the system, and m_inModel tells the destructor whether the
 * pair still belongs to the command.
 */
#include "project/scenes/CreateEntity.h"

#include "project/PXEntity.h"
#include "project/PXSystem.h"
#include "project/scenes/ApplicationNode.h"
#include "project/scenes/ApplicationScene.h"

CreateEntity::CreateEntity(ApplicationScene *scene, ApplicationNode *item)
    : QUndoCommand(QStringLiteral("insert entity"))
    , m_scene(scene)
    , m_item(item)
{
}

CreateEntity::~CreateEntity()
{
    if (m_inModel)
        return;
    // Read first, since the entity is reached through the item.
    PXEntity *entity = m_item->entity();
    delete m_item;
    delete entity;
}

void CreateEntity::redo()
{
    PXEntity *entity = m_item->entity();
    PXSystem *system = m_scene->system();
    const QString type = entity->type();
    if (type != QLatin1String("task") && type != QLatin1String("InterruptServiceRoutine") && system->hasAdaNodes())
        entity->createFiles(QStringLiteral("Ada"));
    // Undo gave the entity's unique values back.
    if (m_undone)
        entity->registerUniqueProperties();
    m_scene->addItem(m_item);
    system->addEntity(entity, m_place);
    m_inModel = true;
}

void CreateEntity::undo()
{
    m_place = m_scene->system()->removeEntity(m_item->entity());
    m_scene->removeItem(m_item);
    m_inModel = false;
    m_undone = true;
    m_scene->nothingClicked();
}
