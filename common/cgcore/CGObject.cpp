/*
 * Keeps a model object's named properties in a map that owns them; reading and writing by name
 * both go through getAbstractProperty. An unknown name reads as the empty text and is left alone
 * on writing.
 */
#include "cgcore/CGObject.h"

CGObject::CGObject(TarnixProject* project, CGObject* parent)
    : m_parent(parent), m_project(project)
{
}

CGObject::~CGObject() = default;

void CGObject::addProperty(const std::string& name, CGAbstractProperty* property)
{
    // The map deletes the property later, so it must come from new and have no other owner.
    m_properties[name].reset(property);
}

void CGObject::addStringProperty(const std::string& name, const std::string& value)
{
    addProperty(name, new CGStringProperty(this, value));
}

std::string CGObject::getProperty(const std::string& name) const
{
    const CGAbstractProperty* property = getAbstractProperty(name);
    return property ? property->get() : std::string();
}

CGAbstractProperty* CGObject::getAbstractProperty(const std::string& name) const
{
    auto it = m_properties.find(name);
    return it == m_properties.end() ? nullptr : it->second.get();
}

void CGObject::setProperty(const std::string& name, const std::string& value)
{
    if (CGAbstractProperty* property = getAbstractProperty(name))
        property->set(value);
}

bool CGObject::isPropertyValidForCodeGeneration(const std::string& name) const
{
    const std::string text = getProperty(name);
    if (text.empty())
        return false;
    // Only the first character counts: "a-1" passes, "_a" and "1a" do not.
    const char first = text[0];
    return (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
}

const CGObject* CGObject::getStructureByLabel(const std::string&) const
{
    // With this default, a CGReferenceProperty whose owner's parent does not override it throws.
    return nullptr;
}

std::string CGObject::addressExpression(const std::string&) const
{
    return std::string();
}
