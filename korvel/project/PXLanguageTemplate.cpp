/*
 * Reads one file template from the meta-model, forms a file path from an entity name and writes
 * the filled-in text to a new file. loadMetamodel() sets the fields that the other methods read,
 * so it has to succeed first. createFile() checks the path before it touches the disk, then makes
 * the folder, and writes only where nothing exists yet.
 */
#include "project/PXLanguageTemplate.h"

#include "project/PXAtomicFile.h"
#include "project/PXLog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTextCodec>

namespace {

// The fallback stands in only for an absent attribute, so one that is present but empty fails. An
// empty fallback makes the attribute required.
bool readAttribute(const QDomElement &element, const char *attribute, const QString &fallback,
                   QString &field)
{
    field = element.attribute(QString::fromLatin1(attribute), fallback);
    if (field.isEmpty()) {
        PXLog::critical(QStringLiteral("<language_template> misses attribute %1").arg(QLatin1String(attribute)));
        return false;
    }
    return true;
}

bool isInside(const QString &directory, const QString &path)
{
    // The slash at the end keeps out siblings: for /work/app, the path ../app2/x becomes
    // /work/app2/x, which does not start with /work/app/.
    const QString root = QDir::cleanPath(QDir(directory).absolutePath()) + QLatin1Char('/');
    return QDir::cleanPath(QDir(directory).absoluteFilePath(path)).startsWith(root);
}

// The number of the place marker (%1 to %99) at position, or 0.
int markerAt(const QString &text, int position, int *length)
{
    if (text.at(position) != QLatin1Char('%') || position + 1 >= text.size() || !text.at(position + 1).isDigit())
        return 0;
    int number = text.at(position + 1).digitValue();
    *length = 2;
    // At most two digits belong to a marker: in %123 the marker is %12 and the 3 stays as text.
    if (position + 2 < text.size() && text.at(position + 2).isDigit()) {
        number = number * 10 + text.at(position + 2).digitValue();
        *length = 3;
    }
    return number;
}

// Replaces every occurrence of the lowest-numbered place marker by the value.
QString replaceLowestMarker(const QString &text, const QString &value)
{
    // One above the largest marker, so it stands for none found.
    int lowest = 100;
    int length = 0;
    for (int i = 0; i < text.size(); ++i) {
        const int number = markerAt(text, i, &length);
        if (number > 0 && number < lowest)
            lowest = number;
    }
    if (lowest == 100)
        return text;
    QString result;
    for (int i = 0; i < text.size(); ++i) {
        if (markerAt(text, i, &length) == lowest) {
            result += value;
            i += length - 1;
        } else {
            result += text.at(i);
        }
    }
    return result;
}

} // namespace

bool PXLanguageTemplate::loadMetamodel(const QDomElement &element)
{
    QString lowerCase;
    if (!readAttribute(element, "location", QString(), m_location)
        || !readAttribute(element, "name", QString(), m_name)
        || !readAttribute(element, "extension", QString(), m_extension)
        || !readAttribute(element, "prefix", QString(), m_prefix)
        || !readAttribute(element, "separator", QStringLiteral("_"), m_separator)
        || !readAttribute(element, "lower_case_filename", QStringLiteral("false"), lowerCase))
        return false;
    m_lowerCaseFileName = lowerCase.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    m_text = element.text();
    return true;
}

QString PXLanguageTemplate::fileName(const QString &entityName) const
{
    QString result;
    if (!m_prefix.isEmpty())
        result = m_prefix + m_separator;
    result += entityName + QLatin1Char('.') + m_extension;
    if (m_lowerCaseFileName)
        result = result.toLower();
    if (!m_location.isEmpty())
        result = m_location + QLatin1Char('/') + result;
    return result;
}

QString PXLanguageTemplate::filledText(const QString &entityName) const
{
    const QString now = QDateTime::currentDateTime().toString(Qt::TextDate);
    // Each pass fills the lowest marker still left, so the order of the calls matters: %1, %2 and
    // %3 become the time, the prefix and the entity name.
    QString text = replaceLowestMarker(m_text, now);
    text = replaceLowestMarker(text, m_prefix);
    return replaceLowestMarker(text, entityName);
}

bool PXLanguageTemplate::staysInside(const QString &directory, const QString &entityName) const
{
    // The folder needs its own check: with the location ../x, a name that climbs back in can give
    // a file path inside while mkpath would still make a folder outside.
    return isInside(directory, fileName(entityName)) && isInside(directory, m_location);
}

bool PXLanguageTemplate::createFile(const QString &directory, const QString &entityName) const
{
    if (!staysInside(directory, entityName))
        return false;
    QDir(directory).mkpath(m_location);
    // A template without text makes only its folder, and that counts as success.
    if (m_text.isEmpty())
        return true;
    const QString path = directory + QLatin1Char('/') + fileName(entityName);
    const QFileInfo existing(path);
    // exists() follows a symbolic link and is false when the target is gone, so the link itself is
    // tested too.
    if (existing.exists() || existing.isSymLink())
        return false;
    const QByteArray bytes = QTextCodec::codecForLocale()->fromUnicode(filledText(entityName));
    return PXAtomicFile::createOrReport(path, bytes, directory);
}
