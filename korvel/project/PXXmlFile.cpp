#include "project/PXXmlFile.h"

#include <QBuffer>
#include <QDomNamedNodeMap>
#include <QHash>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>

namespace PXXmlFile {

namespace {

// Attribute orders of the elements whose format gives one.
const QHash<QString, QStringList> &attributeOrders()
{
    static const QHash<QString, QStringList> orders{
        {QStringLiteral("system"), {QStringLiteral("systemVersion"), QStringLiteral("rtosDir"), QStringLiteral("version")}},
        {QStringLiteral("netLink"), {QStringLiteral("source"), QStringLiteral("target"), QStringLiteral("sourcePort"),
                                     QStringLiteral("targetPort"), QStringLiteral("kind")}},
        {QStringLiteral("node"), {QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("csp"),
                                  QStringLiteral("metaModelId"), QStringLiteral("index")}},
        {QStringLiteral("nodeGroup"), {QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("metaModelId"),
                                       QStringLiteral("csp")}},
        {QStringLiteral("body"), {QStringLiteral("name"), QStringLiteral("entryPoint"), QStringLiteral("type")}},
        {QStringLiteral("component"), {QStringLiteral("componentType"), QStringLiteral("name"), QStringLiteral("version"),
                                       QStringLiteral("versionDefine")}},
        {QStringLiteral("deviceDriver"), {QStringLiteral("type"), QStringLiteral("name")}},
        {QStringLiteral("linkPort"), {QStringLiteral("type"), QStringLiteral("name")}},
        {QStringLiteral("field"), {QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("value")}},
    };
    return orders;
}

QStringList orderedAttributeNames(const QDomElement &element)
{
    const QDomNamedNodeMap attributes = element.attributes();
    QStringList names;
    for (int i = 0; i < attributes.count(); ++i)
        names << attributes.item(i).nodeName();
    // Elements without an order of their own lead with their name.
    const QStringList preferred = attributeOrders().value(element.tagName(), {QStringLiteral("name")});
    std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
        const int rankA = preferred.contains(a) ? preferred.indexOf(a) : preferred.size();
        const int rankB = preferred.contains(b) ? preferred.indexOf(b) : preferred.size();
        return rankA != rankB ? rankA < rankB : a < b;
    });
    return names;
}

void writeNode(QXmlStreamWriter &writer, const QDomNode &node)
{
    if (node.isElement()) {
        const QDomElement element = node.toElement();
        writer.writeStartElement(element.tagName());
        for (const QString &name : orderedAttributeNames(element))
            writer.writeAttribute(name, element.attribute(name));
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
            writeNode(writer, child);
        writer.writeEndElement();
    } else if (node.isCDATASection()) {
        writer.writeCDATA(node.toCDATASection().data());
    } else if (node.isText()) {
        const QString text = node.toText().data();
        // Indentation between elements is the writer's own.
        if (!text.trimmed().isEmpty())
            writer.writeCharacters(text);
    } else if (node.isComment()) {
        writer.writeComment(node.toComment().data());
    }
}

} // namespace

QByteArray serialize(const QDomDocument &document)
{
    QByteArray bytes("<?xml version=\"1.0\"?>");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::Append);
    QXmlStreamWriter writer(&buffer);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writeNode(writer, document.documentElement());
    buffer.close();
    bytes.append('\n');
    return bytes;
}

bool replace(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace PXXmlFile
