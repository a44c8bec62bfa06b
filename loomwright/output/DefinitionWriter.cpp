/*
 * Builds the XML definition of a node or node group by walking the model from the top down:
 * system, node, then its entities, cores, drivers, devices, link ports and structures.
 * saveNodeSystem and saveNodeGroupSystem fill a system element and append it to the root last.
 * Cores and components nest, so saveNode and saveEntity are re-entered through saveCores and
 * saveComponent. Although the methods are const, writing a driver can change the model: entities
 * may be renamed, a structure may gain a property and a port may pass its memory group to its
 * structures.
 */
#include "output/DefinitionWriter.h"

#include "model/ApplicationParser.h"
#include "model/Body.h"
#include "model/CGCore.h"
#include "model/CGDevice.h"
#include "model/CGDeviceDriver.h"
#include "model/CGLinkPort.h"
#include "model/CGLinkPortStructure.h"
#include "model/CGMemoryGroup.h"
#include "model/Component.h"
#include "model/DomUtils.h"
#include "model/Entity.h"
#include "cgcore/FatalError.h"
#include "model/Flavour.h"
#include "model/InterruptServiceRoutine.h"
#include "model/Node.h"
#include "model/NodeGroup.h"
#include "model/ProjectUtils.h"
#include "model/Trunk.h"
#include "output/XmlOutput.h"
#include "cgcore/ShownText.h"

#include <xercesc/dom/DOMDocument.hpp>

#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

using xercesc::DOMElement;

namespace {

// A child `<name value="..."/>` per property in name order, leaving out `skipped`.
void saveProperties(DOMElement* element, const CGObject& object,
                    const std::set<std::string>& skipped)
{
    for (const auto& [name, property] : object.getProperties())
        if (!skipped.count(name))
            xmlout::appendValueElement(element, name, property->get());
}

// `name`, `type` (the platform) and, when set, `csp` of a node or node group.
std::set<std::string> setPlatformAttributes(DOMElement* element, const CGObject& object)
{
    dom::setAttribute(element, "name", object.getProperty("name"));
    dom::setAttribute(element, "type", object.getProperty("platform"));
    // The set holds property names, not attribute names: the platform is written as `type` but
    // must be skipped as "platform" when the caller hands the set to saveProperties.
    std::set<std::string> written = {"name", "platform"};
    if (!object.getProperty("csp").empty()) {
        dom::setAttribute(element, "csp", object.getProperty("csp"));
        written.insert("csp");
    }
    return written;
}

// A `field` line of a routing table as written, the attributes in name order.
std::string field(const std::vector<std::pair<const char*, std::string>>& attributes)
{
    std::string line = "  <field";
    // This text is put together by hand, so every value goes through xmlout::attributeValue first.
    // The attributes come out in the order given; keeping name order is up to the caller.
    for (const auto& [name, value] : attributes)
        line += std::string(" ") + name + "=\"" + xmlout::attributeValue(value) + "\"";
    return line + "/>\n";
}

// An element of those child lines as written, empty when there are none.
std::string writtenElement(const std::string& tag, const std::string& children)
{
    if (children.empty())
        return "<" + tag + "/>";
    // Each child line brings its own line break, so none is added before the closing tag.
    return "<" + tag + ">\n" + children + "</" + tag + ">";
}

} // namespace

DefinitionWriter::DefinitionWriter(const ApplicationParser& application, const Flavour& flavour)
    : m_application(application), m_flavour(flavour)
{
    const int resources = m_application.entitiesCount("resource");
    m_resourceNumbers = std::to_string(resources == 0 ? 1 : resources);
    // touchedNames returns a set, so a trunk enters each list once. A link from g_ngs_a to g_ngs_b
    // is listed once under "g" and once under each member. The lists hold plain pointers into the
    // application's trunks, which must therefore outlive this writer.
    for (const auto& trunk : m_application.getTrunks().getTrunks())
        for (const std::string& name : trunk->touchedNames())
            m_trunksTouching[name].push_back(trunk.get());
}

// Fills the part that node and group definitions share. The caller adds its own content and then
// appends the element to the root.
DOMElement* DefinitionWriter::createSystem(DOMElement* root, bool withVersion) const
{
    DOMElement* system = xmlout::createElement(root, "system");
    dom::setAttribute(system, "rtosDir",
                      ProjectUtils::toUnixSeparator(m_application.getProperty("rtosDir")));
    const std::string version = m_application.getProperty("systemVersion");
    // The version needs all three: a caller that asks for it, a flavour that has it and a value
    // that is not empty. Node group definitions ask for none.
    if (withVersion && m_flavour.systemVersion && !version.empty())
        dom::setAttribute(system, "systemVersion", version);
    for (const std::string& name : m_application.qelLibs())
        dom::setAttribute(xmlout::appendElement(system, "qelGlobalLib"), "name", name);
    for (const std::string& name : m_application.libs())
        dom::setAttribute(xmlout::appendElement(system, "globalLib"), "name", name);
    for (const std::string& file : m_application.globalSourceFiles())
        xmlout::appendValueElement(system, "sourceFile", file);
    return system;
}

void DefinitionWriter::saveNodeSystem(DOMElement* root, const std::string& nodeName) const
{
    DOMElement* system = createSystem(root, true);
    // Ordinary nodes take precedence; a virtual node is looked up only when no ordinary one has
    // the name. If neither exists, the system element is still written, with its links and memory
    // groups but no node.
    Node* node = m_application.getNodeByName(nodeName);
    if (!node)
        node = m_application.getVirtualNodeByName(nodeName);
    if (node)
        saveNode(system, *node);
    saveTrunks(system, nodeName);
    if (m_flavour.memoryGroups) {
        // The `memoryGroups` element is written even when there are no groups to put into it.
        DOMElement* groups = xmlout::appendElement(system, "memoryGroups");
        for (const auto& entry : m_application.memoryGroups())
            saveMemoryGroup(groups, *entry.second);
    }
    root->appendChild(system);
}

void DefinitionWriter::saveNodeGroupSystem(DOMElement* root, const std::string& groupName) const
{
    DOMElement* system = createSystem(root, false);
    if (const NodeGroup* group = m_application.getNodeGroupByName(groupName))
        saveNodeGroup(system, *group);
    saveTrunks(system, groupName);
    root->appendChild(system);
}

void DefinitionWriter::saveNodeGroup(DOMElement* parent, const NodeGroup& group) const
{
    DOMElement* element = xmlout::appendElement(parent, "nodeGroup");
    // The argument is evaluated before the call, so the attributes are set first and the names
    // returned keep the same properties from being repeated as child elements.
    saveProperties(element, group, setPlatformAttributes(element, group));
    for (const DOMElement* content : group.getContent())
        xmlout::appendImport(element, content);
    // Members are written in full inside the group element, by the same path as a node that stands
    // alone.
    for (Node* member : group.getNodes())
        saveNode(element, *member);
}

void DefinitionWriter::saveTrunks(DOMElement* parent, const std::string& name) const
{
    // find is used because this method is const and operator[] would insert an entry. A name that
    // no link touches writes nothing.
    const auto touching = m_trunksTouching.find(name);
    if (touching == m_trunksTouching.end())
        return;
    for (const Trunk* trunk : touching->second) {
        DOMElement* link = xmlout::appendElement(parent, "netLink");
        // The ends are written as Trunk::load stored them, so with node groups a member appears in
        // its "_ngs_" form and not with a colon.
        for (const char* attribute : {"source", "target", "sourcePort", "targetPort", "kind"})
            dom::setAttribute(link, attribute, trunk->getProperty(attribute));
    }
}

void DefinitionWriter::saveMemoryGroup(DOMElement* parent, const CGMemoryGroup& group) const
{
    DOMElement* element = xmlout::appendElement(parent, "memoryGroup");
    dom::setAttribute(element, "name", group.getProperty("name"));
    for (const xercesc::DOMNode* content : group.content())
        xmlout::appendImport(element, content);
}

void DefinitionWriter::saveNode(DOMElement* parent, Node& node) const
{
    // A core is a kind of node and takes this same path; only the tag differs here. Its `coreId`
    // is added afterwards by saveCores.
    const bool core = dynamic_cast<const CGCore*>(&node) != nullptr;
    DOMElement* element = xmlout::appendElement(parent, core ? "core" : "node");
    saveNodeSettings(element, node);
    for (const xercesc::DOMElement* copied : node.copiedElements())
        xmlout::appendImport(element, copied);
    for (const auto& entity : node.entities())
        saveEntity(element, *entity);
    saveCores(element, node);
    for (const auto& driver : node.getDeviceDrivers())
        saveDeviceDriver(element, *driver);
    if (m_flavour.bodiesAndRoutines) {
        // The `InterruptServiceRoutines` element, like `bodies` below, depends on the flavour
        // alone, so a node without routines still gets an empty one.
        DOMElement* routines = xmlout::appendElement(element, "InterruptServiceRoutines");
        for (const auto& routine : node.interruptServiceRoutines()) {
            DOMElement* routineElement = xmlout::appendElement(routines, "InterruptServiceRoutine");
            dom::setAttribute(routineElement, "name", routine->getProperty("name"));
            dom::setAttribute(routineElement, "origin", routine->getProperty("origin"));
            // Name and origin are already attributes, so they are left out of the child elements.
            saveProperties(routineElement, *routine, {"name", "origin"});
        }
    }
    saveRoutingTables(element, node);
    if (m_flavour.bodiesAndRoutines) {
        DOMElement* bodies = xmlout::appendElement(element, "bodies");
        for (const Body* body : node.bodies()) {
            DOMElement* bodyElement = xmlout::appendElement(bodies, "body");
            for (const char* attribute : {"name", "origin", "entryPoint", "type"})
                dom::setAttribute(bodyElement, attribute, body->getProperty(attribute));
            for (const xercesc::DOMNode* content : body->content())
                xmlout::appendImport(bodyElement, content);
        }
    }
}

void DefinitionWriter::saveCores(DOMElement* parent, const Node& node) const
{
    for (const auto& core : node.getCores()) {
        saveNode(parent, *core);
        // saveNode returns nothing, so the core's element is fetched as the last child of the
        // parent. This holds because saveNode appends exactly one element to its parent; appending
        // anything else there in between would put `coreId` on the wrong node.
        dom::setAttribute(static_cast<DOMElement*>(parent->getLastChild()), "coreId",
                          core->getProperty("coreId"));
    }
}

void DefinitionWriter::saveNodeSettings(DOMElement* element, const Node& node) const
{
    // Collects the names already given as attributes, so that saveProperties below does not write
    // them a second time.
    std::set<std::string> written = setPlatformAttributes(element, node);
    if (m_flavour.nodeGroups && !node.getProperty("index").empty())
        dom::setAttribute(element, "index", node.getProperty("index"));
    xmlout::appendValueElement(element, "resourceNumbers", m_resourceNumbers);
    saveProperties(element, node, written);
    // Virtual nodes get no `nodeID`. For the others the number is taken from the processing node,
    // not from a property of this one.
    if (!node.isVirtual())
        xmlout::appendValueElement(element, "nodeID", std::to_string(node.processingNode()->id()));
}

// One `field` per destination in each table. A table has an entry for every node
// but only as many distinct entries as the node has link ports, so the fields of
// each port are made once, and the tables are given as text: the library builds
// and writes such long runs of elements slowly.
void DefinitionWriter::saveRoutingTables(DOMElement* element, const Node& node) const
{
    struct PortFields
    {
        std::string route, port;
    };
    static const std::string ownField = field({{"value", "0"}});
    std::unordered_map<const CGLinkPort*, PortFields> fields;
    std::string routes, ports;
    // Both tables grow in step, so the field at a given place in each belongs to the same
    // destination. For the entries null, P, P the result is three fields per table, while the two
    // texts for P are made only once.
    for (const CGLinkPort* port : node.routingTable()) {
        // A null entry has no port to ask for a task or a reference, so it gets the value 0 in
        // both tables.
        if (!port) {
            routes += ownField;
            ports += ownField;
            continue;
        }
        auto found = fields.find(port);
        if (found == fields.end()) {
            // The cache is keyed by the port's address and lives only for this call, so nothing is
            // carried over to another node.
            PortFields made{routeField(*port), field({{"value", port->getReference()}})};
            found = fields.emplace(port, std::move(made)).first;
        }
        routes += found->second.route;
        ports += found->second.port;
    }
    xmlout::appendWrittenElement(element, writtenElement("routingTable", routes));
    xmlout::appendWrittenElement(element, writtenElement("linkPortRoutingTable", ports));
}

std::string DefinitionWriter::routeField(const CGLinkPort& port) const
{
    // The driver is dereferenced without a check: every port in a routing table must have one.
    const CGDeviceDriver& driver = *port.deviceDriver();
    // The global id comes first to keep the attributes in name order, since field() does not sort
    // them.
    if (m_flavour.globalIds)
        return field({{"globalId", driver.getTxTaskGlobalId()}, {"value", driver.getTxTaskId()}});
    return field({{"value", driver.getTxTaskId()}});
}

void DefinitionWriter::setGroupAttributes(DOMElement* element, const std::string& group) const
{
    // An empty group or a flavour without memory groups adds no attribute. Otherwise the same name
    // is written under both attribute names.
    if (!m_flavour.memoryGroups || group.empty())
        return;
    dom::setAttribute(element, "group", group);
    dom::setAttribute(element, "memoryGroup", group);
}

void DefinitionWriter::saveEntity(DOMElement* parent, const Entity& entity) const
{
    // Components have their own layout and come back here for each member, so they may be nested
    // to any depth.
    if (const auto* component = dynamic_cast<const Component*>(&entity)) {
        saveComponent(parent, *component);
        return;
    }
    // The element is appended to the parent only at the end. If saveEntityProperties throws on an
    // invalid reference, the parent has not received a half-written entity.
    DOMElement* element = xmlout::createElement(parent, entity.getType());
    dom::setAttribute(element, "name", entity.getProperty("name"));
    dom::setAttribute(element, "origin", entity.getProperty("origin"));
    if (!entity.getProperty("serverType").empty())
        dom::setAttribute(element, "serverType", entity.getProperty("serverType"));
    if (m_flavour.globalIds)
        dom::setAttribute(element, "globalId", entity.getProperty("globalId"));
    if (entity.isTask()) {
        // The `id` property is written as `taskId` for tasks and as `hubId` for everything else,
        // including entities whose type is not "hub".
        dom::setAttribute(element, "taskId", entity.getProperty("id"));
        if (m_flavour.memoryGroups && !entity.getProperty("memoryRegionID").empty())
            dom::setAttribute(element, "memoryRegionID", entity.getProperty("memoryRegionID"));
    } else {
        dom::setAttribute(element, "hubId", entity.getProperty("id"));
    }
    setGroupAttributes(element, entity.getMemoryGroup());
    // Only the type "hub" takes its children from hubContent; its remaining properties are not
    // written out. Tasks and other types go through saveEntityProperties instead.
    if (entity.getType() == "hub") {
        dom::setAttribute(element, "type", entity.getProperty("type"));
        for (const DOMElement* content : entity.hubContent())
            xmlout::appendImport(element, content);
    } else {
        saveEntityProperties(element, entity);
    }
    if (m_flavour.entitySourceFiles && !entity.sourceFiles().empty()) {
        DOMElement* files = xmlout::appendElement(element, "sourceFiles");
        for (const std::string& file : entity.sourceFiles())
            xmlout::appendValueElement(files, "sourceFile", file);
    }
    parent->appendChild(element);
}

// Every property the attributes leave over, in name order; a reference that
// resolves to nothing ends the run.
void DefinitionWriter::saveEntityProperties(DOMElement* element, const Entity& entity) const
{
    // These names must match the attributes set in saveEntity, or a property would be written
    // twice or lost. "id" is here because it already went out as `taskId` or `hubId`. "serverType"
    // is skipped even when it is empty and no attribute was written.
    std::set<std::string> skipped = {"name", "origin", "serverType", "id"};
    if (m_flavour.globalIds)
        skipped.insert("globalId");
    if (entity.isTask()) {
        skipped.insert("taskId");
        if (m_flavour.memoryGroups)
            skipped.insert("memoryRegionID");
    } else {
        skipped.insert("hubId");
    }
    for (const auto& [name, property] : entity.getProperties()) {
        if (skipped.count(name))
            continue;
        const std::string value = property->get();
        // Empty text is valid in a CGStringProperty and is written as an empty value. In any other
        // kind of property it counts as a reference that found nothing.
        if (value.empty() && !dynamic_cast<const CGStringProperty*>(property.get()))
            throw FatalError(FatalError::StandardOutput,
                             "\tError: invalid reference in Task: "
                                 + shown(entity.getProperty("name")) + ", tag: " + shown(name)
                                 + "\n");
        xmlout::appendValueElement(element, name, value);
    }
}

void DefinitionWriter::saveComponent(DOMElement* parent, const Component& component) const
{
    DOMElement* element = xmlout::appendElement(parent, "component");
    dom::setAttribute(element, "name", component.getProperty("name"));
    dom::setAttribute(element, "componentType", component.getProperty("componentType"));
    // Unlike setGroupAttributes, this writes `group` even when the name is empty, and adds no
    // `memoryGroup`.
    if (m_flavour.memoryGroups)
        dom::setAttribute(element, "group", component.getMemoryGroup());
    if (component.hasVersion()) {
        dom::setAttribute(element, "version", component.getProperty("version"));
        dom::setAttribute(element, "versionDefine", component.getProperty("versionDefine"));
    }
    for (const DOMElement* content : component.content())
        xmlout::appendImport(element, content);
    for (const auto& member : component.members().items())
        saveEntity(element, *member);
}

void DefinitionWriter::saveDeviceDriver(DOMElement* parent, CGDeviceDriver& driver) const
{
    // Renaming must come before anything is written: it can add a property to the first structure,
    // which is saved below, and the entities are saved under their new names.
    if (!m_flavour.driverEntityRenaming)
        renameEntitiesForSave(driver);
    DOMElement* element = xmlout::appendElement(parent, "deviceDriver");
    dom::setAttribute(element, "type", driver.getType());
    dom::setAttribute(element, "name", driver.getProperty("name"));
    for (const DOMElement* content : driver.content())
        xmlout::appendImport(element, content);
    for (const auto& structure : driver.structures().items())
        saveStructure(element, *structure);
    for (const auto& device : driver.devices())
        saveDevice(element, *device);
    for (const auto& entity : driver.entities().items())
        saveEntity(element, *entity);
    for (const auto& port : driver.getLinkPorts())
        saveLinkPort(element, *port);
}

// The device's content, then its init function with the channels and attributes
// in the order in which the system description gave them.
void DefinitionWriter::saveDevice(DOMElement* parent, const CGDevice& device) const
{
    DOMElement* element = xmlout::appendElement(parent, "device");
    // Built apart from the device element because it may turn out empty and because it has to
    // follow the device's content.
    DOMElement* initFunction = xmlout::createElement(parent, "initFunction");
    dom::setAttribute(initFunction, "name", device.getProperty("initFunctionName"));
    // Sorting by number and not by text puts 9 before 10. A multimap keeps fields that share an
    // order number, and those stay in the order in which the properties were visited.
    std::multimap<int, const CGFieldProperty*> byOrder;
    for (const auto& [name, property] : device.getProperties())
        if (const auto* field = dynamic_cast<const CGFieldProperty*>(property.get()))
            byOrder.emplace(ProjectUtils::strToInt(field->get("orderNum")), field);
    for (const auto& [order, field] : byOrder) {
        DOMElement* fieldElement = xmlout::appendElement(initFunction, field->getType());
        for (const auto& [name, value] : field->getValues())
            dom::setAttribute(fieldElement, name.c_str(), value);
    }
    for (const DOMElement* content : device.content()) {
        // The content belongs to another document, and a DOM node can only be appended within its
        // own, so a deep copy is made. It is copied here by hand because a `structure` needs its
        // group attributes before it is appended.
        DOMElement* copy = static_cast<DOMElement*>(
            element->getOwnerDocument()->importNode(content, true));
        if (dom::tagName(copy) == "structure")
            setGroupAttributes(copy, device.getMemoryGroup());
        element->appendChild(copy);
    }
    // An init function without any fields is not written. Its element was never given a parent, so
    // it is released here instead of staying allocated until the document goes.
    if (initFunction->hasChildNodes())
        element->appendChild(initFunction);
    else
        initFunction->release();
}

void DefinitionWriter::saveLinkPort(DOMElement* parent, CGLinkPort& port) const
{
    // Runs before the entities of the port are written below, as it may change what they contain.
    port.redefineTxTaskName();
    DOMElement* element = xmlout::appendElement(parent, "linkPort");
    dom::setAttribute(element, "name", port.getProperty("name"));
    dom::setAttribute(element, "type", port.getType());
    dom::setAttribute(element, "commType", port.getProperty("commType"));
    dom::setAttribute(element, "orderNum", port.getProperty("orderNum"));
    setGroupAttributes(element, port.getMemoryGroup());
    // The port's group replaces that of each of its structures, and this has to happen before
    // saveStructure reads it. When the port has no group, the structures keep their own.
    if (m_flavour.memoryGroups && !port.getMemoryGroup().empty())
        for (const auto& structure : port.structures().items())
            structure->setMemoryGroup(port.getMemoryGroup());
    for (const DOMElement* child : port.otherChildren())
        xmlout::appendImport(element, child);
    for (const auto& structure : port.structures().items())
        saveStructure(element, *structure);
    for (const auto& entity : port.entities().items())
        saveEntity(element, *entity);
}

void DefinitionWriter::saveStructure(DOMElement* parent,
                                     const CGLinkPortStructure& structure) const
{
    DOMElement* element = xmlout::appendElement(parent, "structure");
    dom::setAttribute(element, "label", structure.getProperty("label"));
    dom::setAttribute(element, "location", structure.getProperty("location"));
    dom::setAttribute(element, "type", structure.getType());
    setGroupAttributes(element, structure.getMemoryGroup());
    for (const auto& [name, property] : structure.getProperties()) {
        const auto* field = dynamic_cast<const CGFieldProperty*>(property.get());
        // Label and location are already attributes, and properties that are not fields have no
        // type or value list to write, so both are passed over.
        if (!field || name == "label" || name == "location")
            continue;
        DOMElement* fieldElement = xmlout::appendElement(element, "field");
        dom::setAttribute(fieldElement, "name", name);
        dom::setAttribute(fieldElement, "type", field->getType());
        for (const auto& [valueName, value] : field->getValues())
            dom::setAttribute(fieldElement, valueName.c_str(), value);
    }
}

// The build that does not rename driver entities while loading names them when
// the driver is written (CGDeviceDriver::writtenName); each hub H that takes a new
// name is published in the first structure under H, with its new name as value.
void DefinitionWriter::renameEntitiesForSave(CGDeviceDriver& driver) const
{
    for (const auto& entity : driver.entities().items()) {
        const std::string name = entity->getProperty("name");
        // Takes the entity under its current name, so it must be asked before the name is replaced
        // below.
        const std::string written = driver.writtenName(*entity);
        if (written == name)
            continue;
        // Tasks are renamed without being published. For any other entity the structure gains a
        // field under the old name whose value is the new one: if H is to be written as H2, the
        // field H holds "H2".
        if (!entity->isTask()) {
            CGLinkPortStructure* structure = driver.structures().first();
            // A driver without structures is an error only when a non-task entity really changes
            // its name; otherwise this point is not reached.
            if (!structure)
                throw FatalError(FatalError::StandardOutput,
                                 "ERROR: Device Driver " + shown(driver.getProperty("name"))
                                     + " has the entity " + shown(name)
                                     + " but no structure to publish it in\n");
            structure->addProperty(name, new CGFieldProperty(structure, "value", written, "integer"));
        }
        // Changes the model itself, not just the output, so whatever reads this entity's name
        // afterwards gets the new one.
        entity->addStringProperty("name", written);
    }
}
