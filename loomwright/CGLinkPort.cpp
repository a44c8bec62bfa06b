/*
 * Reads a link port of a device driver from its XML element, checks it against the loaded
 * application and answers look-ups of its structures and entities. Loading sorts the child
 * elements into structures, entities and copies of everything else, and the look-ups walk the
 * first two lists in document order. The transmit task is renamed in a separate step, and its id
 * is looked up only under the new name.
 */
#include "CGLinkPort.h"

#include "ApplicationParser.h"
#include "CGDeviceDriver.h"
#include "CGLinkPortStructure.h"
#include "DomUtils.h"
#include "Entity.h"
#include "NameRules.h"
#include "Node.h"
#include "TarnixProject.h"
#include "TrunkList.h"

#include <iostream>

// A parent that is no CGDeviceDriver leaves m_deviceDriver null; node(), hasConnectionStructures()
// and getReference() allow for that.
CGLinkPort::CGLinkPort(TarnixProject* project, CGObject* parent)
    : CGObject(project, parent), m_deviceDriver(dynamic_cast<CGDeviceDriver*>(parent))
{
}

CGLinkPort::~CGLinkPort() = default;

bool CGLinkPort::load(const xercesc::DOMElement* element)
{
    addStringProperty("name", dom::attribute(element, "name"));
    names::requireIdentifier(getProperty("name"), "Link-Port");
    for (const xercesc::DOMElement* child : dom::childElements(element)) {
        const std::string tag = dom::tagName(child);
        if (tag == "structure") {
            auto structure = std::make_unique<CGLinkPortStructure>(getProject(), this);
            structure->load(child);
            m_structures.push_back(std::move(structure));
        } else if (getProject()->isEntity(tag)) {
            auto entity = std::make_unique<Entity>(getProject(), this);
            entity->load(child);
            entity->addStringProperty("origin", "system");
            m_entities.push_back(std::move(entity));
        } else {
            m_otherChildren.push_back(dom::deepCopy(child));
        }
    }
    m_type = dom::attribute(element, "type");
    return true;
}

Node* CGLinkPort::node() const
{
    return m_deviceDriver ? m_deviceDriver->node() : nullptr;
}

// Needs the application's trunks loaded, since the port is looked up among them, and a port whose
// node() is not null, as the node's name is read first.
bool CGLinkPort::isValid() const
{
    const std::string nodeName = node()->getProperty("name");
    if (!getProject()->getApplication()->getTrunks().getTrunkByPort(node(), this)) {
        std::cout << "Error: Configuration has unconnected link port " << getProperty("name")
                  << " on the node " << nodeName << "\n";
        return false;
    }
    if (m_type == "tcp" && !hasConnectionStructures()) {
        std::cout << "Error: Configuration has TCP link port " << getProperty("name")
                  << " on the node " << nodeName
                  << " without a structure on the port and on its device driver\n";
        return false;
    }
    return true;
}

// The TCP connection is written into the first structure of the port and read from
// the first structure of its device driver.
bool CGLinkPort::hasConnectionStructures() const
{
    return getFirstStructure() && m_deviceDriver && m_deviceDriver->getFirstStructure();
}

void CGLinkPort::setEntitiesId(int& nextTask, int& nextHub)
{
    for (auto& entity : m_entities)
        entity->takeNumber(nextTask, nextHub);
}

// Appends to the caller's list without clearing it, so that the tasks of several owners can be
// gathered in one; the pointers stay owned by the port.
void CGLinkPort::getTasks(std::vector<Entity*>& tasks) const
{
    for (const auto& entity : m_entities)
        if (entity->isTask())
            tasks.push_back(entity.get());
}

void CGLinkPort::getEntities(std::vector<Entity*>& entities) const
{
    for (const auto& entity : m_entities)
        entities.push_back(entity.get());
}

int CGLinkPort::entitiesCount() const
{
    int count = 0;
    for (const auto& entity : m_entities)
        count += entity->isTask() ? 0 : 1;
    return count;
}

Entity* CGLinkPort::getEntity(const std::string& name) const
{
    for (const auto& entity : m_entities)
        if (entity->getProperty("name") == name)
            return entity.get();
    return nullptr;
}

CGLinkPortStructure* CGLinkPort::getStructure(const std::string& type) const
{
    for (const auto& structure : m_structures)
        if (structure->getType() == type)
            return structure.get();
    return nullptr;
}

const CGObject* CGLinkPort::getStructureByLabel(const std::string& label) const
{
    for (const auto& structure : m_structures)
        if (structure->getProperty("label") == label)
            return structure.get();
    return nullptr;
}

CGLinkPortStructure* CGLinkPort::getFirstStructure() const
{
    return m_structures.empty() ? nullptr : m_structures.front().get();
}

// Takes type and label from the first structure that has both. If none has, the values of the last
// structure remain, and without structures both are empty. For structures (a, no label) and (b,
// x), driver d and port p, the result is b_d_p_x.
std::string CGLinkPort::getReference() const
{
    std::string type;
    std::string label;
    for (const auto& structure : m_structures) {
        type = structure->getType();
        label = structure->getProperty("label");
        if (!type.empty() && !label.empty())
            break;
    }
    const std::string driverName = m_deviceDriver ? m_deviceDriver->getProperty("name") : "";
    return type + "_" + driverName + "_" + getProperty("name") + "_" + label;
}

// A port p0 of type tcp turns txTask into txTask_tcp_p0. The renamed task no longer matches the
// look-up, so a repeated call does not add the prefix to it again.
void CGLinkPort::redefineTxTaskName()
{
    if (Entity* task = getEntity("txTask"))
        task->addStringProperty("name", "txTask_" + m_type + "_" + getProperty("name"));
}

// Gives an empty string unless an entity bears the name that redefineTxTaskName() builds, so the
// two methods must build it alike.
std::string CGLinkPort::getTxTaskId() const
{
    const Entity* task = getEntity("txTask_" + m_type + "_" + getProperty("name"));
    return task ? task->getProperty("taskId") : std::string();
}
