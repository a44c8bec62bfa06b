#pragma once

#include "cgcore/CGProperties.h"

#include <map>
#include <memory>
#include <string>

class TarnixProject;

// Base of every model object of the generator: a parent, the run's project, a
// memory-group name and a table of named text properties ordered by name.
class CGObject
{
public:
    using Properties = std::map<std::string, std::unique_ptr<CGAbstractProperty>>;

    CGObject(TarnixProject* project, CGObject* parent);
    virtual ~CGObject();
    CGObject(const CGObject&) = delete;
    CGObject& operator=(const CGObject&) = delete;

    virtual void setMemoryGroup(const std::string& name) { m_memoryGroup = name; }
    const std::string& getMemoryGroup() const { return m_memoryGroup; }

    TarnixProject* getProject() const { return m_project; }
    CGObject* getParent() const { return m_parent; }

    // Stores the property under the name, replacing (and freeing) any property there.
    void addProperty(const std::string& name, CGAbstractProperty* property);
    void addStringProperty(const std::string& name, const std::string& value);
    // The named property's text, or the empty text.
    std::string getProperty(const std::string& name) const;
    CGAbstractProperty* getAbstractProperty(const std::string& name) const;
    // Sets the text of a property the object holds; any other name is left alone.
    void setProperty(const std::string& name, const std::string& value);
    // True when the named property's text begins with an ASCII letter.
    bool isPropertyValidForCodeGeneration(const std::string& name) const;
    const Properties& getProperties() const { return m_properties; }

    // The structure with this label that the object holds, or none. Link ports and
    // device drivers hold structures; references of their entities resolve here.
    virtual const CGObject* getStructureByLabel(const std::string& label) const;
    // The address expression under which generated code reaches this structure with
    // the given label, or the empty text.
    virtual std::string addressExpression(const std::string& label) const;

private:
    CGObject* m_parent;
    std::string m_memoryGroup;
    Properties m_properties;
    TarnixProject* m_project;
};
