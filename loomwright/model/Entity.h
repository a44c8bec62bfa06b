#pragma once

#include "cgcore/CGObject.h"

#include <xercesc/dom/DOMElement.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

class Client;

// A task or hub of a node, read from an element whose name is an entity kind (below
// a node, component, device driver or link port), or made by the generator.
class Entity : public CGObject
{
public:
    Entity(TarnixProject* project, CGObject* parent);
    ~Entity() override;

    virtual bool load(const xercesc::DOMElement* element);

    // Adds one text property per entry.
    void createNew(const std::map<std::string, std::string>& properties);
    void addSourceFile(const std::string& file);
    void addSourceFiles(const xercesc::DOMElement* sourceFiles);
    const std::vector<std::string>& sourceFiles() const { return m_sourceFiles; }
    const std::vector<xercesc::DOMElement*>& hubContent() const { return m_hubContent; }

    const std::string& getType() const { return m_type; }
    void setType(const std::string& type) { m_type = type; }
    bool isTask() const { return m_type == "task"; }

    // Gives the entity the next task number (tasks) or hub number (other types)
    // unless it already carries its own; its `id` is always its number.
    void takeNumber(int& nextTask, int& nextHub);
    // The entity's local number: its task id for a task, its hub id otherwise.
    std::string number() const;
    // "<file>:<line>" of the entity's element; empty for an entity the generator made.
    const std::string& place() const { return m_place; }

private:
    void readChild(const xercesc::DOMElement* child);
    void loadHub(const xercesc::DOMElement* element);

    std::string m_type;
    std::vector<xercesc::DOMElement*> m_hubContent;
    std::unique_ptr<Client> m_client;
    std::vector<std::string> m_sourceFiles;
    std::string m_place;
};
