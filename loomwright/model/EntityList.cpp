/*
 * Owns one owner's entities and answers questions about them by walking the list in order. The
 * plain pointers it hands out stay valid as the list grows, because only the unique_ptrs move, not
 * the entities.
 */
#include "model/EntityList.h"

#include "model/Entity.h"

EntityList::EntityList() = default;
EntityList::~EntityList() = default;

Entity* EntityList::add(std::unique_ptr<Entity> entity)
{
    m_items.push_back(std::move(entity));
    return m_items.back().get();
}

void EntityList::number(int& nextTask, int& nextHub)
{
    // List order decides the numbers, and the counters run on for the caller's next list.
    for (auto& entity : m_items)
        entity->takeNumber(nextTask, nextHub);
}

// Adds to the caller's vector without clearing it, so several lists can be gathered.
void EntityList::appendTasks(std::vector<Entity*>& tasks) const
{
    for (const auto& entity : m_items)
        if (entity->isTask())
            tasks.push_back(entity.get());
}

void EntityList::appendAll(std::vector<Entity*>& entities) const
{
    for (const auto& entity : m_items)
        entities.push_back(entity.get());
}

int EntityList::hubsCount() const
{
    int count = 0;
    for (const auto& entity : m_items)
        count += entity->isTask() ? 0 : 1;
    return count;
}

int EntityList::countOfType(const std::string& type) const
{
    int count = 0;
    for (const auto& entity : m_items)
        count += entity->getType() == type ? 1 : 0;
    return count;
}

Entity* EntityList::find(const std::string& name) const
{
    for (const auto& entity : m_items)
        if (entity->getProperty("name") == name)
            return entity.get();
    return nullptr;
}
