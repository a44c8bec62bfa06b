#pragma once

#include <memory>
#include <string>
#include <vector>

class Entity;

// The entities that one owner holds (a component, a device driver, a link port), in
// the order added, with the numbering and counting every owner does alike.
class EntityList
{
public:
    EntityList();
    ~EntityList();

    Entity* add(std::unique_ptr<Entity> entity);
    const std::vector<std::unique_ptr<Entity>>& items() const { return m_items; }

    // Gives each entity without a number the next task or hub number.
    void number(int& nextTask, int& nextHub);
    void appendTasks(std::vector<Entity*>& tasks) const;
    void appendAll(std::vector<Entity*>& entities) const;
    // The number of entities that are not tasks.
    int hubsCount() const;
    int countOfType(const std::string& type) const;
    // The first entity of that name, or none.
    Entity* find(const std::string& name) const;

private:
    std::vector<std::unique_ptr<Entity>> m_items;
};
