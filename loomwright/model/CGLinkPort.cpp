/*
 * Loads a link port with its structures, entities and leftover children, and checks it against the
 * trunks and its device driver. The parent is also kept as a driver pointer, through which the
 * port reaches its node. Validation asks the application for the trunks, so those must be loaded
 * by then. References and the transmit task's name are put together from the type, the port name
 * and, for references, the driver and label.
 */
#include "model/CGLinkPort.h"

#include "model/ApplicationParser.h"
#include "model/CGDeviceDriver.h"
#include "model/CGLinkPortStructure.h"
#include "model/DomUtils.h"
#include "model/Entity.h"
#include "model/NameRules.h"
#include "model/Node.h"
#include "model/TarnixProject.h"
#include "model/TrunkList.h"
#include "cgcore/ShownText.h"

#include <iostream>

// A parent that is not a device driver leaves the pointer null, and node() then returns null, so
// isValid needs a port that belongs to a driver.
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
            m_structures.add(std::make_unique<CGLinkPortStructure>(getProject(), this))->load(child);
        } else if (getProject()->isEntity(tag)) {
            Entity* entity = m_entities.add(std::make_unique<Entity>(getProject(), this));
            entity->load(child);
            entity->addStringProperty("origin", "system");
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

bool CGLinkPort::isValid() const
{
    // For a port on a core this is the containing node, under which its trunk is looked up.
    const Node* owner = node()->processingNode();
    const std::string nodeName = owner->getProperty("name");
    if (!getProject()->getApplication()->getTrunks().getTrunkByPort(owner, this)) {
        std::cout << "Error: Configuration has unconnected link port " << shown(getProperty("name"))
                  << " on the node " << shown(nodeName) << "\n";
        return false;
    }
    if (m_type == "tcp" && !hasConnectionStructures()) {
        std::cout << "Error: Configuration has TCP link port " << shown(getProperty("name"))
                  << " on the node " << shown(nodeName)
                  << " without a structure on the port and on its device driver\n";
        return false;
    }
    return true;
}

// The TCP connection is written into the first structure of the port and read from
// the first structure of its device driver.
bool CGLinkPort::hasConnectionStructures() const
{
    return m_structures.first() && m_deviceDriver && m_deviceDriver->structures().first();
}

const CGObject* CGLinkPort::getStructureByLabel(const std::string& label) const
{
    return m_structures.byLabel(label);
}

std::string CGLinkPort::getReference() const
{
    std::string type;
    std::string label;
    // Stops at the first structure with both type and label; if none has both, the last one's
    // values remain. With A unlabelled, B labelled L, driver eth0 and port p0, the result is
    // B_eth0_p0_L.
    for (const auto& structure : m_structures.items()) {
        type = structure->getType();
        label = structure->getProperty("label");
        if (!type.empty() && !label.empty())
            break;
    }
    const std::string driverName = m_deviceDriver ? m_deviceDriver->getProperty("name") : "";
    return type + "_" + driverName + "_" + getProperty("name") + "_" + label;
}

std::string CGLinkPort::writtenName(const Entity& entity) const
{
    const std::string name = entity.getProperty("name");
    // On port p0 of type tcp, txTask becomes txTask_tcp_p0; a name already changed passes through.
    return name == "txTask" ? "txTask_" + m_type + "_" + getProperty("name") : name;
}

void CGLinkPort::redefineTxTaskName()
{
    if (Entity* task = m_entities.find("txTask"))
        task->addStringProperty("name", writtenName(*task));
}
