/*
 * Loads an entity from its element and later gives it its number. load sets the common properties
 * and the type, then splits: a `hub` keeps its children as copied elements, while the children of
 * other kinds become properties or source files. The type must be set before any child is read,
 * because it decides whether a source file stays with the entity or goes to the application's
 * global list.
 */
#include "model/Entity.h"

#include "model/ApplicationParser.h"
#include "model/ChildProperties.h"
#include "model/Client.h"
#include "model/DomUtils.h"
#include "model/Flavour.h"
#include "model/NameRules.h"
#include "model/ProjectUtils.h"
#include "model/TarnixProject.h"

Entity::Entity(TarnixProject* project, CGObject* parent)
    : CGObject(project, parent), m_client(std::make_unique<Client>(project, parent))
{
}

// Defined here because deleting the client needs the complete Client type, which the header only
// declares.
Entity::~Entity() = default;

bool Entity::load(const xercesc::DOMElement* element)
{
    addStringProperty("name", dom::attribute(element, "name"));
    names::requireIdentifier(getProperty("name"), "Entity (Hub, Task)");
    m_place = getProject()->getApplication()->placeOf(element);
    // An absent attribute leaves no property behind, rather than an empty one.
    for (const auto& [name, value] : dom::attributes(element))
        if (name == "serverType" || name == "type")
            addStringProperty(name, value);
    addStringProperty("origin", "user");
    m_type = dom::tagName(element);
    if (m_type == "hub") {
        loadHub(element);
        return true;
    }
    const bool sourceFileLists = getProject()->flavour().entitySourceFiles;
    for (const xercesc::DOMElement* child : dom::childElements(element)) {
        // When the flavour has no entity source files, the whole list is dropped and not read as a
        // property.
        if (dom::tagName(child) == "sourceFiles") {
            if (sourceFileLists)
                addSourceFiles(child);
        } else {
            readChild(child);
        }
    }
    // Tested after the children, since one of them may have set the priority.
    if (m_type == "resource" && getProperty("ceilingPriority").empty())
        addStringProperty("ceilingPriority", "32");
    return true;
}

void Entity::loadHub(const xercesc::DOMElement* element)
{
    for (const xercesc::DOMElement* child : dom::childElements(element)) {
        // Several `client` children load into the same record, so their libraries and files add
        // up.
        if (dom::tagName(child) == "client")
            m_client->load(child);
        else
            m_hubContent.push_back(dom::deepCopy(child));
    }
}

// A `sourceFile` child names a source file of the entity; any other child is read
// as a property.
void Entity::readChild(const xercesc::DOMElement* child)
{
    // In a flavour without entity source files, a `sourceFile` child becomes an ordinary property
    // of that name.
    if (dom::tagName(child) != "sourceFile" || !getProject()->flavour().entitySourceFiles) {
        readChildProperty(*this, child);
        return;
    }
    for (const auto& [name, value] : dom::attributes(child))
        if (name == "value")
            addSourceFile(value);
}

// An entry called "type" becomes only a property; the type that isTask reads has to be given
// through setType.
void Entity::createNew(const std::map<std::string, std::string>& properties)
{
    for (const auto& [name, value] : properties)
        addStringProperty(name, value);
}

void Entity::addSourceFile(const std::string& file)
{
    if (m_type == "task" || m_type == "InterruptServiceRoutine")
        m_sourceFiles.push_back(file);
    else
        getProject()->getApplication()->addGlobalSourceFile(file);
}

void Entity::addSourceFiles(const xercesc::DOMElement* sourceFiles)
{
    for (const xercesc::DOMElement* child : dom::childElements(sourceFiles))
        if (dom::tagName(child) == "sourceFile")
            for (const auto& [name, value] : dom::attributes(child))
                if (name == "value")
                    addSourceFile(value);
}

void Entity::takeNumber(int& nextTask, int& nextHub)
{
    const char* numberName = isTask() ? "taskId" : "hubId";
    int& counter = isTask() ? nextTask : nextHub;
    // With nextTask at 5, a task without a number gets "5" as `taskId` and `id`, and the counter
    // moves to 6. A task that came with `taskId` "9" and no `id` gets `id` "9" and leaves the
    // counter at 5.
    if (getProperty(numberName).empty()) {
        const std::string number = ProjectUtils::intToString(counter++);
        addStringProperty(numberName, number);
        addStringProperty("id", number);
    } else if (getProperty("id").empty()) {
        addStringProperty("id", getProperty(numberName));
    }
}

std::string Entity::number() const
{
    return getProperty(isTask() ? "taskId" : "hubId");
}
