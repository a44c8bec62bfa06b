/*
 * Turns attribute definitions into reusable factories for properties. Most constructors read the
 * limits of their kind, such as a pattern, a range or a list of values, from the definition
 * element once; createProperty then passes them with the value to a new property for the given
 * owner. Saved values arrive through createPropertyFromElement, which hands on a null string when
 * the value is missing. The unique kind wraps another definition and puts a uniqueness property
 * around what that one makes.
 */
#include "project/PXMetaAttribute.h"

#include "project/PXObject.h"
#include "project/PXProperty.h"

namespace {

// A definition without a regexp attribute gets ".*", which puts no restriction on the text.
QRegExp regExpOf(const QDomElement &element)
{
    return QRegExp(element.attribute(QStringLiteral("regexp"), QStringLiteral(".*")),
                   Qt::CaseSensitive, QRegExp::RegExp);
}

// The fallback covers a missing attribute; text that toInt cannot read in base 10, such as "0x10",
// gives 0.
int boundOf(const QDomElement &element, const QString &name, const QString &fallback)
{
    return element.attribute(name, fallback).toInt(nullptr, 10);
}

} // namespace

// --- PXAbstractMetaAttribute -----------------------------------------------

PXAbstractMetaAttribute::PXAbstractMetaAttribute(const QString &typeName, const QString &defaultValue)
    : m_defaultValue(defaultValue)
    , m_typeName(typeName)
{
}

// Null and empty differ here: a null string takes the default, while an empty one is a value of
// its own and stays.
QString PXAbstractMetaAttribute::valueOrDefault(const QString &value) const
{
    return value.isNull() ? m_defaultValue : value;
}

PXAbstractProperty *PXAbstractMetaAttribute::createPropertyFromElement(PXObject *owner,
                                                                      const QDomElement &element) const
{
    // The null QString marks a missing attribute, so that createProperty can tell it from a value
    // that was given.
    return createProperty(owner, element.attribute(QStringLiteral("value"), QString()));
}

// --- string family ---------------------------------------------------------

PXStringMetaAttribute::PXStringMetaAttribute(const QDomElement &element)
    : PXStringMetaAttribute(element, QStringLiteral("string"))
{
}

// Shared by the plain string and both path kinds, which differ in the type name they pass. Hidden
// needs the word true in any letter case; "1" or a missing attribute means not hidden.
PXStringMetaAttribute::PXStringMetaAttribute(const QDomElement &element, const QString &typeName)
    : PXAbstractMetaAttribute(typeName, element.attribute(QStringLiteral("defaultValue"), QString()))
    , m_regExp(regExpOf(element))
    , m_hidden(element.attribute(QStringLiteral("hidden"), QString())
                   .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
{
}

PXAbstractProperty *PXStringMetaAttribute::createProperty(PXObject *owner, const QString &value) const
{
    return new PXStringProperty(owner, valueOrDefault(value), m_regExp, m_hidden);
}

PXFilePathMetaAttribute::PXFilePathMetaAttribute(const QDomElement &element)
    : PXStringMetaAttribute(element, QStringLiteral("file_path"))
{
}

PXAbstractProperty *PXFilePathMetaAttribute::createProperty(PXObject *owner, const QString &value) const
{
    return new PXFilePathProperty(owner, valueOrDefault(value), regExp());
}

PXDirPathMetaAttribute::PXDirPathMetaAttribute(const QDomElement &element)
    : PXStringMetaAttribute(element, QStringLiteral("dir_path"))
{
}

PXAbstractProperty *PXDirPathMetaAttribute::createProperty(PXObject *owner, const QString &value) const
{
    return new PXDirPathProperty(owner, valueOrDefault(value), regExp());
}

// --- PXIntMetaAttribute ----------------------------------------------------

PXIntMetaAttribute::PXIntMetaAttribute(const QDomElement &element)
    : PXAbstractMetaAttribute(QStringLiteral("int"), element.attribute(QStringLiteral("defaultValue"), QString()))
    , m_minimum(boundOf(element, QStringLiteral("min"), QStringLiteral("0")))
    , m_maximum(boundOf(element, QStringLiteral("max"), QStringLiteral("65535")))
{
}

// The range is 0 to 65535 when the definition sets no min or max. The value is passed on as text
// together with the limits; nothing is compared here.
PXAbstractProperty *PXIntMetaAttribute::createProperty(PXObject *owner, const QString &value) const
{
    return new PXIntProperty(owner, valueOrDefault(value), m_minimum, m_maximum);
}

// --- PXEnumMetaAttribute ---------------------------------------------------

PXEnumMetaAttribute::PXEnumMetaAttribute(const QDomElement &element)
    : PXAbstractMetaAttribute(QStringLiteral("enum"), element.attribute(QStringLiteral("defaultValue"), QString()))
    , m_allowedValues(element.attribute(QStringLiteral("values"), QString()).split(QLatin1Char(':')))
{
}

// A definition with values="low:mid:high" allows three values. Without a values attribute the list
// holds one empty string, as split() gives for an empty text.
PXAbstractProperty *PXEnumMetaAttribute::createProperty(PXObject *owner, const QString &value) const
{
    return new PXEnumProperty(owner, valueOrDefault(value), m_allowedValues);
}

// --- PXEntryPointMetaAttribute ---------------------------------------------

PXEntryPointMetaAttribute::PXEntryPointMetaAttribute(const QDomElement &element)
    : PXAbstractMetaAttribute(QStringLiteral("entry_point"),
                              element.attribute(QStringLiteral("defaultValue"), QLatin1String("")))
    , m_name(element.attribute(QStringLiteral("name"), QString()))
    , m_displayName(element.attribute(QStringLiteral("displayName"), m_name))
    , m_fileTemplateType(element.attribute(QStringLiteral("fileTemplateType"), QStringLiteral("entrypoint")))
    , m_wizardTitle(element.attribute(QStringLiteral("wizardTitle"), QStringLiteral("New Entrypoint")))
    , m_wizardSubTitle(element.attribute(QStringLiteral("wizardSubTitle"), QStringLiteral("Enter entrypoint")))
{
}

// Hands over the value as it came, null included, together with this definition, whose accessors
// offer the default value and the wizard texts.
PXAbstractProperty *PXEntryPointMetaAttribute::createProperty(PXObject *owner, const QString &value) const
{
    return new PXEntryPointProperty(owner, value, this);
}

// --- PXReferenceMetaAttribute ----------------------------------------------

PXReferenceMetaAttribute::PXReferenceMetaAttribute(PXAbstractReferenceProvider *provider)
    : PXAbstractMetaAttribute(QStringLiteral("reference"), QString())
    , m_provider(provider)
{
}

PXAbstractProperty *PXReferenceMetaAttribute::createProperty(PXObject *owner, const QString &value) const
{
    // The constructor takes no value, so it is set afterwards. This kind has no default: a null
    // value goes to setValue as it is.
    auto *property = new PXReferenceProperty(owner, m_provider);
    property->setValue(value);
    return property;
}

// --- PXUniqueMetaAttribute -------------------------------------------------

PXUniqueMetaAttribute::PXUniqueMetaAttribute(const QString &registryName, PXAbstractMetaAttribute *wrapped)
    : PXAbstractMetaAttribute(QStringLiteral("unique"), wrapped->defaultValue())
    , m_registryName(registryName)
    , m_wrapped(wrapped)
{
}

PXUniqueMetaAttribute::~PXUniqueMetaAttribute()
{
    // The wrapped definition is owned from construction on, so nobody else may delete it or give
    // it to a second wrapper.
    delete m_wrapped;
}

PXAbstractProperty *PXUniqueMetaAttribute::createProperty(PXObject *owner, const QString &value) const
{
    // The wrapped definition makes the actual property, so its own default and limits apply just
    // as they would without the wrapper.
    PXAbstractProperty *property = m_wrapped->createProperty(owner, value);
    QSet<QString> *registry = owner->uniqueValues(m_registryName);
    // An owner that keeps no registry of that name cannot check uniqueness.
    return registry ? new PXUniqueProperty(owner, registry, property) : property;
}
