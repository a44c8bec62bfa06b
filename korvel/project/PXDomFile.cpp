#include "project/PXDomFile.h"

#include "project/PXLog.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>

namespace PXDomFile {

namespace {

// Deeper nesting than any description or definition needs; refused before a
// tree is built, whose handling would otherwise follow the depth of the file.
const int maximumDepth = 256;

ParseResult failure(const QXmlStreamReader &reader, const QString &message)
{
    ParseResult result;
    result.message = message;
    result.line = int(reader.lineNumber());
    result.column = int(reader.columnNumber());
    return result;
}

// Reads the text once without building anything and fails where it is not
// well-formed, where its bytes are not text of its encoding (instead of letting
// them become replacement characters) and where elements nest too deep.
ParseResult checkWellFormed(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > maximumDepth)
            return failure(reader, QStringLiteral("Elements are nested more than %1 levels deep.").arg(maximumDepth));
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    if (reader.error() == QXmlStreamReader::NoError) {
        ParseResult result;
        result.ok = true;
        return result;
    }
    if (reader.errorString() == QLatin1String("Encountered incorrectly encoded content."))
        return failure(reader, QStringLiteral("The file holds bytes that are not valid %1 text.")
                                   .arg(reader.documentEncoding().isEmpty() ? QStringLiteral("UTF-8")
                                                                            : reader.documentEncoding().toString()));
    return failure(reader, reader.errorString());
}

} // namespace

ParseResult parse(const QString &path, QDomDocument &document, QByteArray *bytesRead)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ParseResult result;
        result.message = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    ParseResult result = checkWellFormed(bytes);
    if (result.ok)
        result.ok = document.setContent(bytes, true, &result.message, &result.line, &result.column);
    if (bytesRead)
        *bytesRead = bytes;
    return result;
}

bool parseOrReport(const QString &path, QDomDocument &document, QByteArray *bytes)
{
    const ParseResult parsed = parse(path, document, bytes);
    if (!parsed.ok)
        PXLog::critical(QStringLiteral("Parse error at line %1, column %2:\n%3")
                            .arg(parsed.line).arg(parsed.column).arg(parsed.message));
    return parsed.ok;
}

QList<QDomElement> childElements(const QDomElement &parent)
{
    QList<QDomElement> children;
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children.append(child);
    return children;
}

QDomElement deepCopy(const QDomElement &element, QDomDocument &document)
{
    document = QDomDocument();
    QDomElement copy = document.importNode(element, true).toElement();
    document.appendChild(copy);
    return copy;
}

namespace {

QStringList sortedByLowerCase(QStringList names)
{
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.toLower() < b.toLower();
    });
    return names;
}

} // namespace

QStringList listFiles(const QString &dir, const QStringList &patterns)
{
    QDir folder(dir);
    folder.setNameFilters(patterns);
    folder.setFilter(QDir::Files);
    return sortedByLowerCase(folder.entryList(QDir::Files, QDir::Unsorted));
}

QStringList listFolders(const QString &dir)
{
    return sortedByLowerCase(QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted));
}

} // namespace PXDomFile
