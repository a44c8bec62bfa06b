/*
 * Loads a component, a bundle of entities, and offers its members for numbering, listing and
 * counting. Loading splits the child elements three ways: entities become members, libraries go to
 * the application's lists, and the rest is kept as copied DOM content. Whether a version is read
 * and a memory group is given depends on the project's flavour.
 */
#include "Component.h"

#include "ApplicationParser.h"
#include "DomUtils.h"
#include "Flavour.h"
#include "NameRules.h"
#include "TarnixProject.h"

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
    // The version counts only where the flavour has component versions; otherwise hasVersion() is
    // false even when the attribute is present.
    m_hasVersion = flavour.componentVersions && dom::hasAttribute(element, "version");
    if (m_hasVersion) {
        addStringProperty("version", dom::attribute(element, "version"));
        addStringProperty("versionDefine", dom::attribute(element, "versionDefine"));
    }
    ApplicationParser* application = getProject()->getApplication();
    for (const xercesc::DOMElement* child : dom::childElements(element)) {
        const std::string tag = dom::tagName(child);
        if (getProject()->isEntity(tag)) {
            auto member = std::make_unique<Entity>(getProject(), this);
            member->load(child);
            if (flavour.componentVersions)
                member->addStringProperty("origin", "component");
            m_members.push_back(std::move(member));
        } else if (tag == "qelGlobalLib") {
            application->addQelLib(dom::attribute(child, "name"));
        } else if (tag == "globalLib") {
            application->addLib(dom::attribute(child, "name"));
        } else {
            m_content.push_back(dom::deepCopy(child));
        }
    }
    setType("component");
    // Has to follow the loop: setGroup() passes the component's name on to the members and content
    // read there, so each component starts as its own group.
    if (flavour.memoryGroups)
        setGroup(getProperty("name"));
    return true;
}

void Component::setGroup(const std::string& group)
{
    CGObject::setMemoryGroup(group);
    for (auto& member : m_members)
        member->setMemoryGroup(group);
    for (xercesc::DOMElement* element : m_content)
        if (dom::tagName(element) == "structure") {
            dom::setAttribute(element, "group", group);
            dom::setAttribute(element, "memoryGroup", group);
        }
}

void Component::setEntitiesId(int& nextTask, int& nextHub)
{
    for (auto& member : m_members)
        member->takeNumber(nextTask, nextHub);
}

void Component::getTasks(std::vector<Entity*>& tasks) const
{
    for (const auto& member : m_members)
        if (member->isTask())
            tasks.push_back(member.get());
}

void Component::getEntities(std::vector<Entity*>& entities) const
{
    for (const auto& member : m_members)
        entities.push_back(member.get());
}

// Counts every member that is not a task, whatever its type.
int Component::hubsCount() const
{
    int count = 0;
    for (const auto& member : m_members)
        count += member->isTask() ? 0 : 1;
    return count;
}

int Component::entitiesCount(const std::string& type) const
{
    int count = 0;
    for (const auto& member : m_members)
        count += member->getType() == type ? 1 : 0;
    return count;
}

// Takes ownership: the pointer goes into a unique_ptr, so the caller must not delete it or add it
// twice.
void Component::addEntity(Entity* entity)
{
    m_members.emplace_back(entity);
}

// Stores the element itself, where load() stores a deep copy.
void Component::addContent(xercesc::DOMElement* element)
{
    m_content.push_back(element);
}
