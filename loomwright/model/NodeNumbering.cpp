// Numbering of a node's entities, its system entities and its memory regions.

#include "model/ApplicationParser.h"
#include "model/CGDeviceDriver.h"
#include "model/Component.h"
#include "model/DomUtils.h"
#include "model/Entity.h"
#include "model/Flavour.h"
#include "model/Node.h"
#include "model/NodeGroup.h"
#include "model/ProjectUtils.h"
#include "model/TarnixProject.h"
#include "cgcore/ShownText.h"

#include <iostream>
#include <map>
#include <set>

namespace {

// The value of the first element of that tag below the node element, if any.
bool firstValueBelow(const xercesc::DOMElement* element, const std::string& tag, std::string& value)
{
    // Searches all levels below the element, not just its children. When nothing is found `value`
    // stays untouched, which createSystemTask relies on to keep a group's stack size.
    const auto found = dom::descendants(element, tag.c_str());
    if (found.empty())
        return false;
    value = dom::attribute(found.front(), "value");
    return true;
}

} // namespace

// Unless the flavour numbers at load, the entities are numbered right here, so they must all be
// present before the id is set.
void Node::setId(int id)
{
    m_id = id;
    if (!getProject()->flavour().numberingAtLoad)
        setEntityIds();
}

void Node::setEntityIds()
{
    const Flavour& flavour = getProject()->flavour();
    // Ids 0 and 1 belong to KernelTask and IdleTask, so other tasks of a real node start at 2; a
    // virtual node starts at 0.
    int nextTask = m_isVirtual ? 0 : 2;
    int nextHub = 0;
    // Drivers draw from the same two counters first, so their entities get the lowest free
    // numbers.
    for (auto& driver : m_deviceDrivers)
        driver->setEntitiesId(nextTask, nextHub);
    // The node id fills the upper 16 bits: id 3 gives "0x00030000". The cast makes the shift
    // unsigned.
    const std::string hexNodeId = ProjectUtils::intToHexString(static_cast<uint32_t>(m_id) << 16);
    for (auto& entity : m_entities) {
        // A component passes the counters on to its members and takes no number itself.
        if (auto* component = dynamic_cast<Component*>(entity.get())) {
            component->members().number(nextTask, nextHub);
            continue;
        }
        entity->takeNumber(nextTask, nextHub);
        const std::string name = entity->getProperty("name");
        // Node 3 turns RxPacketPool into RxPacketPool_0x00030000. The new name no longer matches,
        // so a second pass adds no second suffix.
        if (flavour.globalIds && (name == "RxPacketPool" || name == "KernelPacketPool"))
            entity->addStringProperty("name", name + "_" + hexNodeId);
    }
    // The counter is the next free id and so also the count, with the two system tasks of a real
    // node included: last id 4 gives 5.
    addStringProperty("tasksNumber", ProjectUtils::intToString(nextTask));
    if (m_isVirtual)
        return;
    const bool multiNode = getProject()->getApplication()->isMultiNode();
    // A system of several nodes reports two hubs more than were numbered here: 5 becomes 7.
    addStringProperty("hubsNumber", ProjectUtils::intToString(nextHub + (multiNode ? 2 : 0)));
    if (!flavour.globalIds)
        return;
    // Has to follow the loop above, because global ids are built from the entities' `id`
    // properties.
    setGlobalIds();
    addStringProperty("kernelTaskId", ProjectUtils::intToHexString(
                                          isNodeGroupMember() ? static_cast<uint32_t>(m_id) << 16 : 0));
}

void Node::setGlobalIds()
{
    for (Entity* entity : allEntities())
        setGlobalIdProperty(entity);
}

void Node::setGlobalIdProperty(Entity* entity)
{
    // In a group member with node id 3, entity id 5 becomes 0x00030005; outside a group it stays
    // 0x00000005. Entity ids must fit in 16 bits, or they would run into the node's part.
    uint32_t id = static_cast<uint32_t>(ProjectUtils::strToInt(entity->getProperty("id")));
    if (isNodeGroupMember())
        id += static_cast<uint32_t>(m_id) << 16;
    entity->addStringProperty("globalId", ProjectUtils::intToHexString(id));
}

bool Node::setGroupForEntity(const std::string& entityName, const std::string& group)
{
    // The index is built on the first call and then reused, so entities and their names must be
    // settled by then. Of two entities with the same name, the first one is kept.
    if (m_entitiesByName.empty())
        for (const auto& entity : m_entities)
            m_entitiesByName.emplace(entity->getProperty("name"), entity.get());
    auto it = m_entitiesByName.find(entityName);
    if (it == m_entitiesByName.end())
        return false;
    it->second->setMemoryGroup(group);
    return true;
}

// Tasks without a memory group get a region each; then every group, in name order,
// gets one region that its tasks share.
void Node::setMemoryRegionId()
{
    const std::vector<Entity*> tasks = allTasks();
    // With tasks A (no group), B (group "x"), C (no group) and D (group "a"), A gets 1, C gets 2,
    // D gets 3 and B gets 4.
    int region = 1;
    std::map<std::string, int> groupRegions;
    for (Entity* task : tasks) {
        if (task->getMemoryGroup().empty())
            task->addStringProperty("memoryRegionID", ProjectUtils::intToString(region++));
        else
            groupRegions[task->getMemoryGroup()] = 0;
    }
    for (auto& [group, number] : groupRegions)
        number = region++;
    // A second pass is needed because group numbers are known only once all ungrouped tasks have
    // theirs.
    for (Entity* task : tasks)
        if (!task->getMemoryGroup().empty())
            task->addStringProperty("memoryRegionID",
                                    ProjectUtils::intToString(groupRegions[task->getMemoryGroup()]));
}

void Node::createKernelTask(const xercesc::DOMElement* element)
{
    createSystemTask(element, "KernelTask", "L1_KernelEntryPoint", "1", "0");
}

void Node::createIdleTask(const xercesc::DOMElement* element)
{
    createSystemTask(element, "IdleTask", "L1_idleTask", "255", "1");
}

void Node::createSystemTask(const xercesc::DOMElement* element, const std::string& name,
                            const std::string& entryPoint, const std::string& priority,
                            const std::string& id)
{
    const Flavour& flavour = getProject()->flavour();
    const std::string sizeTag = name + "_StackSize";
    std::string stackSize;
    if (flavour.numberingAtLoad) {
        if (!firstValueBelow(element, sizeTag, stackSize))
            stackSize = "512";
    } else {
        if (m_nodeGroup)
            stackSize = m_nodeGroup->getProperty(sizeTag);
        // The node's own element overrides the group's value: 1024 in the group and 2048 in the
        // node give 2048. If neither yields a value, 512 applies.
        firstValueBelow(element, sizeTag, stackSize);
        if (stackSize.empty())
            stackSize = "512";
    }
    auto task = std::make_unique<Entity>(getProject(), this);
    task->setType("task");
    std::map<std::string, std::string> properties = {
        {"name", name},          {"entrypoint", entryPoint}, {"status", "L1_STARTED"},
        {"arguments", "NULL"},   {"priority", priority},     {"stackSize", stackSize},
        {"taskId", id},          {"id", id},                 {"origin", "system"}};
    if (flavour.numberingAtLoad)
        properties["sourceFile"] = "";
    task->createNew(properties);
    // Inserting at the front puts the system task created last before all others.
    if (flavour.numberingAtLoad)
        m_entities.push_back(std::move(task));
    else
        m_entities.insert(m_entities.begin(), std::move(task));
}

void Node::addNewPacketPool(const std::string& poolName, const std::string& sizeProperty,
                            const xercesc::DOMElement* element)
{
    std::string size;
    // The flavour decides where the size comes from: the element read here, with a silent default,
    // or a property already stored on the node, with a warning when it is empty.
    if (getProject()->flavour().numberingAtLoad) {
        if (!firstValueBelow(element, sizeProperty, size))
            size = "2";
    } else {
        size = getProperty(sizeProperty);
        if (size.empty()) {
            size = "2";
            std::cout << "[Warning] Node: " << shown(getProperty("name")) << " has no property "
                      << sizeProperty << " defined. Using default value (2) instead.\n";
        }
    }
    auto pool = std::make_unique<Entity>(getProject(), this);
    pool->createNew({{"name", poolName}, {"size", size}});
    pool->setType("packetPool");
    // The counts are taken before the pool joins m_entities. Hub ids start at 0, so counts of 4, 2
    // and 1 give the pool id 7.
    const std::string hubId =
        ProjectUtils::intToString(hubsCount() + linkPortEntitiesCount() + deviceDriverEntitiesCount());
    pool->createNew({{"hubId", hubId}, {"id", hubId}, {"origin", "system"}});
    m_entities.push_back(std::move(pool));
}
