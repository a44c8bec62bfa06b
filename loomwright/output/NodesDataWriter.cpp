/*
 * Turns one node into a DOM element that lists its contents as records of names, ids and types.
 * saveNodesData fills the element in a fixed order and hands entities to saveEntity, while the
 * cores go to the DefinitionWriter. The flavour decides whether interrupt service routines are
 * listed too.
 */
#include "output/NodesDataWriter.h"

#include "model/CGDeviceDriver.h"
#include "model/Component.h"
#include "output/DefinitionWriter.h"
#include "model/DomUtils.h"
#include "model/Entity.h"
#include "model/Flavour.h"
#include "model/InterruptServiceRoutine.h"
#include "model/Node.h"
#include "output/XmlOutput.h"

using xercesc::DOMElement;

NodesDataWriter::NodesDataWriter(const Flavour& flavour, const DefinitionWriter& definitions)
    : m_flavour(flavour), m_definitions(definitions)
{
}

void NodesDataWriter::saveNodesData(DOMElement* root, const Node& node) const
{
    DOMElement* element = xmlout::appendElement(root, "node");
    dom::setAttribute(element, "name", node.getProperty("name"));
    dom::setAttribute(element, "id", std::to_string(node.id()));
    for (const auto& entity : node.entities())
        saveEntity(element, *entity);
    m_definitions.saveCores(element, node);
    for (const auto& driver : node.getDeviceDrivers())
        for (const auto& entity : driver->entities().items())
            saveEntity(element, *entity);
    // Flavours without bodiesAndRoutines end here, so output meant for every flavour has to be
    // added above this line.
    if (!m_flavour.bodiesAndRoutines)
        return;
    for (const auto& routine : node.interruptServiceRoutines()) {
        DOMElement* record = xmlout::appendElement(element, "InterruptServiceRoutine");
        dom::setAttribute(record, "name", routine->getProperty("name"));
        dom::setAttribute(record, "functionName", routine->getProperty("functionName"));
    }
}

void NodesDataWriter::saveEntity(DOMElement* parent, const Entity& entity) const
{
    // A component gets no record of its own: its members go under the same parent, at any nesting
    // depth. A component with one task and an inner component of two hubs gives three sibling
    // records.
    if (const auto* component = dynamic_cast<const Component*>(&entity)) {
        for (const auto& member : component->members().items())
            saveEntity(parent, *member);
        return;
    }
    DOMElement* record = xmlout::appendElement(parent, entity.isTask() ? "task" : "hub");
    for (const char* attribute : {"name", "origin", "id"})
        dom::setAttribute(record, attribute, entity.getProperty(attribute));
    dom::setAttribute(record, "type", entity.getType());
}
