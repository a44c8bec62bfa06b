#pragma once

#include <QDomDocument>
#include <QString>

// Writes the documents the designer keeps: the declaration <?xml version="1.0"?>,
// indentation 4, attributes in a fixed order (the order of the format where it
// has one, else by name), so that unchanged data gives identical bytes. Files are
// replaced atomically and only after a complete write.
namespace PXXmlFile {

QByteArray serialize(const QDomDocument &document);

// Replaces the file at path with the bytes; on failure the file is untouched and
// error tells why.
bool replace(const QString &path, const QByteArray &bytes, QString *error);

} // namespace PXXmlFile
