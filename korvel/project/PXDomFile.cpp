#include "project/PXDomFile.h"

#include "project/PXLog.h"
#include "files/FileVersion.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>

namespace PXDomFile {

namespace {

// Deeper nesting than any description or definition needs; refused before a
// tree is built, whose handling would otherwise follow the depth of the file.
const int maximumDepth = 256;

ParseResult failure(int line, int column, const QString &message)
{
    ParseResult result;
    result.message = message;
    result.line = line;
    result.column = column;
    return result;
}

ParseResult failure(const QXmlStreamReader &reader, const QString &message)
{
    return failure(int(reader.lineNumber()), int(reader.columnNumber()), message);
}

bool isContinuation(char byte)
{
    return (uchar(byte) & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at index, or 0 when the bytes
// there are none (stray continuation bytes, overlong forms, surrogates, code
// points beyond U+10FFFF, sequences cut short).
int utf8SequenceLength(const QByteArray &bytes, int index)
{
    const uchar lead = uchar(bytes.at(index));
    if (lead < 0x80)
        return 1;
    int length = 0;
    uint lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (index + length > bytes.size())
        return 0;
    uint codePoint = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(bytes.at(index + i)))
            return 0;
        codePoint = (codePoint << 6) | (uchar(bytes.at(index + i)) & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return codePoint < lowest || surrogate || codePoint > 0x10FFFF ? 0 : length;
}

// Where the first byte that is not UTF-8 text stands, as the line and the
// column (in characters) counted from 1; nothing when every byte is text.
std::optional<QPair<int, int>> firstNonUtf8Byte(const QByteArray &bytes)
{
    int line = 1;
    int lineStart = 0;
    for (int index = 0; index < bytes.size();) {
        const int length = utf8SequenceLength(bytes, index);
        if (length == 0)
            return qMakePair(line, QString::fromUtf8(bytes.constData() + lineStart, index - lineStart).size() + 1);
        const char byte = bytes.at(index);
        index += length;
        // CR LF, LF and a CR alone each end a line, as in XML.
        if (byte == '\n' || (byte == '\r' && (index == bytes.size() || bytes.at(index) != '\n'))) {
            ++line;
            lineStart = index;
        }
    }
    return std::nullopt;
}

QString notTextMessage(const QString &encoding)
{
    return QStringLiteral("The file holds bytes that are not valid %1 text.").arg(encoding);
}

// Reads the text once without building anything and fails where it is not
// well-formed, where its bytes are not text of its encoding (instead of letting
// them become replacement characters) and where elements nest too deep.
// The reader tells bytes that are not text where it decoded them, which is
// ahead of them, and passes over a sequence cut short at the end; the bytes of
// a UTF-8 file are therefore judged here, where they stand.
ParseResult checkWellFormed(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    // As declared; the reader tells it only while at the declaration.
    QString encoding = QStringLiteral("UTF-8");
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartDocument && !reader.documentEncoding().isEmpty())
            encoding = reader.documentEncoding().toString();
        if (token == QXmlStreamReader::StartElement && ++depth > maximumDepth)
            return failure(reader, QStringLiteral("Elements are nested more than %1 levels deep.").arg(maximumDepth));
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    const bool notText = reader.errorString() == QLatin1String("Encountered incorrectly encoded content.");
    if (reader.error() != QXmlStreamReader::NoError && !notText)
        return failure(reader, reader.errorString());
    if (encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0) {
        if (const std::optional<QPair<int, int>> place = firstNonUtf8Byte(bytes))
            return failure(place->first, place->second, notTextMessage(encoding));
    }
    if (notText)
        return failure(reader, notTextMessage(encoding));
    ParseResult result;
    result.ok = true;
    return result;
}

} // namespace

ParseResult parse(const QString &path, QDomDocument &document, QByteArray *bytesRead, FileVersion *version)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ParseResult result;
        result.message = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (version)
        *version = FileVersion::ofOpenFile(file.handle(), bytes);
    ParseResult result = checkWellFormed(bytes);
    if (result.ok)
        result.ok = document.setContent(bytes, true, &result.message, &result.line, &result.column);
    if (bytesRead)
        *bytesRead = bytes;
    return result;
}

bool parseOrReport(const QString &path, QDomDocument &document, QByteArray *bytes, FileVersion *version)
{
    const ParseResult parsed = parse(path, document, bytes, version);
    if (!parsed.ok)
        PXLog::critical(QStringLiteral("Parse error at line %1, column %2:\n%3: %4")
                            .arg(QString::number(parsed.line), QString::number(parsed.column),
                                 QDir::toNativeSeparators(path), parsed.message));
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
