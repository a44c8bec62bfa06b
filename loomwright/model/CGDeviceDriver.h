#pragma once

#include "cgcore/CGObject.h"
#include "model/EntityList.h"
#include "model/StructureList.h"

#include <xercesc/dom/DOMElement.hpp>

#include <memory>
#include <string>
#include <vector>

class CGDevice;
class CGLinkPort;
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

    // Numbers the driver's own entities, then those of its link ports.
    void setEntitiesId(int& nextTask, int& nextHub);
    // The driver's own tasks (entities), then those of its link ports.
    void getTasks(std::vector<Entity*>& tasks) const;
    void getEntities(std::vector<Entity*>& entities) const;

    const EntityList& entities() const { return m_entities; }
    const StructureList& structures() const { return m_structures; }
    const std::vector<std::unique_ptr<CGLinkPort>>& getLinkPorts() const { return m_linkPorts; }
    const std::vector<std::unique_ptr<CGDevice>>& devices() const { return m_devices; }
    const std::vector<xercesc::DOMElement*>& content() const { return m_content; }
    const CGObject* getStructureByLabel(const std::string& label) const override;

    const std::string& getType() const { return m_type; }
    // The transmit task, or none when the driver has no "txTask".
    Entity* getTxTask() const;
    std::string getTxTaskId() const;
    std::string getTxTaskGlobalId() const;

    Node* node() const;
    // "<file>:<line>" of the driver's element in the system description.
    const std::string& place() const { return m_place; }

    // The name under which the driver's definition writes its entity. The Linux
    // build renames while loading, so that is the entity's name; the macOS build
    // renames while writing: "txTask" becomes txTask_<driver type>, and a hub H
    // that is not yet published becomes H_<node>_<driver type>_<driver name>.
    std::string writtenName(const Entity& entity) const;

private:
    void readChild(const xercesc::DOMElement* child);
    void redefineTaskNames();
    void addAttributesToStructure();
    // What the macOS build appends to a hub's name: _<node>_<driver type>_<driver name>.
    std::string publishedSuffix() const;
    // Whether the name ends with that suffix already.
    bool isPublishedName(const std::string& name) const;

    std::string m_type;
    std::string m_place;
    std::vector<xercesc::DOMElement*> m_content;
    StructureList m_structures;
    std::vector<std::unique_ptr<CGLinkPort>> m_linkPorts;
    EntityList m_entities;
    std::vector<std::unique_ptr<CGDevice>> m_devices;
};
