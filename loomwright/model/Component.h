#pragma once

#include "model/Entity.h"
#include "model/EntityList.h"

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

    // The members; a member is always a plain entity, never a component.
    EntityList& members() { return m_members; }
    const EntityList& members() const { return m_members; }
    void addEntity(Entity* entity);
    void addContent(xercesc::DOMElement* element);
    const std::vector<xercesc::DOMElement*>& content() const { return m_content; }
    bool hasVersion() const { return m_hasVersion; }

private:
    EntityList m_members;
    std::vector<xercesc::DOMElement*> m_content;
    bool m_hasVersion = false;
};
