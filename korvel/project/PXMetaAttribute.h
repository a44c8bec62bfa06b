/*
 * Declares the attribute definitions of the meta-model, a class for each kind of value, behind one
 * abstract factory interface. A definition is set up in its constructor and offers no setters;
 * createProperty can then be called for many owners and makes a new property each time. The base
 * keeps the default value and the type name that the subclass passes up, and the subclasses add
 * their own limits or helpers. The unique kind is a decorator that holds another definition.
 */
#pragma once

#include <QDomElement>
#include <QRegExp>
#include <QString>
#include <QStringList>

class PXAbstractProperty;
class PXAbstractReferenceProvider;
class PXObject;

// The definition of one attribute of a meta-model type: makes the property that
// holds the attribute's value for every model object of the type.
class PXAbstractMetaAttribute
{
public:
    // Virtual because definitions are deleted through base pointers, by PXMetaAttributeTable and
    // PXUniqueMetaAttribute among others.
    virtual ~PXAbstractMetaAttribute() = default;

    // A null value asks for the default value where the class has one.
    virtual PXAbstractProperty *createProperty(PXObject *owner, const QString &value) const = 0;
    // Reads the value attribute and calls the virtual createProperty, so a new kind needs to
    // override that method alone.
    PXAbstractProperty *createPropertyFromElement(PXObject *owner, const QDomElement &element) const;

    QString defaultValue() const { return m_defaultValue; }
    QString typeName() const { return m_typeName; }

protected:
    PXAbstractMetaAttribute(const QString &typeName, const QString &defaultValue);
    // The base does not apply the default by itself: a createProperty that wants it has to pass
    // its value through here.
    QString valueOrDefault(const QString &value) const;

private:
    QString m_defaultValue;
    QString m_typeName;
};

// Text with a regular expression to match; also the base of the path kinds, which reuse its
// pattern.
class PXStringMetaAttribute : public PXAbstractMetaAttribute
{
public:
    explicit PXStringMetaAttribute(const QDomElement &element);
    PXAbstractProperty *createProperty(PXObject *owner, const QString &value) const override;

    QRegExp regExp() const { return m_regExp; }
    bool isHidden() const { return m_hidden; }

protected:
    // Lets a derived kind report its own type name, such as "file_path", while the element is
    // still read in one place.
    PXStringMetaAttribute(const QDomElement &element, const QString &typeName);

private:
    QRegExp m_regExp;
    bool m_hidden;
};

class PXFilePathMetaAttribute : public PXStringMetaAttribute
{
public:
    explicit PXFilePathMetaAttribute(const QDomElement &element);
    PXAbstractProperty *createProperty(PXObject *owner, const QString &value) const override;
};

class PXDirPathMetaAttribute : public PXStringMetaAttribute
{
public:
    explicit PXDirPathMetaAttribute(const QDomElement &element);
    PXAbstractProperty *createProperty(PXObject *owner, const QString &value) const override;
};

// Keeps the limits as numbers, while the default stays text like the values given to
// createProperty.
class PXIntMetaAttribute : public PXAbstractMetaAttribute
{
public:
    explicit PXIntMetaAttribute(const QDomElement &element);
    PXAbstractProperty *createProperty(PXObject *owner, const QString &value) const override;

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

private:
    int m_minimum;
    int m_maximum;
};

// Allowed values are separated by colons in the definition, so none of them can contain a colon.
class PXEnumMetaAttribute : public PXAbstractMetaAttribute
{
public:
    explicit PXEnumMetaAttribute(const QDomElement &element);
    PXAbstractProperty *createProperty(PXObject *owner, const QString &value) const override;

    QStringList allowedValues() const { return m_allowedValues; }

private:
    QStringList m_allowedValues;
};

class PXEntryPointMetaAttribute : public PXAbstractMetaAttribute
{
public:
    explicit PXEntryPointMetaAttribute(const QDomElement &element);
    PXAbstractProperty *createProperty(PXObject *owner, const QString &value) const override;

    QString name() const { return m_name; }
    // The same as name() when the definition gives no display name.
    QString displayName() const { return m_displayName; }
    QString fileTemplateType() const { return m_fileTemplateType; }
    QString wizardTitle() const { return m_wizardTitle; }
    QString wizardSubTitle() const { return m_wizardSubTitle; }

private:
    // Has to stay declared before m_displayName, whose initialiser falls back on it: members are
    // initialised in the order of declaration.
    QString m_name;
    QString m_displayName;
    QString m_fileTemplateType;
    QString m_wizardTitle;
    QString m_wizardSubTitle;
};

class PXReferenceMetaAttribute : public PXAbstractMetaAttribute
{
public:
    explicit PXReferenceMetaAttribute(PXAbstractReferenceProvider *provider);
    PXAbstractProperty *createProperty(PXObject *owner, const QString &value) const override;

private:
    // Not owned; it has to stay alive as long as this definition makes properties.
    PXAbstractReferenceProvider *m_provider;
};

// Makes properties whose values are unique among the holders of one registry.
class PXUniqueMetaAttribute : public PXAbstractMetaAttribute
{
public:
    // Takes ownership of wrapped and reads its default value at once, so it must not be null.
    PXUniqueMetaAttribute(const QString &registryName, PXAbstractMetaAttribute *wrapped);
    ~PXUniqueMetaAttribute() override;
    PXUniqueMetaAttribute(const PXUniqueMetaAttribute &) = delete;
    PXUniqueMetaAttribute &operator=(const PXUniqueMetaAttribute &) = delete;

    PXAbstractProperty *createProperty(PXObject *owner, const QString &value) const override;

    QString registryName() const { return m_registryName; }
    const PXAbstractMetaAttribute *wrapped() const { return m_wrapped; }

private:
    QString m_registryName;
    // Owned, which is why copying is deleted above: two copies would delete it twice.
    PXAbstractMetaAttribute *m_wrapped;
};
