#pragma once

#include "cgcore/CGObject.h"
#include "model/EntityList.h"
#include "model/StructureList.h"

#include <xercesc/dom/DOMElement.hpp>

#include <string>
#include <vector>

class CGDeviceDriver;
class Entity;
class Node;

// One end point of net links on a node: a `linkPort` inside a device driver, with its
// structures, its entities (such as its transmit task) and pass-through children.
class CGLinkPort : public CGObject
{
public:
    CGLinkPort(TarnixProject* project, CGObject* parent);
    ~CGLinkPort() override;

    bool load(const xercesc::DOMElement* element);
    // True when a net link uses the port and a TCP port has the structures its
    // connection needs; otherwise prints why.
    bool isValid() const;

    EntityList& entities() { return m_entities; }
    const EntityList& entities() const { return m_entities; }
    const StructureList& structures() const { return m_structures; }
    const CGObject* getStructureByLabel(const std::string& label) const override;
    const std::vector<xercesc::DOMElement*>& otherChildren() const { return m_otherChildren; }

    // <structure type>_<driver name>_<port name>_<label>: how routing tables name it.
    std::string getReference() const;
    // The name under which the port's definition writes the entity: "txTask"
    // becomes txTask_<port type>_<port name>.
    std::string writtenName(const Entity& entity) const;
    void redefineTxTaskName();

    const std::string& getType() const { return m_type; }
    CGDeviceDriver* deviceDriver() const { return m_deviceDriver; }
    // The node whose device driver holds the port.
    Node* node() const;
    bool isConnected() const { return m_connected; }
    void setConnection(bool connected) { m_connected = connected; }

private:
    bool hasConnectionStructures() const;

    std::string m_type;
    bool m_connected = false;
    CGDeviceDriver* m_deviceDriver;
    std::vector<xercesc::DOMElement*> m_otherChildren;
    StructureList m_structures;
    EntityList m_entities;
};
