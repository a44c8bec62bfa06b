#pragma once

#include "CGObject.h"

#include <xercesc/dom/DOMElement.hpp>

#include <memory>
#include <string>
#include <vector>

class CGDevice;
class CGLinkPort;
class CGLinkPortStructure;
class Entity;
class Node;

// A device driver of a node: its structures, entities (among them the transmit task
// "txTask"), link ports and devices, and content that passes through unchanged.
class CGDeviceDriver : public CGObject
{
public:
    CGDeviceDriver(TarnixProject* project, Node* node);
    ~CGDeviceDriver() override;

    bool load(const xercesc::DOMElement* element);
    // The link ports are valid, none shares its name with another, and a driver
    // with link ports has its transmit task; otherwise prints why.
    bool isValid() const;

    void setEntitiesId(int& nextTask, int& nextHub);
    void getTasks(std::vector<Entity*>& tasks) const;
    void getEntities(std::vector<Entity*>& entities) const;
    // The number of the driver's own entities that are not tasks.
    int entitiesCount() const;

    const std::vector<std::unique_ptr<CGLinkPort>>& getLinkPorts() const { return m_linkPorts; }
    const std::vector<std::unique_ptr<CGLinkPortStructure>>& structures() const
    {
        return m_structures;
    }
    const std::vector<std::unique_ptr<Entity>>& entities() const { return m_entities; }
    const std::vector<std::unique_ptr<CGDevice>>& devices() const { return m_devices; }
    const std::vector<xercesc::DOMElement*>& content() const { return m_content; }

    const std::string& getType() const { return m_type; }
    CGLinkPortStructure* getStructure(const std::string& type) const;
    const CGObject* getStructureByLabel(const std::string& label) const override;
    CGLinkPortStructure* getFirstStructure() const;
    Entity* getEntity(const std::string& name) const;

    // The transmit task, or none when the driver has no "txTask".
    Entity* getTxTask() const;
    std::string getTxTaskId() const;
    std::string getTxTaskGlobalId() const;
    std::string txTaskName() const;

    Node* node() const;

private:
    void readChild(const xercesc::DOMElement* child);
    void redefineTaskNames();
    void addAttributesToStructure();

    std::string m_type;
    std::vector<xercesc::DOMElement*> m_content;
    std::vector<std::unique_ptr<CGLinkPortStructure>> m_structures;
    std::vector<std::unique_ptr<CGLinkPort>> m_linkPorts;
    std::vector<std::unique_ptr<Entity>> m_entities;
    std::vector<std::unique_ptr<CGDevice>> m_devices;
};
