#pragma once

#include <QDomElement>
#include <QList>
#include <QString>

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

    QString displayText() const { return m_displayText; }
    QString language() const { return m_language; }
    const QList<PXLanguageTemplate *> &templates() const { return m_templates; }
    const QList<PXMetaInteractions *> &interactions() const { return m_interactions; }

private:
    bool loadTemplate(const QDomElement &element);

    PXMetaEntity *m_owner;
    QList<PXMetaInteractions *> m_interactions;
    QList<PXLanguageTemplate *> m_templates;
    QString m_displayText;
    QString m_language;
};
