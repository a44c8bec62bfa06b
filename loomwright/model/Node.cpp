/*
 * Builds a node from its XML element and checks it in a later, separate pass. Loading goes from
 * name and attributes over group settings and child elements to the system entities, and each step
 * relies on properties or lists that the earlier ones filled. The check replaces names of bodies
 * by their entry points and looks for clashes among drivers and ids. Errors found here while
 * loading throw a FatalError, whereas the check prints what it finds and returns false. The
 * methods at the end count or collect entities, looking through components to their members.
 */
#include "model/Node.h"

#include "model/ApplicationParser.h"
#include "model/Body.h"
#include "model/BuildSettings.h"
#include "model/CGCore.h"
#include "model/CGDeviceDriver.h"
#include "model/CGLinkPort.h"
#include "model/Component.h"
#include "model/DomUtils.h"
#include "model/Entity.h"
#include "cgcore/FatalError.h"
#include "model/Flavour.h"
#include "model/InterruptServiceRoutine.h"
#include "model/NameRules.h"
#include "model/NodeGroup.h"
#include "cgcore/StrX.h"
#include "model/TarnixProject.h"
#include "cgcore/ShownText.h"

#include <xercesc/dom/DOMDocument.hpp>

#include <iostream>
#include <unordered_map>
#include <unordered_set>

namespace {

// The local part of an id: a global id holds the node id above its 16 bits.
const unsigned long maximumLocalId = 0xFFFF;

// Whether the id, when it is a number, fits the local part; other texts are left to
// the stylesheets, which refuse them.
bool fitsLocalId(const std::string& number)
{
    // Only a text made wholly of decimal digits counts as a number, so an empty text or "-1" is
    // let through.
    const bool digits = !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
    // The length is tested first, so std::stoul never sees a run of digits long enough to overflow
    // and throw. 65535 fits, 65536 does not, and 123456 is turned down by its length alone.
    return !digits || (number.size() <= 5 && std::stoul(number) <= maximumLocalId);
}

} // namespace

Node::Node(TarnixProject* project, NodeGroup* nodeGroup)
    : CGObject(project, nullptr), m_nodeGroup(nodeGroup)
{
}

// Defined here because the header only declares the classes held by the unique_ptr members, and
// destroying them needs the complete types.
Node::~Node() = default;

bool Node::load(const xercesc::DOMElement* element)
{
    loadName(element);
    loadAttributes(element);
    // Has to follow loadAttributes, which stores the platform that decides the limit.
    requireFileNameRoom();
    // The group's settings go in before the children are read, so that the node's own setting of
    // the same name is added after the group's.
    if (m_nodeGroup)
        takeGroupSettings();
    for (const xercesc::DOMElement* child : dom::childElements(element))
        readChild(child);
    // Comes after the children, because whether the node gets system tasks of its own depends on
    // whether a core was read.
    addSystemEntities(element);
    return true;
}

void Node::loadName(const xercesc::DOMElement* element)
{
    // Flavours without this message go on to the identifier check below.
    if (getProject()->flavour().missingNodeNameMessage && !dom::hasAttribute(element, "name"))
        throw FatalError(FatalError::StandardOutput, "ERROR: No Node name specified\n");
    std::string name = dom::attribute(element, "name");
    if (m_nodeGroup) {
        addStringProperty("baseName", name);
        // Member A of group G is called G_ngs_A from here on, and the short name survives only as
        // baseName. The identifier and length checks see the joined name.
        name = m_nodeGroup->getProperty("name") + "_ngs_" + name;
        std::cout << "INFO: Adding Node: " << shown(name) << "\n";
    }
    addStringProperty("name", name);
    names::requireIdentifier(name, "Node");
    // Kept because the length check and the id messages need the place when the element is no
    // longer at hand.
    m_place = getProject()->getApplication()->placeOf(element);
}

void Node::requireFileNameRoom() const
{
    // A core's name makes no folder or file of its own.
    if (processingNode() != this)
        return;
    const bool xmos = getProperty("platform") == "xmos";
    names::requireFileNameRoom(getProperty("name"), xmos ? names::xmosNodeName : names::nodeName, m_place);
}

void Node::loadAttributes(const xercesc::DOMElement* element)
{
    const Flavour& flavour = getProject()->flavour();
    const std::string name = getProperty("name");
    const std::string type = dom::attribute(element, "type");
    names::requireSafeWord(type, "type of the Node " + name);
    addStringProperty("platform", type);
    // A virtual node gets no kernel task, idle task or packet pools in addSystemEntities.
    m_isVirtual = type == "svm";
    if (dom::hasAttribute(element, "csp")) {
        const std::string csp = dom::attribute(element, "csp");
        names::requireSafeWord(csp, "csp of the Node " + name);
        addStringProperty("csp", csp);
    }
    // Where the flavour has node groups, a member must give its index, while a node outside a
    // group may leave it out. Other flavours ignore the attribute.
    if (flavour.nodeGroups) {
        if (dom::hasAttribute(element, "index"))
            addStringProperty("index", dom::attribute(element, "index"));
        else if (m_nodeGroup)
            throw FatalError(FatalError::StandardOutput,
                             "The Node " + shown(name)
                                 + " which is part of a NodeGroup misses the attribute: index\n");
    }
    addStringProperty("projectDir", getProject()->projectDir());
    addStringProperty("hostPlatform", flavour.platformWord);
    addStringProperty("tasksNumber", "0");
    addStringProperty("hubsNumber", "0");
}

void Node::takeGroupSettings()
{
    // These three are copied only when the group has a value, so that the node gets no empty
    // property for them. The settings in the second loop are copied even when empty.
    for (const char* name : {"compiler", "c-compiler", "toolchainDir"}) {
        const std::string value = m_nodeGroup->getProperty(name);
        if (!value.empty())
            addStringProperty(name, value);
    }
    for (const char* name : {"compilerOptions", "debugopt", "traceBufferSize", "rxPacketPoolSize",
                             "kernelPacketPoolSize"})
        addStringProperty(name, m_nodeGroup->getProperty(name));
    // Only the pointers are copied, so the elements are shared with the group and its other
    // members; readChild in contrast makes a copy of its own. A change to such an element would
    // show in all of them.
    for (xercesc::DOMElement* element : m_nodeGroup->getContent())
        if (dom::tagName(element) != "sourceFile")
            m_copiedElements.push_back(element);
}

// The order of the branches matters, since the first match wins: entity tags come before
// everything, and build settings are tried before the library tags. A tag whose flavour switch is
// off falls through, so a core element without multi-core support ends as a copied element unless
// the build settings take it.
void Node::readChild(const xercesc::DOMElement* child)
{
    const Flavour& flavour = getProject()->flavour();
    ApplicationParser* application = getProject()->getApplication();
    const std::string tag = dom::tagName(child);
    if (getProject()->isEntity(tag)) {
        m_entities.push_back(std::make_unique<Entity>(getProject(), this));
        m_entities.back()->load(child);
    } else if (tag == "InterruptServiceRoutine" && flavour.bodiesAndRoutines) {
        m_interruptServiceRoutines.push_back(
            std::make_unique<InterruptServiceRoutine>(getProject(), this));
        m_interruptServiceRoutines.back()->load(child);
    } else if (tag == "component") {
        auto component = std::make_unique<Component>(getProject(), this);
        component->load(child);
        m_entities.push_back(std::move(component));
    } else if (tag == "core" && flavour.multiCoreNodes) {
        auto core = std::make_unique<CGCore>(getProject(), this);
        core->load(child);
        // The id is the number of cores already stored, so the first core gets 0. That is why the
        // core is added to the list only afterwards.
        core->addStringProperty("coreId", std::to_string(m_cores.size()));
        m_cores.push_back(std::move(core));
    } else if (tag == "deviceDriver") {
        m_deviceDrivers.push_back(std::make_unique<CGDeviceDriver>(getProject(), this));
        m_deviceDrivers.back()->load(child);
    } else if (buildSettings::read(*this, child, flavour)) {
        // a build setting, now among the properties
    } else if (tag == "qelGlobalLib") {
        // This library and the one in the next branch are handed to the application, and the node
        // itself keeps no record of them.
        application->addQelLib(dom::attribute(child, "name"));
    } else if (tag == "globalLib") {
        application->addLib(dom::attribute(child, "name"));
    } else if (tag == "OSIServer") {
        addStringProperty("OSIServer", dom::attribute(child, "value"));
        // With any other value only the property is stored and no server is made.
        if (getProperty("OSIServer") == "enabled")
            addOsiServer(child);
    } else {
        m_copiedElements.push_back(dom::deepCopy(child));
    }
}

// The OSI server: a component with its task, two ports and a resource.
void Node::addOsiServer(const xercesc::DOMElement* element)
{
    const std::string node = getProperty("name");
    auto* component = new Component(getProject(), this);
    // The list owns the component from here. The raw pointer stays good, since a growing vector
    // moves the unique_ptr and not the object behind it.
    m_entities.emplace_back(component);
    component->setType("component");
    component->addStringProperty("name", node + "_OSIServer");
    component->addStringProperty("componentType", "OSIServerComponent");
    // Takes the properties by value, so that the origin can be added to each set before the member
    // is created.
    auto addMember = [&](const std::string& type, std::map<std::string, std::string> properties) {
        auto* member = new Entity(getProject(), component);
        member->setType(type);
        properties["origin"] = "user";
        member->createNew(properties);
        component->addEntity(member);
    };
    addMember("task", {{"name", node + "_OSIServer_Task"},
                       {"entrypoint", "OSIEntryPoint"},
                       {"sourceFile", ""},
                       {"status", "L1_STARTED"},
                       {"arguments", node + "_OSIServer"},
                       {"priority", "128"},
                       {"stackSize", "512"}});
    // For a node A this port is called A_OSIServer, the same name as the component and the text
    // that the task above gets as its arguments. The three have to stay equal.
    addMember("port", {{"name", node + "_OSIServer"}, {"serverType", "tld"}});
    addMember("port", {{"name", node + "_OSIServer_OUT"}});
    addMember("resource", {{"name", node + "_OSIServer_Resource"}, {"ceilingPriority", "32"}});
    // DOM elements can only be made through a document and belong to it, so the one that holds the
    // OSIServer element is used.
    xercesc::DOMDocument* document = element->getOwnerDocument();
    auto addContent = [&](const char* tag, std::vector<std::pair<const char*, const char*>> attrs) {
        xercesc::DOMElement* content = document->createElement(StrXML(tag).utf16());
        for (const auto& [name, value] : attrs)
            dom::setAttribute(content, name, value);
        component->addContent(content);
    };
    // This property and the next repeat the 32 of the resource and the 512 of the task above, so a
    // change of either figure concerns both places.
    addContent("property", {{"value", "32"}, {"name", "OSICeilingPriority"}});
    addContent("property", {{"value", "512"}, {"name", "OSIStackSize"}});
    addContent("qelLib", {{"name", "OSIServer"}});
}

void Node::addSystemEntities(const xercesc::DOMElement* element)
{
    const Flavour& flavour = getProject()->flavour();
    // Only a real node without cores gets system entities at this point.
    if (!m_isVirtual && m_cores.empty()) {
        // The flavour decides which of the two tasks is created first, so the branches differ in
        // nothing but the order.
        if (flavour.numberingAtLoad) {
            createKernelTask(element);
            createIdleTask(element);
        } else {
            createIdleTask(element);
            createKernelTask(element);
        }
        if (getProject()->getApplication()->isMultiNode()) {
            addNewPacketPool("RxPacketPool", "rxPacketPoolSize", element);
            addNewPacketPool("KernelPacketPool", "kernelPacketPoolSize", element);
        }
    }
    // Numbering waits until the system entities exist, so that they can be numbered with the rest.
    if (flavour.numberingAtLoad)
        setEntityIds();
}

std::string Node::kindAndName() const
{
    // A core is recognised by a processing node other than itself. The call then goes on to that
    // node and ends there, since a node is its own processing node. The text has no article, so
    // callers put "the" before it.
    if (processingNode() != this)
        return "core " + shown(getProperty("name")) + " of the " + processingNode()->kindAndName();
    return (m_isVirtual ? "virtual node " : "node ") + shown(getProperty("name"));
}

bool Node::isValid()
{
    bool uniqueDriverNames = true;
    // An invalid driver ends the check at once, before ids are looked at. A shared driver name is
    // only noted in the flag, so that clashes of ids are still reported in the same run.
    if (!checkDeviceDrivers(uniqueDriverNames))
        return false;
    // This changes properties and appends to the list of used bodies, so a second call of isValid
    // would list the bodies again.
    if (getProject()->flavour().bodiesAndRoutines)
        resolveBodies();
    // A core numbers its own tasks and hubs, as a node does.
    bool uniqueIds = checkIds();
    // The call stands before the && so that each core is checked and reports its clashes even
    // after an earlier one has failed.
    for (const auto& core : m_cores)
        uniqueIds = core->checkIds() && uniqueIds;
    return uniqueDriverNames && uniqueIds;
}

// False at the first invalid driver; a name shared by drivers is reported once and
// clears `uniqueNames`.
bool Node::checkDeviceDrivers(bool& uniqueNames) const
{
    const std::vector<CGDeviceDriver*> drivers = deviceDriversWithCores();
    std::unordered_map<std::string, int> driversByName;
    // Counting before the second loop lets the clash be told at the first of the drivers that
    // share the name.
    for (const CGDeviceDriver* driver : drivers)
        ++driversByName[driver->getProperty("name")];
    std::unordered_set<std::string> reported;
    for (const CGDeviceDriver* driver : drivers) {
        if (!driver->isValid())
            return false;
        const std::string name = driver->getProperty("name");
        // The insert succeeds once per name, so three drivers called uart give one message and not
        // two or three.
        if (driversByName[name] > 1 && reported.insert(name).second) {
            std::cerr << getProject()->getApplication()->getFileName()
                      << ":0: error: Configuration has two device drivers with the same name: "
                      << shown(name) << " on the node " << shown(getProperty("name")) << "\n";
            // The flag is only ever cleared here, so the caller has to start it as true.
            uniqueNames = false;
        }
    }
    return true;
}

// Two tasks, or two hubs, of one node must not share an id, and every id must fit
// the local part of a global id.
bool Node::checkIds() const
{
    std::unordered_map<std::string, const Entity*> tasksById;
    std::unordered_map<std::string, const Entity*> hubsById;
    std::unordered_set<std::string> reported;
    bool unique = true;
    for (const Entity* entity : allEntities()) {
        const std::string number = entity->number();
        const std::string kind = entity->isTask() ? "tasks" : "hubs";
        if (!fitsLocalId(number)) {
            // One message per kind is enough when ids run past the end. The key is the bare kind,
            // whereas a clash below uses kind and number, such as "tasks7", so neither kind of
            // message suppresses the other.
            if (reported.insert(kind).second)
                std::cerr << m_place << ": error: The " << kindAndName() << " has more " << kind
                          << " than its ids can number: the " << entity->getType() << " "
                          << shown(entity->getProperty("name")) << " gets the id " << shown(number)
                          << ", and ids of one node end at " << maximumLocalId << "\n";
            unique = false;
            continue;
        }
        // Tasks and hubs are kept apart, so a task and a hub may both have the id 3.
        auto& seen = entity->isTask() ? tasksById : hubsById;
        if (number.empty())
            continue;
        // An existing entry is left alone by emplace, so later entities with the id are compared
        // with its first holder, and the flag is true only for that holder.
        const auto [earlier, first] = seen.emplace(number, entity);
        if (first)
            continue;
        if (reported.insert(kind + number).second)
            std::cerr << idClashPlace(*earlier->second, *entity) << ": error: Configuration has two "
                      << kind << " with the same id: " << number << " on the " << kindAndName() << "\n";
        unique = false;
    }
    return unique;
}

// A node's clash of ids is told for its whole file; a core's at the line of the
// user's element that takes the id (the core's own when the build made both).
std::string Node::idClashPlace(const Entity& earlier, const Entity& later) const
{
    if (processingNode() == this)
        return getProject()->getApplication()->getFileName() + ":0";
    return !later.place().empty() ? later.place() : !earlier.place().empty() ? earlier.place() : m_place;
}

// Tasks and routines that name a body take its entry point; the node lists every
// use of a body.
void Node::resolveBodies()
{
    for (auto& entity : m_entities) {
        if (!entity->isTask())
            continue;
        // A task_body takes precedence: once it is given, the entrypoint and the abortHandler are
        // not looked up as names of bodies, even if no body has the name in task_body.
        const std::string taskBody = entity->getProperty("task_body");
        if (!taskBody.empty()) {
            if (const Body* body = useBody(taskBody))
                entity->addStringProperty("entrypoint", body->getProperty("entryPoint"));
            continue;
        }
        // Either property may hold the name of a body or of a function. When a body called
        // main_body has the entry point main, main_body is replaced by main; a text that names no
        // body stays as it is.
        for (const char* property : {"entrypoint", "abortHandler"})
            if (const Body* body = useBody(entity->getProperty(property)))
                entity->addStringProperty(property, body->getProperty("entryPoint"));
    }
    for (auto& routine : m_interruptServiceRoutines)
        if (const Body* body = useBody(routine->getProperty("isr_body")))
            routine->addStringProperty("functionName", body->getProperty("entryPoint"));
}

Body* Node::useBody(const std::string& name)
{
    // An empty name means that the property is not set, so the application is not asked. An
    // unknown name gives null too and leaves the list of used bodies unchanged.
    if (name.empty())
        return nullptr;
    Body* body = getProject()->getApplication()->getBody(name);
    if (body)
        m_bodies.push_back(body);
    return body;
}

// The pointers are borrowed: the node and its cores go on owning the drivers.
std::vector<CGDeviceDriver*> Node::deviceDriversWithCores() const
{
    std::vector<CGDeviceDriver*> drivers;
    for (const auto& driver : m_deviceDrivers)
        drivers.push_back(driver.get());
    for (const auto& core : m_cores)
        for (const auto& driver : core->getDeviceDrivers())
            drivers.push_back(driver.get());
    return drivers;
}

CGLinkPort* Node::getLinkPortByName(const std::string& name) const
{
    // When a node and one of its cores have ports of the same name, the node's port is found,
    // because its drivers come first. Null means that there is no such port.
    for (const CGDeviceDriver* driver : deviceDriversWithCores())
        for (const auto& port : driver->getLinkPorts())
            if (port->getProperty("name") == name)
                return port.get();
    return nullptr;
}

int Node::linkPortEntitiesCount() const
{
    int count = 0;
    // Only the node's own drivers are counted here and in the next method; a core answers for its
    // own.
    for (const auto& driver : m_deviceDrivers)
        for (const auto& port : driver->getLinkPorts())
            count += port->entities().hubsCount();
    return count;
}

int Node::deviceDriverEntitiesCount() const
{
    int count = 0;
    for (const auto& driver : m_deviceDrivers)
        count += driver->entities().hubsCount();
    return count;
}

int Node::hubsCount() const
{
    int count = 0;
    for (const auto& entity : m_entities) {
        // A component is a container and not a hub itself, so only its members are counted. Hubs
        // of device drivers are not part of this number.
        if (const auto* component = dynamic_cast<const Component*>(entity.get()))
            count += component->members().hubsCount();
        else
            count += entity->isTask() ? 0 : 1;
    }
    return count;
}

int Node::entitiesCount(const std::string& kind) const
{
    int count = 0;
    for (const auto& entity : m_entities) {
        if (const auto* component = dynamic_cast<const Component*>(entity.get()))
            count += component->members().countOfType(kind);
        else
            count += entity->getType() == kind ? 1 : 0;
    }
    return count;
}

std::vector<Entity*> Node::allEntities() const
{
    // The order of this list decides which of two entities with the same id checkIds treats as the
    // earlier one. Entities of cores are not included, which is why isValid checks each core
    // separately.
    std::vector<Entity*> entities;
    for (const auto& driver : m_deviceDrivers)
        driver->getEntities(entities);
    for (const auto& entity : m_entities) {
        if (const auto* component = dynamic_cast<const Component*>(entity.get()))
            component->members().appendAll(entities);
        else
            entities.push_back(entity.get());
    }
    return entities;
}

std::vector<Entity*> Node::allTasks() const
{
    // Follows the same path as allEntities but keeps only tasks, so a new place that holds
    // entities has to be added to both.
    std::vector<Entity*> tasks;
    for (const auto& driver : m_deviceDrivers)
        driver->getTasks(tasks);
    for (const auto& entity : m_entities) {
        if (const auto* component = dynamic_cast<const Component*>(entity.get()))
            component->members().appendTasks(tasks);
        else if (entity->isTask())
            tasks.push_back(entity.get());
    }
    return tasks;
}
