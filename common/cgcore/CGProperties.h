#pragma once

#include <xercesc/dom/DOMElement.hpp>

#include <map>
#include <string>

class CGObject;

// A named text value of a model object.
class CGAbstractProperty
{
public:
    explicit CGAbstractProperty(CGObject* owner, std::string value = std::string())
        : m_owner(owner), m_value(std::move(value)) {}
    virtual ~CGAbstractProperty() = default;
    CGAbstractProperty(const CGAbstractProperty&) = delete;
    CGAbstractProperty& operator=(const CGAbstractProperty&) = delete;

    virtual std::string get() const = 0;
    virtual void set(const std::string& value) = 0;

    CGObject* getOwner() const { return m_owner; }

protected:
    CGObject* m_owner;
    std::string m_value;
};

// A plain text.
class CGStringProperty : public CGAbstractProperty
{
public:
    CGStringProperty(CGObject* owner, const std::string& value)
        : CGAbstractProperty(owner, value) {}

    std::string get() const override { return m_value; }
    void set(const std::string& value) override { m_value = value; }
};

// A set of named fields (by default read from the attributes of one element) with a
// type; its text is the field "value". Asking for a field that is not there adds it
// with an empty text, so it is written out with the others.
class CGFieldProperty : public CGAbstractProperty
{
public:
    using Fields = std::map<std::string, std::string>;

    CGFieldProperty(CGObject* owner, const std::string& fieldName, const std::string& fieldText,
                    const std::string& type);
    // Every attribute of the element becomes a field; the type is its `type` attribute.
    CGFieldProperty(CGObject* owner, const xercesc::DOMElement* element);

    std::string get() const override;
    void set(const std::string& value) override;

    std::string get(const std::string& fieldName) const;
    void addValue(const std::string& fieldName, const std::string& text);
    const Fields& getValues() const { return m_values; }

    const std::string& getType() const { return m_type; }
    void setType(const std::string& type) { m_type = type; }

private:
    mutable Fields m_values;
    std::string m_type;
};

// A reference from an entity to a labelled structure of the entity's parent (a link
// port or a device driver). A label that the parent does not carry is a fatal error.
class CGReferenceProperty : public CGAbstractProperty
{
public:
    CGReferenceProperty(CGObject* owner, const std::string& label);

    // The address expression of the structure, or the empty text when the structure
    // does not render one.
    std::string get() const override;
    void set(const std::string& value) override { m_value = value; }

    const std::string& getLabel() const { return m_label; }
    const CGObject* getStructure() const { return m_structure; }

private:
    std::string m_label;
    const CGObject* m_structure = nullptr;
};
