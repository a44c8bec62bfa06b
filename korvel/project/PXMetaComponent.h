/*
 * Adds a version and code templates to the entity type it derives from; load fills the definition,
 * which the two system XML methods then rely on.
 */
#pragma once

#include "project/PXMetaEntity.h"

#include <QHash>

struct PXMetaComponentTemplate;

// The definition of a component type: an entity type with a version and named
// code templates.
class PXMetaComponent : public PXMetaEntity
{
public:
    explicit PXMetaComponent(PXSystemMetamodel *metamodel);
    ~PXMetaComponent() override;

    bool load(const QDomElement &element) override;
    void loadSystemXml(PXEntity *entity, const QDomElement &element) override;
    void saveSystemXml(PXEntity *entity, QDomElement &element) override;

    const QHash<QString, PXMetaComponentTemplate *> &templates() const { return m_templates; }
    bool hasVersion() const { return m_hasVersion; }
    QString componentVersion() const { return m_componentVersion; }
    QString versionDefine() const { return m_versionDefine; }

private:
    void readCode(const QDomElement &code);

    // Owned: the destructor deletes the templates, so a user of templates() must not.
    QHash<QString, PXMetaComponentTemplate *> m_templates;
    bool m_hasVersion = false;
    // This and m_versionDefine stay empty while m_hasVersion is false.
    QString m_componentVersion;
    QString m_versionDefine;
};
