#include "PXPlatform.h"

#include "PXDomFile.h"
#include "PXLog.h"
#include "PXMetaAttribute.h"
#include "PXMetaDevice.h"
#include "PXMetaLinkPort.h"

PXPlatform::PXPlatform(PXSystemMetamodel *metamodel)
    : metamodel(metamodel)
{
}

PXPlatform::~PXPlatform()
{
    qDeleteAll(metaDevices);
    qDeleteAll(metaLinkPorts);
}

bool PXPlatform::loadMetamodel(const QString &path)
{
    QDomDocument document;
    const PXDomFile::ParseResult parsed = PXDomFile::parse(path, document);
    if (!parsed.ok) {
        PXLog::critical(QStringLiteral("Parse error at line %1, column %2:\n%3")
                            .arg(parsed.line).arg(parsed.column).arg(parsed.message));
        return false;
    }
    return readRoot(document.documentElement());
}

bool PXPlatform::readRoot(const QDomElement &root)
{
    if (root.tagName() != QLatin1String("platform")) {
        PXLog::critical(QStringLiteral("The file is not an metamodel file."));
        return false;
    }
    const QString version = root.attribute(QStringLiteral("version"), QStringLiteral("1.3"));
    if (version != QLatin1String("1.4") && version != QLatin1String("1.6.0")) {
        PXLog::critical(QStringLiteral("platform file is for different version of Korvel."));
        return false;
    }
    name = root.attribute(QStringLiteral("name"));
    csp = root.attribute(QStringLiteral("csp"));
    type = csp.isEmpty() ? name : name + QLatin1Char('/') + csp;
    metaModelId = root.attribute(QStringLiteral("metaModelId"));
    if (!metaModelId.isEmpty())
        type = metaModelId;
    hidden = root.attribute(QStringLiteral("hidden")) == QLatin1String("true");
    svgPath = root.attribute(QStringLiteral("svgPath"), QStringLiteral("Default.svg"));
    iconPath = root.attribute(QStringLiteral("iconPath"));
    help = root.attribute(QStringLiteral("help"));

    for (const QDomElement &child : PXDomFile::childElements(root)) {
        if (!readChild(child))
            return false;
        metaAttributes.applyUniqueRule(child);
    }
    if (!metaAttributes.contains(QStringLiteral("name"))) {
        PXLog::warning(QStringLiteral("Platform %1 doesn`t contain Name attribute").arg(type));
        return false;
    }
    return true;
}

bool PXPlatform::readChild(const QDomElement &child)
{
    const QString tag = child.tagName();
    const QString childName = child.attribute(QStringLiteral("name"));
    if (tag == QLatin1String("attribute")) {
        loadAttribute(child);
        platformAttributeNames.append(childName);
    } else if (tag == QLatin1String("function")) {
        metaAttributes.store(childName, new PXEntryPointMetaAttribute(child));
    } else if (tag == QLatin1String("template")) {
        templateText = child.text();
        templateExtension = child.attribute(QStringLiteral("extension"), QStringLiteral("c"));
    } else if (tag == QLatin1String("deviceDriver")) {
        return readDeviceDriver(child);
    } else if (tag == QLatin1String("attributes")) {
        return loadAttributes(child);
    } else {
        PXLog::warning(QStringLiteral("Unknown Platform attribute %1").arg(tag));
        return false;
    }
    return true;
}

bool PXPlatform::readDeviceDriver(const QDomElement &element)
{
    const QString deviceName = element.attribute(QStringLiteral("name"));
    auto *device = new PXMetaDevice(this);
    delete metaDevices.value(deviceName);
    metaDevices.insert(deviceName, device);
    return device->load(element);
}

bool PXPlatform::loadAttribute(const QDomElement &element)
{
    const QString attributeName = element.attribute(QStringLiteral("name"));
    const QString attributeType = element.attribute(QStringLiteral("type"));
    PXAbstractMetaAttribute *attribute = nullptr;
    if (attributeType == QLatin1String("string"))
        attribute = new PXStringMetaAttribute(element);
    else if (attributeType == QLatin1String("integer"))
        attribute = new PXIntMetaAttribute(element);
    else if (attributeType == QLatin1String("enum"))
        attribute = new PXEnumMetaAttribute(element);
    else if (attributeType == QLatin1String("filePath"))
        attribute = new PXFilePathMetaAttribute(element);
    else if (attributeType == QLatin1String("dirPath"))
        attribute = new PXDirPathMetaAttribute(element);
    if (!attribute) {
        PXLog::warning(QStringLiteral("Could not load the attribute %1, unknown type %2.")
                           .arg(attributeName, attributeType));
        return false;
    }
    metaAttributes.store(attributeName, attribute);
    return true;
}

bool PXPlatform::loadAttributes(const QDomElement &element)
{
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (child.tagName() != QLatin1String("attribute")) {
            PXLog::warning(QStringLiteral("Unknown Platform attribute %1").arg(child.tagName()));
            return false;
        }
        loadAttribute(child);
        metaAttributes.applyUniqueRule(child);
        groupedAttributeNames.append(child.attribute(QStringLiteral("name")));
    }
    return true;
}

void PXPlatform::storeMetaLinkPort(const QString &linkPortName, PXMetaLinkPort *linkPort)
{
    delete metaLinkPorts.value(linkPortName);
    metaLinkPorts.insert(linkPortName, linkPort);
}
