#include "PXMetaComponent.h"

#include "PXDomFile.h"
#include "PXMetaComponentTemplate.h"

PXMetaComponent::PXMetaComponent(PXSystemMetamodel *metamodel)
    : PXMetaEntity(metamodel)
{
}

PXMetaComponent::~PXMetaComponent()
{
    qDeleteAll(m_templates);
}

bool PXMetaComponent::load(const QDomElement &element)
{
    setType(element.attribute(QStringLiteral("name")));
    readPictures(element);
    m_hasVersion = element.hasAttribute(QStringLiteral("version"));
    if (m_hasVersion) {
        m_componentVersion = element.attribute(QStringLiteral("version"));
        m_versionDefine = element.attribute(QStringLiteral("versionDefine"), QStringLiteral("0x0"));
    }
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("attribute")) {
            readAttribute(child);
        } else if (tag == QLatin1String("code")) {
            readCode(child);
        } else if (tag == QLatin1String("language_bindings")) {
            if (!loadLanguageBindings(child))
                return false;
        } else {
            return rejectChild(child);
        }
        applyUniqueRule(child);
    }
    return checkNameRule();
}

void PXMetaComponent::readCode(const QDomElement &code)
{
    auto *codeTemplate = new PXMetaComponentTemplate;
    codeTemplate->load(code);
    const QString key = code.attribute(QStringLiteral("name"));
    delete m_templates.value(key);
    m_templates.insert(key, codeTemplate);
}
