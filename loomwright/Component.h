#pragma once

#include "Entity.h"

#include <memory>
#include <vector>

// An entity of type "component" that bundles member entities with content that
// passes through unchanged.
class Component : public Entity
{
public:
    Component(TarnixProject* project, CGObject* parent);

    bool load(const xercesc::DOMElement* element) override;
    // Gives the component, its members and its `structure` content the group.
    virtual void setGroup(const std::string& group);

    void setEntitiesId(int& nextTask, int& nextHub);
    void getTasks(std::vector<Entity*>& tasks) const;
    void getEntities(std::vector<Entity*>& entities) const;
    int hubsCount() const;
    int entitiesCount(const std::string& type) const;

    void addEntity(Entity* entity);
    void addContent(xercesc::DOMElement* element);
    const std::vector<std::unique_ptr<Entity>>& members() const { return m_members; }
    const std::vector<xercesc::DOMElement*>& content() const { return m_content; }
    bool hasVersion() const { return m_hasVersion; }

private:
    std::vector<std::unique_ptr<Entity>> m_members;
    std::vector<xercesc::DOMElement*> m_content;
    bool m_hasVersion = false;
};
