#include "PXBody.h"

#include "PXDomFile.h"
#include "PXLog.h"
#include "PXSystem.h"

PXBody::PXBody(PXSystem *system)
    : m_system(system)
{
}

void PXBody::addSourceFile(const QString &file)
{
    m_sourceFiles.append(file);
    emit m_system->bodyAddedSourceFile(this, file);
}

bool PXBody::removeSourceFile(const QString &file)
{
    if (!m_sourceFiles.removeAll(file))
        return false;
    emit m_system->bodyRemovedSourceFile(this, file);
    return true;
}

QDomElement PXBody::save(QDomDocument &document) const
{
    QDomElement element = document.createElement(QStringLiteral("body"));
    element.setAttribute(QStringLiteral("name"), m_name);
    element.setAttribute(QStringLiteral("entryPoint"), m_entryPoint);
    element.setAttribute(QStringLiteral("type"), m_type);
    QDomElement files = document.createElement(QStringLiteral("sourceFiles"));
    for (const QString &file : m_sourceFiles) {
        QDomElement sourceFile = document.createElement(QStringLiteral("sourceFile"));
        sourceFile.setAttribute(QStringLiteral("value"), file);
        files.appendChild(sourceFile);
    }
    element.appendChild(files);
    return element;
}

bool PXBody::load(const QDomElement &element)
{
    m_name = element.attribute(QStringLiteral("name"));
    if (m_name.isEmpty()) {
        PXLog::critical(QStringLiteral("<entryPoint> misses attribute displayText"));
        return false;
    }
    m_entryPoint = element.attribute(QStringLiteral("entryPoint"));
    if (m_entryPoint.isEmpty())
        m_entryPoint = element.attribute(QStringLiteral("functionName"));
    if (m_entryPoint.isEmpty()) {
        PXLog::critical(QStringLiteral("<entryPoint> misses attribute functionName"));
        return false;
    }
    m_type = element.attribute(QStringLiteral("type"));
    if (m_type.isEmpty()) {
        PXLog::critical(QStringLiteral("<entryPoint> misses attribute type"));
        return false;
    }
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (child.tagName() != QLatin1String("sourceFiles") || !loadSourceFiles(child))
            return false;
    }
    return true;
}

bool PXBody::loadSourceFiles(const QDomElement &element)
{
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (child.tagName() != QLatin1String("sourceFile"))
            return false;
        const QString value = child.attribute(QStringLiteral("value"));
        if (value.isEmpty()) {
            PXLog::critical(QStringLiteral("<sourceFile> misses attribute value"));
            return false;
        }
        m_sourceFiles.append(value);
    }
    return true;
}
