#pragma once

#include "cgcore/CGObject.h"

#include <xercesc/dom/DOMElement.hpp>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Body;
class CGCore;
class CGDeviceDriver;
class CGLinkPort;
class Component;
class Entity;
class InterruptServiceRoutine;
class NodeGroup;

// One processing node of the system, or a virtual node (platform "svm"): its
// entities (system entities included), device drivers, interrupt service routines,
// pass-through elements and routing table.
class Node : public CGObject
{
public:
    explicit Node(TarnixProject* project, NodeGroup* nodeGroup = nullptr);
    ~Node() override;

    // Reads a `node` element; a node that cannot be loaded ends the run.
    virtual bool load(const xercesc::DOMElement* element);
    // Resolves the bodies of tasks and routines and checks the device drivers and
    // the ids; prints what fails.
    bool isValid();

    int id() const { return m_id; }
    // Stores the node id and numbers the node's entities.
    void setId(int id);
    bool isVirtual() const { return m_isVirtual; }
    // What messages call the node: "node A", "virtual node A", or for a core
    // "core k0 of the node A".
    std::string kindAndName() const;
    // "<file>:<line>" of the node's element in the system description.
    const std::string& place() const { return m_place; }
    bool isNodeGroupMember() const { return m_nodeGroup != nullptr; }
    NodeGroup* getNodeGroup() const { return m_nodeGroup; }

    // The first link port of that name over the node's and its cores' drivers.
    CGLinkPort* getLinkPortByName(const std::string& name) const;
    // The node's own device drivers, then its cores' in order: the drivers that
    // the checks, link-port look-ups and the TCP rewrite see.
    std::vector<CGDeviceDriver*> deviceDriversWithCores() const;
    const std::vector<std::unique_ptr<CGCore>>& getCores() const { return m_cores; }
    // The processing node that the node's link ports belong to: the node itself.
    virtual const Node* processingNode() const { return this; }
    const std::vector<std::unique_ptr<CGDeviceDriver>>& getDeviceDrivers() const
    {
        return m_deviceDrivers;
    }
    const std::vector<std::unique_ptr<Entity>>& entities() const { return m_entities; }
    const std::vector<std::unique_ptr<InterruptServiceRoutine>>& interruptServiceRoutines() const
    {
        return m_interruptServiceRoutines;
    }
    const std::vector<xercesc::DOMElement*>& copiedElements() const { return m_copiedElements; }
    const std::vector<Body*>& bodies() const { return m_bodies; }
    const std::vector<CGLinkPort*>& routingTable() const { return m_routingTable; }
    void setRoutingTable(std::vector<CGLinkPort*> table) { m_routingTable = std::move(table); }

    int linkPortEntitiesCount() const;
    int deviceDriverEntitiesCount() const;
    int hubsCount() const;
    int entitiesCount(const std::string& kind) const;

    int channelCount() const { return m_channelCount; }
    void setChannelCount(int count) { m_channelCount = count; }

    // Numbering, system entities and memory groups.
    void setEntityIds();
    void setGlobalIds();
    void setGlobalIdProperty(Entity* entity);
    // Puts the first of the node's entities of that name into the memory group.
    bool setGroupForEntity(const std::string& entityName, const std::string& group);
    void setMemoryRegionId();
    void createKernelTask(const xercesc::DOMElement* element);
    void createIdleTask(const xercesc::DOMElement* element);
    void addNewPacketPool(const std::string& poolName, const std::string& sizeProperty,
                          const xercesc::DOMElement* element);

private:
    void loadName(const xercesc::DOMElement* element);
    void loadAttributes(const xercesc::DOMElement* element);
    void requireFileNameRoom() const;
    void takeGroupSettings();
    void readChild(const xercesc::DOMElement* child);
    void addSystemEntities(const xercesc::DOMElement* element);
    void addOsiServer(const xercesc::DOMElement* element);
    void createSystemTask(const xercesc::DOMElement* element, const std::string& name,
                          const std::string& entryPoint, const std::string& priority,
                          const std::string& id);
    bool checkDeviceDrivers(bool& uniqueNames) const;
    bool checkIds() const;
    std::string idClashPlace(const Entity& earlier, const Entity& later) const;
    void resolveBodies();
    Body* useBody(const std::string& name);
    // Every entity of the node: the device drivers' (link ports' included), then the
    // node's own with each component replaced by its members.
    std::vector<Entity*> allEntities() const;
    std::vector<Entity*> allTasks() const;

    std::vector<std::unique_ptr<Entity>> m_entities;
    std::vector<CGLinkPort*> m_routingTable;
    std::vector<std::unique_ptr<CGDeviceDriver>> m_deviceDrivers;
    std::vector<std::unique_ptr<CGCore>> m_cores;
    std::vector<xercesc::DOMElement*> m_copiedElements;
    std::vector<std::unique_ptr<InterruptServiceRoutine>> m_interruptServiceRoutines;
    int m_id = 0;
    std::string m_place;
    std::vector<Body*> m_bodies;
    int m_channelCount = 0;
    bool m_isVirtual = false;
    NodeGroup* m_nodeGroup;
    mutable std::unordered_map<std::string, Entity*> m_entitiesByName;
};
