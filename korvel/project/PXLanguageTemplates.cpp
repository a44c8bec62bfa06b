/*
 * Builds the templates and interaction definitions of one language from its meta-model element,
 * and creates source files from the templates. New entities and new entry points share
 * createTemplateFiles(); they differ in the name used and in who receives the file names. Loading
 * stops at the first bad element and keeps what was read before it, which the destructor frees
 * with the rest.
 */
#include "project/PXLanguageTemplates.h"

#include "project/PXBody.h"
#include "project/PXDomFile.h"
#include "project/PXEntity.h"
#include "project/PXLanguageTemplate.h"
#include "project/PXLog.h"
#include "project/PXMetaEntity.h"
#include "project/PXMetaInteractions.h"
#include "project/PXMetamodelOwner.h"
#include "project/PXSystemMetamodel.h"

PXLanguageTemplates::PXLanguageTemplates(PXMetaEntity *owner)
    : m_owner(owner)
{
}

PXLanguageTemplates::~PXLanguageTemplates()
{
    qDeleteAll(m_templates);
    qDeleteAll(m_interactions);
}

bool PXLanguageTemplates::loadMetamodel(const QDomElement &element)
{
    m_displayText = element.attribute(QStringLiteral("displayText"));
    if (m_displayText.isEmpty()) {
        PXLog::critical(QStringLiteral("<language_templates> misses attribute displayText"));
        return false;
    }
    m_language = element.attribute(QStringLiteral("language"));
    if (m_language.isEmpty()) {
        PXLog::critical(QStringLiteral("<language_templates> misses attribute language"));
        return false;
    }
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("language_template")) {
            if (!loadTemplate(child))
                return false;
        } else if (tag == QLatin1String("file_templates")) {
            if (!loadFileTemplates(child))
                return false;
        } else if (tag == QLatin1String("interactions")) {
            auto *interactions = new PXMetaInteractions(m_owner);
            if (!interactions->loadMetamodel(child)) {
                // Not in the list yet, so the destructor would not free it.
                delete interactions;
                return false;
            }
            m_interactions.append(interactions);
        } else {
            // Logged only as a warning, yet an unknown tag fails the whole load.
            PXLog::warning(QStringLiteral("Unknown entity attribute %1").arg(tag));
            return false;
        }
    }
    return true;
}

bool PXLanguageTemplates::loadFileTemplates(const QDomElement &element)
{
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (child.tagName() != QLatin1String("file_template")) {
            PXLog::warning(QStringLiteral("Unknown entity attribute %1").arg(child.tagName()));
            return false;
        }
        if (!loadTemplate(child))
            return false;
    }
    return true;
}

bool PXLanguageTemplates::loadTemplate(const QDomElement &element)
{
    auto *fileTemplate = new PXLanguageTemplate;
    if (!fileTemplate->loadMetamodel(element)) {
        delete fileTemplate;
        return false;
    }
    // Added only once loaded, so the list holds no half-read template and owns each one it holds.
    m_templates.append(fileTemplate);
    return true;
}

// The result does not tell whether files were written: a template that was skipped, or whose file
// already existed, still gives true.
bool PXLanguageTemplates::createFiles(PXEntity *entity, const QString &entityName)
{
    createTemplateFiles(entityName, [entity](const QString &file) { entity->addSourceFile(file); });
    return true;
}

bool PXLanguageTemplates::createEntryPointFile(PXEntity *, PXBody *body)
{
    if (!body)
        return false;
    createTemplateFiles(body->name(), [body](const QString &file) { body->addSourceFile(file); });
    return true;
}

void PXLanguageTemplates::createTemplateFiles(const QString &name, const std::function<void(const QString &)> &addFile)
{
    const QString projectDirectory = m_owner->metamodel()->system->projectDirectory();
    for (const PXLanguageTemplate *fileTemplate : qAsConst(m_templates)) {
        // A name that would lead out of the project is neither created nor listed.
        if (!fileTemplate->staysInside(projectDirectory, name))
            continue;
        // The result is not used because false also means that the file already exists, and such a
        // file still has to be listed as a source.
        fileTemplate->createFile(projectDirectory, name);
        addFile(fileTemplate->fileName(name));
    }
}
