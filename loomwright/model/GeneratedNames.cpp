#include "model/GeneratedNames.h"

#include "model/ApplicationParser.h"
#include "model/CGDeviceDriver.h"
#include "model/CGLinkPort.h"
#include "model/Component.h"
#include "model/Entity.h"
#include "cgcore/FatalError.h"
#include "model/Node.h"
#include "model/NodeGroup.h"
#include "cgcore/ShownText.h"

#include <algorithm>
#include <vector>

namespace {

// The keywords of C: a node's sources are compiled with its name as a macro, and a
// user's task or hub is an enumerator of its name.
const char* const cKeywords[] = {
    "auto",     "break",  "case",     "char",   "const",    "continue", "default",  "do",
    "double",   "else",   "enum",     "extern", "float",    "for",      "goto",     "if",
    "inline",   "int",    "long",     "register", "restrict", "return", "short",    "signed",
    "sizeof",   "static", "struct",   "switch", "typedef",  "union",    "unsigned", "void",
    "volatile", "while"};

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
    return std::string(node.isVirtual() ? "the virtual node " : "the node ")
        + shown(node.getProperty("name"));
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
    for (const char* name : cKeywords)
        add(CName, name, {"the keyword " + std::string(name) + " of C", ""});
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
        for (const auto& node : *list)
            addNodeNames(*node);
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
    // The entities that the build makes go first, so that a message names the
    // user's element that takes a name of theirs.
    std::vector<WrittenEntity> entities = writtenEntities(node);
    std::stable_partition(entities.begin(), entities.end(),
                          [](const WrittenEntity& e) { return e.entity->place().empty(); });
    for (const WrittenEntity& e : entities) {
        const bool made = e.entity->place().empty();
        const Holder entityHolder{"the " + e.entity->getType() + " " + shown(e.name)
                                      + (made ? " that the build adds to " : " of ") + holder.what,
                                  made ? node.place() : e.entity->place()};
        add(NodeEntity, name + " " + e.name, entityHolder);
        add(CName, name + "_" + e.name + (e.entity->isTask() ? "_TASK_ID" : "_HUB_ID"), entityHolder);
        if (e.enumerated)
            add(CName, e.name, entityHolder);
    }
}

void GeneratedNames::add(Space space, const std::string& name, const Holder& holder)
{
    const auto [held, added] = m_holders[space].emplace(name, holder);
    if (!added)
        refuse(space, name, held->second, holder);
}

void GeneratedNames::refuse(Space space, const std::string& name, const Holder& earlier,
                            const Holder& later) const
{
    const std::string place = !later.place.empty() ? later.place
        : !earlier.place.empty()                   ? earlier.place
                                                   : m_fileName + ":0";
    std::string what;
    switch (space) {
    case OutputEntry:
        what = "Two outputs would both be Output/" + shown(name);
        break;
    case MakeTarget:
        what = "Output/Makefile would define the target " + shown(name) + " twice";
        break;
    case CName:
        what = "The generated build would define the C name " + shown(name) + " twice";
        break;
    case NodeEntity:
        what = "A node would have two entities named " + shown(name.substr(name.find(' ') + 1));
        break;
    case spaceCount:
        break;
    }
    const bool earlierElsewhere = !earlier.place.empty() && earlier.place != place;
    throw FatalError(FatalError::StandardError,
                     place + ": error: " + what + ", for " + later.what + " and for " + earlier.what
                         + (earlierElsewhere ? " at line " + lineOf(earlier.place) : "")
                         + "; rename one of them\n");
}
