#pragma once

#include <QDomElement>
#include <QList>
#include <QString>

#include <functional>

class PXBody;
class PXEntity;
class PXLanguageTemplate;
class PXMetaEntity;
class PXMetaInteractions;

// The templates of one language of an entity or component type: the source files
// made for a new entity or entry point, and how interaction calls are written.
class PXLanguageTemplates
{
public:
    explicit PXLanguageTemplates(PXMetaEntity *owner);
    virtual ~PXLanguageTemplates();
    PXLanguageTemplates(const PXLanguageTemplates &) = delete;
    PXLanguageTemplates &operator=(const PXLanguageTemplates &) = delete;

    bool loadMetamodel(const QDomElement &element);
    bool loadFileTemplates(const QDomElement &element);
    // Creates every template's file in the project folder for the entity name (an
    // existing file is kept) and adds each file name to the entity's source files.
    bool createFiles(PXEntity *entity, const QString &entityName);
    // The same for a new entry point: files named after the body, added to it.
    bool createEntryPointFile(PXEntity *entity, PXBody *body);

    QString displayText() const { return m_displayText; }
    QString language() const { return m_language; }
    const QList<PXLanguageTemplate *> &templates() const { return m_templates; }
    const QList<PXMetaInteractions *> &interactions() const { return m_interactions; }

private:
    bool loadTemplate(const QDomElement &element);
    // Creates every template's file for the name and hands each file name on.
    void createTemplateFiles(const QString &name, const std::function<void(const QString &)> &addFile);

    PXMetaEntity *m_owner;
    QList<PXMetaInteractions *> m_interactions;
    QList<PXLanguageTemplate *> m_templates;
    QString m_displayText;
    QString m_language;
};
