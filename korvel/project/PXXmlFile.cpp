/*
 * Turns a DOM document into indented XML text whose attributes stand in a fixed order, so the text
 * does not depend on the order in which the DOM holds them. serialize writes the declaration and
 * lets a walk over the tree write the rest, asking attributeOrder at each element. Only the root
 * element is walked, so a comment before or after it is not written.
 */
#include "project/PXXmlFile.h"

#include <QBuffer>
#include <QDomNamedNodeMap>
#include <QHash>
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
        {QStringLiteral("structure"), {QStringLiteral("type"), QStringLiteral("label")}},
    };
    return orders;
}

void writeStartElement(QXmlStreamWriter &writer, const QDomElement &element)
{
    writer.writeStartElement(element.tagName());
    for (const QString &name : attributeOrder(element))
        writer.writeAttribute(name, element.attribute(name));
}

void writeLeaf(QXmlStreamWriter &writer, const QDomNode &node)
{
    // Has to be tested before isText, because QDom treats a CDATA section as a kind of text and it
    // would lose its form. Nodes of kinds not handled here, such as processing instructions, are
    // left out.
    if (node.isCDATASection()) {
        writer.writeCDATA(node.toCDATASection().data());
    } else if (node.isText()) {
        // Trimming serves the test only: text with any content keeps its outer spaces.
        const QString text = node.toText().data();
        // Indentation between elements is the writer's own.
        if (!text.trimmed().isEmpty())
            writer.writeCharacters(text);
    } else if (node.isComment()) {
        writer.writeComment(node.toComment().data());
    }
}

// Depth first: an element is opened when the walk reaches it and closed when
// the walk leaves its last child.
void writeTree(QXmlStreamWriter &writer, const QDomElement &root)
{
    // The walk uses a loop and the nodes' own links instead of recursion, so deep nesting costs no
    // stack.
    QDomNode node = root;
    for (;;) {
        if (node.isElement()) {
            writeStartElement(writer, node.toElement());
            if (node.hasChildNodes()) {
                node = node.firstChild();
                continue;
            }
            writer.writeEndElement();
        } else {
            writeLeaf(writer, node);
        }
        // Each step up closes the parent just reached. With a holding b and d, and b holding c:
        // after c the walk climbs to b and closes it, goes on to d, then climbs to a, closes it
        // and ends.
        while (node != root && node.nextSibling().isNull()) {
            node = node.parentNode();
            writer.writeEndElement();
        }
        if (node == root)
            return;
        node = node.nextSibling();
    }
}

} // namespace

QStringList attributeOrder(const QDomElement &element)
{
    const QDomNamedNodeMap attributes = element.attributes();
    QStringList names;
    for (int i = 0; i < attributes.count(); ++i)
        names << attributes.item(i).nodeName();
    // Elements without an order of their own lead with their name.
    const QStringList preferred = attributeOrders().value(element.tagName(), {QStringLiteral("name")});
    // Listed attributes rank by position and the others share the rank after the last, where the
    // alphabet decides. A node with zeta, type, alpha and name has the ranks 5, 1, 5 and 0, which
    // gives name, type, alpha, zeta.
    std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
        const int rankA = preferred.contains(a) ? preferred.indexOf(a) : preferred.size();
        const int rankB = preferred.contains(b) ? preferred.indexOf(b) : preferred.size();
        return rankA != rankB ? rankA < rankB : a < b;
    });
    return names;
}

QByteArray serialize(const QDomDocument &document)
{
    QByteArray bytes("<?xml version=\"1.0\"?>");
    QBuffer buffer(&bytes);
    // Append mode starts the writer behind the declaration already in the bytes, which writing
    // from the start would overwrite.
    buffer.open(QIODevice::Append);
    QXmlStreamWriter writer(&buffer);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writeTree(writer, document.documentElement());
    // The buffer works on the same bytes, so it is closed before they are extended directly.
    buffer.close();
    bytes.append('\n');
    return bytes;
}

} // namespace PXXmlFile
