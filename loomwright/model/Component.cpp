/*
 * Loads a component by sorting its children: entity kinds become members, global libraries go to
 * the application's lists, and the rest is kept as copied elements. Once all are read, a flavour
 * with memory groups passes the component's own name down as the group. Members and content added
 * afterwards do not get the group until setGroup runs again.
 */
#include "model/Component.h"

#include "model/ApplicationParser.h"
#include "model/DomUtils.h"
#include "model/Flavour.h"
#include "model/NameRules.h"
#include "model/TarnixProject.h"

Component::Component(TarnixProject* project, CGObject* parent)
    : Entity(project, parent)
{
}

bool Component::load(const xercesc::DOMElement* element)
{
    const Flavour& flavour = getProject()->flavour();
    addStringProperty("name", dom::attribute(element, "name"));
    names::requireIdentifier(getProperty("name"), "Component");
    addStringProperty("componentType", dom::attribute(element, "componentType"));
    // Without the `version` attribute, or in a flavour without component versions, `versionDefine`
    // is not read either.
    m_hasVersion = flavour.componentVersions && dom::hasAttribute(element, "version");
    if (m_hasVersion) {
        addStringProperty("version", dom::attribute(element, "version"));
        addStringProperty("versionDefine", dom::attribute(element, "versionDefine"));
    }
    ApplicationParser* application = getProject()->getApplication();
    for (const xercesc::DOMElement* child : dom::childElements(element)) {
        const std::string tag = dom::tagName(child);
        if (getProject()->isEntity(tag)) {
            // Added before it is loaded, so the list already owns the member if its load throws.
            Entity* member = m_members.add(std::make_unique<Entity>(getProject(), this));
            member->load(child);
            // Must follow the load, which sets the origin to "user".
            if (flavour.componentVersions)
                member->addStringProperty("origin", "component");
        } else if (tag == "qelGlobalLib") {
            application->addQelLib(dom::attribute(child, "name"));
        } else if (tag == "globalLib") {
            application->addLib(dom::attribute(child, "name"));
        } else {
            m_content.push_back(dom::deepCopy(child));
        }
    }
    // Entity::load does not run for the component itself, so the type is set here.
    setType("component");
    if (flavour.memoryGroups)
        setGroup(getProperty("name"));
    return true;
}

void Component::setGroup(const std::string& group)
{
    CGObject::setMemoryGroup(group);
    for (auto& member : m_members.items())
        member->setMemoryGroup(group);
    // Reaches only the top level of the content; a `structure` nested deeper keeps its attributes.
    for (xercesc::DOMElement* element : m_content)
        if (dom::tagName(element) == "structure") {
            dom::setAttribute(element, "group", group);
            dom::setAttribute(element, "memoryGroup", group);
        }
}

// Takes ownership: the caller must not delete the entity or hand it to another list.
void Component::addEntity(Entity* entity)
{
    m_members.add(std::unique_ptr<Entity>(entity));
}

void Component::addContent(xercesc::DOMElement* element)
{
    m_content.push_back(element);
}
