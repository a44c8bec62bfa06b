#pragma once

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class KDMetaNodeGroup;
class PXAbstractReferenceProvider;
class PXMetaEntity;
class PXMetaInteractions;
class PXMetamodelOwner;
class PXPlatform;
struct PXMetaInteraction;
struct PXMetaTemplate;

// The meta-model of one open system: the entity, component and platform types of
// its RTOS installation, the interactions between entity types and the source
// templates, with the look-ups of the types' pictures.
class PXSystemMetamodel
{
public:
    explicit PXSystemMetamodel(PXMetamodelOwner *system);
    ~PXSystemMetamodel();
    PXSystemMetamodel(const PXSystemMetamodel &) = delete;
    PXSystemMetamodel &operator=(const PXSystemMetamodel &) = delete;

    // Reads the installation at the absolute path; false when a meta-model file is bad.
    bool load(const QString &rtosDir);
    // The folder of the installation's meta-model files, and their names in the
    // order in which load reads them (none when the folder does not exist).
    static QString metamodelFolder(const QString &rtosDir);
    static QStringList metamodelFiles(const QString &rtosDir);
    // Why the folder is no installation: it does not exist, or holds no
    // meta-model file. Empty when it holds one.
    static QString missingInstallation(const QString &rtosDir);
    bool addInteraction(PXMetaInteraction *interaction);
    // Destroys the interactions declared by a language form that is going away.
    void removeInteractionsOf(const PXMetaInteractions *languageForm);
    // The declaration of the interaction (of its name, between the same types
    // and for the same service) in the form of the language whose sources have
    // that extension: the one its interaction templates declare or, for C, one
    // declared without a language form, whose call is C's. Null when the
    // language has none.
    const PXMetaInteraction *interactionForm(const PXMetaInteraction *interaction, const QString &extension) const;
    // The type under which interactions name entities of the entity type: the
    // type of its meta-entity ("hub" for a Fifo), else the entity type itself.
    QString interactionType(const QString &entityType) const;
    // Whether a call of that name is an interaction that acts on entities of the entity type.
    bool isInteractionOn(const QString &callName, const QString &entityType) const;

    QString nodeSvgPath(const QString &platformType) const;
    QString nodeIconPath(const QString &platformType) const;
    QString nodeGroupIconPath(const QString &metaModelId) const;
    QString entitySvgPath(const QString &entityType) const;
    QString entityIconPath(const QString &entityType) const;

    PXAbstractReferenceProvider *nodeReferenceProvider() const;

    QHash<QString, PXPlatform *> platforms;
    QHash<QString, PXMetaEntity *> metaEntities;
    QHash<QString, KDMetaNodeGroup *> metaNodeGroups;
    QStringList entityTypes;
    QHash<QString, QList<PXMetaInteraction *>> interactions;
    QHash<QString, PXMetaTemplate *> templates;
    PXMetamodelOwner *system;

private:
    bool loadMetamodelFile(const QString &path);
    bool readMetamodelChild(const QDomElement &child, const QString &path);
    bool readEntity(const QDomElement &element, PXMetaEntity *entity);
    bool readInteraction(const QDomElement &element, const QString &path);
    bool readTemplate(const QDomElement &element);
    QString installationPath(const QString &folder, const QString &file) const;
    // The icon of a platform or node-group type; the node icon when it names none.
    QString definitionIconPath(const PXPlatform *definition) const;
};
