/*
 * Builds a driver from its element, sorting the children into structures, entities, link ports,
 * devices and copied content, then checks and numbers them and works out the names they are
 * written under. With the driverEntityRenaming flavour, load changes the entity names themselves;
 * otherwise load leaves them as read and writtenName derives the longer form on demand. The lookup
 * of the transmit task follows the same split. Loading must come first, because the later calls
 * build on the type, name and entities it sets.
 */
#include "model/CGDeviceDriver.h"

#include "model/ApplicationParser.h"
#include "model/CGDevice.h"
#include "model/CGLinkPort.h"
#include "model/CGLinkPortStructure.h"
#include "model/DomUtils.h"
#include "model/Entity.h"
#include "cgcore/FatalError.h"
#include "model/Flavour.h"
#include "model/NameRules.h"
#include "model/Node.h"
#include "model/TarnixProject.h"
#include "cgcore/ShownText.h"

#include <iostream>
#include <unordered_map>
#include <unordered_set>

CGDeviceDriver::CGDeviceDriver(TarnixProject* project, Node* node)
    : CGObject(project, node)
{
}

// Defined here because the header only forward-declares CGLinkPort and CGDevice, and unique_ptr
// needs the complete types to delete them.
CGDeviceDriver::~CGDeviceDriver() = default;

Node* CGDeviceDriver::node() const
{
    return static_cast<Node*>(getParent());
}

bool CGDeviceDriver::load(const xercesc::DOMElement* element)
{
    addStringProperty("name", dom::attribute(element, "name"));
    // The name becomes part of generated identifiers, so it must be one itself. It is set before
    // the children are read, since readChild uses it as their memory group.
    names::requireIdentifier(getProperty("name"), "Device Driver");
    m_place = getProject()->getApplication()->placeOf(element);
    for (const xercesc::DOMElement* child : dom::childElements(element))
        readChild(child);
    // The type has to be known before the renaming below, which puts it into each new name.
    m_type = dom::attribute(element, "type");
    if (getProject()->flavour().driverEntityRenaming) {
        redefineTaskNames();
        addAttributesToStructure();
    }
    return true;
}

void CGDeviceDriver::readChild(const xercesc::DOMElement* child)
{
    const Flavour& flavour = getProject()->flavour();
    const std::string tag = dom::tagName(child);
    CGObject* created = nullptr;
    if (tag == "structure") {
        CGLinkPortStructure* structure =
            m_structures.add(std::make_unique<CGLinkPortStructure>(getProject(), this));
        structure->load(child);
        created = structure;
    } else if (getProject()->isEntity(tag)) {
        Entity* entity = m_entities.add(std::make_unique<Entity>(getProject(), this));
        entity->load(child);
        // Without renaming, only tasks count as system entities and hubs stay user ones; with it,
        // both are system.
        const bool system = flavour.driverEntityRenaming || entity->isTask();
        entity->addStringProperty("origin", system ? "system" : "user");
        created = entity;
    } else if (tag == "linkPort") {
        m_linkPorts.push_back(std::make_unique<CGLinkPort>(getProject(), this));
        m_linkPorts.back()->load(child);
        created = m_linkPorts.back().get();
    } else if (tag == "device") {
        m_devices.push_back(std::make_unique<CGDevice>(getProject(), this));
        m_devices.back()->load(child);
        created = m_devices.back().get();
    } else {
        m_content.push_back(dom::deepCopy(child));
    }
    if (created && flavour.memoryGroups)
        created->setMemoryGroup(getProperty("name"));
}

// Tasks become <task>_<driver type>_<driver name>, unique across drivers.
void CGDeviceDriver::redefineTaskNames()
{
    // For type tcp and driver eth0, the task txTask becomes txTask_tcp_eth0.
    for (auto& entity : m_entities.items())
        if (entity->isTask())
            entity->addStringProperty("name", entity->getProperty("name") + "_" + m_type + "_"
                                                  + getProperty("name"));
}

// Every hub is published as an integer field of the first structure, and renamed
// like the tasks. Hubs need that structure.
void CGDeviceDriver::addAttributesToStructure()
{
    const std::string suffix = "_" + m_type + "_" + getProperty("name");
    const std::string nodeName = node()->getProperty("name");
    for (auto& entity : m_entities.items()) {
        if (entity->isTask())
            continue;
        const std::string hub = entity->getProperty("name");
        CGLinkPortStructure* structure = m_structures.first();
        if (!structure)
            throw FatalError(FatalError::StandardOutput,
                             "ERROR: Device Driver " + shown(getProperty("name")) + " on the node "
                                 + shown(nodeName) + " has the entity " + shown(hub)
                                 + " but no structure to publish it in\n");
        // On node n1 with type tcp and driver eth0, hub rx gives a field rx with the value
        // n1_rx_tcp_eth0, while the entity itself becomes rx_tcp_eth0, without the node name.
        structure->addProperty(hub, new CGFieldProperty(structure, "value",
                                                        nodeName + "_" + hub + suffix, "integer"));
        entity->addStringProperty("name", hub + suffix);
    }
}

bool CGDeviceDriver::isValid() const
{
    bool valid = true;
    std::unordered_map<std::string, int> portsByName;
    for (const auto& port : m_linkPorts)
        ++portsByName[port->getProperty("name")];
    std::unordered_set<std::string> reported;
    const std::string nodeName = node()->getProperty("name");
    for (const auto& port : m_linkPorts) {
        // An invalid port ends the check at once, whereas duplicate names and a missing transmit
        // task are both reported before the result is returned.
        if (!port->isValid())
            return false;
        const std::string name = port->getProperty("name");
        // The insert succeeds once per name, so three ports named p give one message.
        if (portsByName[name] > 1 && reported.insert(name).second) {
            std::cerr << getProject()->getApplication()->getFileName()
                      << ":0: error: Configuration has two link ports with the same name: "
                      << shown(name) << " on the node " << shown(nodeName) << "\n";
            valid = false;
        }
    }
    // Only the driver's own entities are searched, so a txTask on a link port does not satisfy
    // this.
    if (!m_linkPorts.empty() && !getTxTask()) {
        std::cout << "Error: Configuration has device driver " << shown(getProperty("name"))
                  << " with link ports but without a txTask on the node " << shown(nodeName)
                  << "\n";
        valid = false;
    }
    return valid;
}

void CGDeviceDriver::setEntitiesId(int& nextTask, int& nextHub)
{
    // Both counters are passed on by reference, so the port entities continue where the driver's
    // own stopped.
    m_entities.number(nextTask, nextHub);
    for (auto& port : m_linkPorts)
        port->entities().number(nextTask, nextHub);
}

void CGDeviceDriver::getTasks(std::vector<Entity*>& tasks) const
{
    m_entities.appendTasks(tasks);
    for (const auto& port : m_linkPorts)
        port->entities().appendTasks(tasks);
}

void CGDeviceDriver::getEntities(std::vector<Entity*>& entities) const
{
    m_entities.appendAll(entities);
    for (const auto& port : m_linkPorts)
        port->entities().appendAll(entities);
}

const CGObject* CGDeviceDriver::getStructureByLabel(const std::string& label) const
{
    return m_structures.byLabel(label);
}

std::string CGDeviceDriver::writtenName(const Entity& entity) const
{
    std::string name = entity.getProperty("name");
    // Names already changed by load are returned as they are; adding the suffix again would double
    // it.
    if (getProject()->flavour().driverEntityRenaming)
        return name;
    if (name == "txTask")
        name += "_" + m_type;
    // Tasks do not get the node suffix. Hub rx of driver eth0, type tcp, on node n1 becomes
    // rx_n1_tcp_eth0, and a hub already named so is returned unchanged.
    return entity.isTask() || isPublishedName(name) ? name : name + publishedSuffix();
}

bool CGDeviceDriver::isPublishedName(const std::string& name) const
{
    const std::string suffix = publishedSuffix();
    // The size test keeps the offset below from wrapping around, and a name that is nothing but
    // the suffix does not count as published.
    return name.size() > suffix.size()
        && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string CGDeviceDriver::publishedSuffix() const
{
    return "_" + node()->getProperty("name") + "_" + m_type + "_" + getProperty("name");
}

// The task called "txTask" in the system description: renamed while loading in the
// Linux build, and only while writing in the macOS build.
Entity* CGDeviceDriver::getTxTask() const
{
    if (getProject()->flavour().driverEntityRenaming)
        return m_entities.find("txTask_" + m_type + "_" + getProperty("name"));
    // The entity may carry either form here, so the longer name is tried before the plain one.
    if (Entity* renamed = m_entities.find("txTask_" + m_type))
        return renamed;
    return m_entities.find("txTask");
}

std::string CGDeviceDriver::getTxTaskId() const
{
    const Entity* task = getTxTask();
    return task ? task->getProperty("taskId") : std::string();
}

std::string CGDeviceDriver::getTxTaskGlobalId() const
{
    const Entity* task = getTxTask();
    return task ? task->getProperty("globalId") : std::string();
}
