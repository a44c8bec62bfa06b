#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

class FileVersion;

// Helpers the meta-model readers share: parsing a file, walking element
// children, deep copies that outlive the file, and listing installation folders.
namespace PXDomFile {

struct ParseResult
{
    bool ok = false;
    QString message;
    int line = 0;
    int column = 0;
};

// Parses the file with namespace processing; a file that cannot be opened fails
// like a file that does not parse.
// The bytes read are given in bytes, and their version in version, when these
// are not null.
ParseResult parse(const QString &path, QDomDocument &document, QByteArray *bytes = nullptr,
                  FileVersion *version = nullptr);
// Parses like parse(); a failure is logged as a critical "Parse error at line …"
// message that names the file, and gives false.
bool parseOrReport(const QString &path, QDomDocument &document, QByteArray *bytes = nullptr,
                   FileVersion *version = nullptr);

QList<QDomElement> childElements(const QDomElement &parent);

// A deep copy of the element owned by a document of its own, which is returned in
// document and kept alive by whoever keeps it.
QDomElement deepCopy(const QDomElement &element, QDomDocument &document);

// Plain files (or, for folders, sub-folders) of dir matching the patterns without
// regard to case; hidden entries left out; sorted by lower-cased name.
QStringList listFiles(const QString &dir, const QStringList &patterns);
QStringList listFolders(const QString &dir);

} // namespace PXDomFile
