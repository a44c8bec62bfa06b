#include "project/PXDomFile.h"

#include "project/PXLog.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace PXDomFile {

ParseResult parse(const QString &path, QDomDocument &document)
{
    ParseResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        result.message = file.errorString();
        return result;
    }
    result.ok = document.setContent(&file, true, &result.message, &result.line, &result.column);
    return result;
}

bool parseOrReport(const QString &path, QDomDocument &document)
{
    const ParseResult parsed = parse(path, document);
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
