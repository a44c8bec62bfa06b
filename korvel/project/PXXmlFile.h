#pragma once

#include <QDomDocument>
#include <QString>
#include <QStringList>

// Writes the documents the designer keeps: the declaration <?xml version="1.0"?>,
// indentation 4, attributes in a fixed order (the order of the format where it
// has one, else by name), so that unchanged data gives identical bytes. The tree
// is walked without recursion, so that the depth of a document does not reach
// the depth of the stack. PXAtomicFile puts the bytes in place.
namespace PXXmlFile {

QByteArray serialize(const QDomDocument &document);

// The element's attribute names in the order serialize() writes them.
QStringList attributeOrder(const QDomElement &element);

} // namespace PXXmlFile
