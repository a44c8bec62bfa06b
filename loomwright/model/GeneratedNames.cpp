#include "model/GeneratedNames.h"

#include "model/ApplicationParser.h"
#include "model/CGDeviceDriver.h"
#include "model/CGLinkPort.h"
#include "model/Component.h"
#include "model/Entity.h"
#include "cgcore/FatalError.h"
#include "model/Node.h"
#include "model/NodeGroup.h"
#include "model/ReservedNames.h"
#include "model/CGCore.h"
#include "cgcore/ShownText.h"

#include <algorithm>
#include <iostream>
#include <unordered_map>
#include <vector>

namespace {

// The folders and files that a run and the generated build put in `Output/`.
const char* const outputEntries[] = {"include", "Makefile", "GNUmakefile"};
// The targets that `Output/Makefile` defines of its own.
const char* const makeTargets[] = {"all", "build", "clean", "stop", "run", "node_run", "force"};
// The C names of the node-data headers and of each node's build: the macros that
// L1_nodes_data.h defines and reads, and the node id that each node's build defines.
const char* const cNames[] = {"L1_NODE_ID_SIZE", "L1_PRESENT_NODE_ID", "L1_NODES_DATA_H",
                              "L1_GLOBALID_SIZE", "L1_WIDEIDS", "MP", "L1_presentNodeId"};

std::string lineOf(const std::string& place)
{
    return place.substr(place.rfind(':') + 1);
}

std::string nodeWhat(const Node& node)
{
    return "the " + node.kindAndName();
}

// An entity of a node's data header: the name its definition gives it, and whether
// it is one of the user's own tasks and hubs, which are enumerators too.
struct WrittenEntity
{
    const Entity* entity;
    std::string name;
    bool enumerated;
};

// The entities of the node's data header: its drivers' and their link ports', and
// its own with the members of its components (its cores' are their own).
std::vector<WrittenEntity> writtenEntities(const Node& node)
{
    std::vector<WrittenEntity> entities;
    for (const auto& driver : node.getDeviceDrivers()) {
        for (const auto& entity : driver->entities().items())
            entities.push_back({entity.get(), driver->writtenName(*entity), false});
        for (const auto& port : driver->getLinkPorts())
            for (const auto& entity : port->entities().items())
                entities.push_back({entity.get(), port->writtenName(*entity), false});
    }
    for (const auto& entity : node.entities()) {
        if (const auto* component = dynamic_cast<const Component*>(entity.get())) {
            for (const auto& member : component->members().items())
                entities.push_back({member.get(), member->getProperty("name"), false});
            continue;
        }
        const bool own = entity->getProperty("origin") == "user"
            && (entity->getType() == "task" || entity->getType() == "hub");
        entities.push_back({entity.get(), entity->getProperty("name"), own});
    }
    return entities;
}

} // namespace

GeneratedNames::GeneratedNames(std::string fileName)
    : m_fileName(std::move(fileName))
{
    addBuildOwnNames();
}

void GeneratedNames::addBuildOwnNames()
{
    for (const char* name : outputEntries)
        add(OutputEntry, name, {"the build's own Output/" + std::string(name), ""});
    for (const char* name : makeTargets)
        add(MakeTarget, name, {"the build's own target " + std::string(name), ""});
    for (const char* name : cNames)
        add(CName, name, {"the build's own " + std::string(name), ""});
    for (const auto& list : {reservedNames::keywords(), reservedNames::compilerMacros(),
                             reservedNames::libraryMacros()})
        for (const reservedNames::Reserved& name : list)
            add(CName, name.name, {name.what, ""});
}

void GeneratedNames::addInstallation(const std::string& rtosDir)
{
    m_installation = InstallationNames::read(rtosDir, [](const std::string& line) { std::cerr << line; });
}

void GeneratedNames::addNodeName(const Node& node)
{
    add(CName, node.getProperty("name"), {nodeWhat(node), node.place()});
}

void GeneratedNames::addSystem(const ApplicationParser& application)
{
    for (const auto& node : application.nodes())
        if (!node->isNodeGroupMember())
            addMakeEntry(node->getProperty("name"), {nodeWhat(*node), node->place()});
    for (const auto& node : application.virtualNodes())
        addMakeEntry(node->getProperty("name"), {nodeWhat(*node), node->place()});
    for (const auto& group : application.nodeGroups())
        addMakeEntry(group->getProperty("name"),
                     {"the node group " + shown(group->getProperty("name")), group->place()});
    for (const auto* list : {&application.nodes(), &application.virtualNodes()})
        for (const auto& node : *list) {
            addNodeNames(*node);
            for (const auto& core : node->getCores())
                addCoreNames(*core);
        }
}

// An entry of `NODES` in `Output/Makefile`: its folder and its three targets.
void GeneratedNames::addMakeEntry(const std::string& name, const Holder& holder)
{
    add(OutputEntry, name, holder);
    for (const char* word : {"createMk", "generate", "build"})
        add(MakeTarget, word + name, holder);
}

// The macros of the node in L1_nodes_data.h and in its own data header
// L1_<node>_data.h, which defines an id macro <node>_<entity>_TASK_ID (or _HUB_ID)
// for every entity under the name its definition gives it, and an enumerator for
// each of the user's own tasks and hubs.
void GeneratedNames::addNodeNames(const Node& node)
{
    const std::string name = node.getProperty("name");
    const Holder holder{nodeWhat(node), node.place()};
    if (!node.isVirtual())
        add(CName, name + (node.getProperty("platform") == "xmos" ? "_core0_NODE_ID" : "_NODE_ID"), holder);
    for (const std::string& macro : {"L1_" + name + "_DATA_H", name + "_TASKS_NUMBER", name + "_HUBS_NUMBER"})
        add(CName, macro, holder);
    addEntities(node, name, true);
}

// A core numbers and names its entities as a node does, in a scope of its own; its
// entities are not written into its node's data header, so of the C names only
// what the build knows already is closed to its name and its own tasks and hubs.
void GeneratedNames::addCoreNames(const Node& core)
{
    requireUnreserved(core.getProperty("name"), {nodeWhat(core), core.place()});
    addEntities(core, core.processingNode()->getProperty("name") + "/" + core.getProperty("coreId"), false);
}

void GeneratedNames::addEntities(const Node& node, const std::string& scope, bool cNames)
{
    requireOneDriverPerType(node);
    const std::string name = node.getProperty("name");
    const std::string what = nodeWhat(node);
    // The entities that the build makes go first, so that a message names the
    // user's element that takes a name of theirs.
    std::vector<WrittenEntity> entities = writtenEntities(node);
    std::stable_partition(entities.begin(), entities.end(),
                          [](const WrittenEntity& e) { return e.entity->place().empty(); });
    for (const WrittenEntity& e : entities) {
        const bool made = e.entity->place().empty();
        const Holder entityHolder{"the " + e.entity->getType() + " " + shown(e.name)
                                      + (made ? " that the build adds to " : " of ") + what,
                                  made ? node.place() : e.entity->place()};
        add(NodeEntity, scope + " " + e.name, entityHolder);
        if (cNames)
            add(CName, name + "_" + e.name + (e.entity->isTask() ? "_TASK_ID" : "_HUB_ID"), entityHolder);
        if (e.enumerated && cNames)
            add(CName, e.name, entityHolder);
        else if (e.enumerated)
            requireUnreserved(e.name, entityHolder);
    }
}

// In the macOS build a driver's transmit task is named by the driver's type alone,
// so two drivers of one type would give a node (or core) one task twice.
void GeneratedNames::requireOneDriverPerType(const Node& node) const
{
    std::unordered_map<std::string, const CGDeviceDriver*> driversByTxTask;
    for (const auto& driver : node.getDeviceDrivers()) {
        const Entity* txTask = driver->getTxTask();
        if (!txTask)
            continue;
        const std::string task = driver->writtenName(*txTask);
        const auto [earlier, first] = driversByTxTask.emplace(task, driver.get());
        if (first)
            continue;
        throw FatalError(FatalError::StandardError,
                         driver->place() + ": error: The " + node.kindAndName()
                             + " has two device drivers of the type " + shown(driver->getType()) + ", "
                             + shown(earlier->second->getProperty("name")) + " at line "
                             + lineOf(earlier->second->place()) + " and " + shown(driver->getProperty("name"))
                             + ", whose transmit tasks would both be " + shown(task)
                             + ": in the macOS build a node (or core) holds one driver of a type\n");
    }
}

// Refuses a name that the build knows before any generated file.
void GeneratedNames::requireUnreserved(const std::string& name, const Holder& holder) const
{
    if (const std::optional<Holder> known = knownHolder(name))
        refuse(CName, name, *known, holder);
}

std::optional<GeneratedNames::Holder> GeneratedNames::knownHolder(const std::string& name) const
{
    const auto held = m_holders[CName].find(name);
    if (held != m_holders[CName].end())
        return held->second.place.empty() ? std::optional<Holder>(held->second) : std::nullopt;
    if (std::optional<std::string> installed = m_installation.holder(name))
        return Holder{std::move(*installed), ""};
    return std::nullopt;
}

void GeneratedNames::add(Space space, const std::string& name, const Holder& holder)
{
    // What the build knows of its own may have several sources; the first is told.
    if (space == CName && !holder.place.empty())
        if (const std::optional<Holder> known = knownHolder(name))
            refuse(space, name, *known, holder);
    const auto [held, added] = m_holders[space].emplace(name, holder);
    if (!added && !(held->second.place.empty() && holder.place.empty()))
        refuse(space, name, held->second, holder);
}

void GeneratedNames::refuse(Space space, const std::string& name, const Holder& earlier,
                            const Holder& later) const
{
    const std::string place = !later.place.empty() ? later.place
        : !earlier.place.empty()                   ? earlier.place
                                                   : m_fileName + ":0";
    // A name that the build knows before any generated file can only be given up
    // by the system description.
    const bool known = earlier.place.empty();
    const std::string holders = "for " + later.what + " and for " + earlier.what;
    std::string what;
    switch (space) {
    case OutputEntry:
        what = "Two outputs would both be Output/" + shown(name) + ", " + holders;
        break;
    case MakeTarget:
        what = "Output/Makefile would define the target " + shown(name) + " twice, " + holders;
        break;
    case CName:
        what = known ? "In a node's build the name " + shown(name) + " would mean both " + later.what
                           + " and " + earlier.what
                     : "The generated build would define the C name " + shown(name) + " twice, " + holders;
        break;
    case NodeEntity:
        what = "A node would have two entities named " + shown(name.substr(name.find(' ') + 1)) + ", "
            + holders;
        break;
    case spaceCount:
        break;
    }
    const bool earlierElsewhere = !earlier.place.empty() && earlier.place != place;
    throw FatalError(FatalError::StandardError,
                     place + ": error: " + what + (earlierElsewhere ? " at line " + lineOf(earlier.place) : "")
                         + (known ? "; rename " + later.what : "; rename one of them") + "\n");
}
