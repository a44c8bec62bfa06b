#pragma once

#include <xercesc/dom/DOMElement.hpp>

#include <string>
#include <unordered_map>
#include <vector>

class ApplicationParser;
class CGDevice;
class CGDeviceDriver;
class CGLinkPort;
class CGLinkPortStructure;
class CGMemoryGroup;
class Component;
class Entity;
class Node;
class Trunk;
class NodeGroup;
struct Flavour;

// Writes the model into the XML definitions of nodes and node groups: the
// `system` element with the node or group and the net links that touch it. What
// each model object writes, and in which order, follows the flavour. Made once
// the model is complete, for all the definitions of a run.
class DefinitionWriter
{
public:
    DefinitionWriter(const ApplicationParser& application, const Flavour& flavour);

    // The `system` element of the definition of the node (or virtual node) named.
    void saveNodeSystem(xercesc::DOMElement* root, const std::string& nodeName) const;
    // The `system` element of the definition of the node group named.
    void saveNodeGroupSystem(xercesc::DOMElement* root, const std::string& groupName) const;

    void saveNode(xercesc::DOMElement* parent, Node& node) const;
    // Every core of the node as a `core` element carrying its `coreId`.
    void saveCores(xercesc::DOMElement* parent, const Node& node) const;
    void saveEntity(xercesc::DOMElement* parent, const Entity& entity) const;
    void saveDeviceDriver(xercesc::DOMElement* parent, CGDeviceDriver& driver) const;

private:
    xercesc::DOMElement* createSystem(xercesc::DOMElement* root, bool withVersion) const;
    void saveNodeGroup(xercesc::DOMElement* parent, const NodeGroup& group) const;
    void saveNodeSettings(xercesc::DOMElement* element, const Node& node) const;
    void saveRoutingTables(xercesc::DOMElement* element, const Node& node) const;
    // The routing table's `field` line for a route through that port.
    std::string routeField(const CGLinkPort& port) const;
    void saveTrunks(xercesc::DOMElement* parent, const std::string& name) const;
    void saveMemoryGroup(xercesc::DOMElement* parent, const CGMemoryGroup& group) const;
    void saveComponent(xercesc::DOMElement* parent, const Component& component) const;
    void saveEntityProperties(xercesc::DOMElement* element, const Entity& entity) const;
    void saveDevice(xercesc::DOMElement* parent, const CGDevice& device) const;
    void saveLinkPort(xercesc::DOMElement* parent, CGLinkPort& port) const;
    void saveStructure(xercesc::DOMElement* parent, const CGLinkPortStructure& structure) const;
    void renameEntitiesForSave(CGDeviceDriver& driver) const;
    void setGroupAttributes(xercesc::DOMElement* element, const std::string& group) const;

    const ApplicationParser& m_application;
    const Flavour& m_flavour;
    // The resources of all nodes, or 1 when there are none; the same in every node.
    std::string m_resourceNumbers;
    // The net links that touch each node or node group name, in the system's order.
    std::unordered_map<std::string, std::vector<const Trunk*>> m_trunksTouching;
};
