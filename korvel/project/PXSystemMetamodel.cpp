/*
 * Fills hash tables with the types, interactions and templates of an RTOS installation and answers
 * look-ups on them. The load goes through the files of one shared folder first, where a bad file
 * stops it, then through the platform and node-group files of the listed folders, where a bad file
 * is merely left out. The tables own what they hold: a definition filed under a key already taken
 * destroys the former one, whereas interactions of the same name are kept side by side. The
 * picture look-ups join the file name held by a definition to the installation's folder.
 */
#include "project/PXSystemMetamodel.h"

#include "project/KDMetaNodeGroup.h"
#include "project/PXDomFile.h"
#include "project/PXLog.h"
#include "project/PXMetaComponent.h"
#include "project/PXMetaEntity.h"
#include "project/PXMetaInteraction.h"
#include "project/PXMetaInteractions.h"
#include "project/PXMetaTemplate.h"
#include "project/PXMetamodelOwner.h"
#include "project/PXPlatform.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Takes ownership of the definition. The former holder of the key is destroyed, so a pointer taken
// from the table earlier must not be used after this.
template <typename Definition>
void replaceInTable(QHash<QString, Definition *> &table, const QString &key, Definition *definition)
{
    // A missing key yields a null pointer, whose deletion does nothing. This has to come before
    // the insert, which would overwrite the only pointer to the old definition.
    delete table.value(key);
    table.insert(key, definition);
}

// Reads every file of the pattern in the metamodel folders of the installation's
// folders into a new definition; one that loads is filed under its key, one that
// does not is destroyed.
template <typename Definition>
void loadDefinitions(PXSystemMetamodel *metamodel, const QString &rtosDir, const QString &pattern,
                     QHash<QString, Definition *> &table, QString PXPlatform::*key)
{
    // Folders are read in the order of the list, so when two of them define the same key the later
    // one stays in the table.
    for (const QString &folder : PXDomFile::listFolders(rtosDir)) {
        const QString dir = rtosDir + QLatin1Char('/') + folder + QStringLiteral("/metamodel");
        for (const QString &file : PXDomFile::listFiles(dir, {pattern})) {
            auto *definition = new Definition(metamodel);
            // The key is a member of PXPlatform, read from the definition only once it has loaded:
            // the type for platforms, the metaModelId for node groups.
            if (definition->loadMetamodel(dir + QLatin1Char('/') + file))
                replaceInTable(table, definition->*key, definition);
            else
                delete definition;
        }
    }
}

} // namespace

PXSystemMetamodel::PXSystemMetamodel(PXMetamodelOwner *system)
    : system(system)
{
}

PXSystemMetamodel::~PXSystemMetamodel()
{
    qDeleteAll(metaNodeGroups);
    qDeleteAll(platforms);
    // Meta entities first: their language forms take their interactions out of the table.
    qDeleteAll(metaEntities);
    qDeleteAll(templates);
    // What is still in the table here are the records that no language form has taken out with it.
    for (const QList<PXMetaInteraction *> &records : qAsConst(interactions))
        qDeleteAll(records);
}

PXAbstractReferenceProvider *PXSystemMetamodel::nodeReferenceProvider() const
{
    return system->nodeReferenceProvider();
}

QString PXSystemMetamodel::metamodelFolder(const QString &rtosDir)
{
    return rtosDir + QStringLiteral("/share/metamodel");
}

// The names come without their folder, so a caller that opens the files has to put metamodelFolder
// in front.
QStringList PXSystemMetamodel::metamodelFiles(const QString &rtosDir)
{
    return PXDomFile::listFiles(metamodelFolder(rtosDir), {QStringLiteral("*.metamodel"), QStringLiteral("*.entity")});
}

// The two cases are told apart for the user: no such folder, or a folder without the files that
// load starts from. Platform and node-group files alone do not make an installation.
QString PXSystemMetamodel::missingInstallation(const QString &rtosDir)
{
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(rtosDir));
    if (!QFileInfo(rtosDir).isDir())
        return QStringLiteral("The RTOS installation folder %1 does not exist.").arg(shown);
    if (metamodelFiles(rtosDir).isEmpty())
        return QStringLiteral("The RTOS installation folder %1 holds no meta-model: %2 has no *.metamodel or "
                              "*.entity file.")
            .arg(shown, QDir::toNativeSeparators(QDir::cleanPath(metamodelFolder(rtosDir))));
    return QString();
}

// Nothing is cleared first and nothing is rolled back: after a false, the tables still hold what
// was read before the bad file. A folder without meta-model files gives true, so
// missingInstallation has to be asked separately.
bool PXSystemMetamodel::load(const QString &rtosDir)
{
    const QString metamodelDir = metamodelFolder(rtosDir);
    for (const QString &file : metamodelFiles(rtosDir)) {
        if (!loadMetamodelFile(metamodelDir + QLatin1Char('/') + file))
            return false;
    }
    // Every platform of every folder before the first node group.
    loadDefinitions(this, rtosDir, QStringLiteral("*.platform"), platforms, &PXPlatform::type);
    loadDefinitions(this, rtosDir, QStringLiteral("*.nodegroup"), metaNodeGroups, &PXPlatform::metaModelId);
    return true;
}

bool PXSystemMetamodel::loadMetamodelFile(const QString &path)
{
    QDomDocument document;
    const PXDomFile::ParseResult parsed = PXDomFile::parse(path, document);
    if (!parsed.ok) {
        PXLog::critical(QStringLiteral("Parse error file: %1 at line %2, column %3:\n%4")
                            .arg(path).arg(parsed.line).arg(parsed.column).arg(parsed.message));
        return false;
    }
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("metamodel")) {
        PXLog::critical(QStringLiteral("The file %1 is not an metamodel file.").arg(path));
        return false;
    }
    // A file without a version counts as 1.3, which the next check refuses; a file therefore has
    // to state 1.4 or 1.6 to be read.
    const QString version = root.attribute(QStringLiteral("version"), QStringLiteral("1.3"));
    if (version != QLatin1String("1.6") && version != QLatin1String("1.4")) {
        PXLog::critical(QStringLiteral("metamodel file is for different version of Korvel."));
        return false;
    }
    for (const QDomElement &child : PXDomFile::childElements(root)) {
        if (!readMetamodelChild(child, path))
            return false;
    }
    return true;
}

// Sorts a child of the root by its tag into the reader for it. An unknown tag fails the file, and
// with it the whole load.
bool PXSystemMetamodel::readMetamodelChild(const QDomElement &child, const QString &path)
{
    const QString tag = child.tagName();
    if (tag == QLatin1String("entity") || tag == QLatin1String("metaEntity")) {
        if (!readEntity(child, new PXMetaEntity(this)))
            return false;
        // Reached only for an entity that loaded. The list takes the name of an "entity" but the
        // type of a "metaEntity": one with the name Fifo and the type hub is listed as hub, while
        // the table files it under Fifo.
        entityTypes.append(child.attribute(tag == QLatin1String("entity") ? QStringLiteral("name") : QStringLiteral("type")));
        return true;
    }
    // Components share the table of the entities, so their names compete for the same keys, but
    // they are not added to entityTypes.
    if (tag == QLatin1String("component"))
        return readEntity(child, new PXMetaComponent(this));
    if (tag == QLatin1String("interaction"))
        return readInteraction(child, path);
    if (tag == QLatin1String("template"))
        return readTemplate(child);
    PXLog::critical(QStringLiteral("Unknown tag %1 in application metamodel").arg(tag));
    return false;
}

// Owns the entity from the call on: it is either destroyed here or handed to the table.
bool PXSystemMetamodel::readEntity(const QDomElement &element, PXMetaEntity *entity)
{
    if (!entity->load(element)) {
        delete entity;
        return false;
    }
    replaceInTable(metaEntities, element.attribute(QStringLiteral("name")), entity);
    return true;
}

// Accepts a record only when its fields are complete and it involves a task or routine. Either
// failure logs the element's line and the file; missing fields get a message of their own before
// that.
bool PXSystemMetamodel::readInteraction(const QDomElement &element, const QString &path)
{
    PXMetaInteraction *record = PXMetaInteraction::fromElement(element);
    const bool complete = record->hasMandatoryFields();
    if (complete && record->involvesTaskOrRoutine())
        return addInteraction(record);
    if (!complete)
        PXLog::critical(QStringLiteral("Missing mandatory fields in interaction\n"));
    PXLog::critical(QStringLiteral("Incorrect interaction in Line %1 of file %2").arg(element.lineNumber()).arg(path));
    delete record;
    return false;
}

// Only the name and the type are mandatory; a missing language means C. The name alone is the key,
// so a later template of the same name replaces an earlier one even when its type or language
// differs.
bool PXSystemMetamodel::readTemplate(const QDomElement &element)
{
    auto *metaTemplate = new PXMetaTemplate;
    metaTemplate->name = element.attribute(QStringLiteral("name"));
    metaTemplate->type = element.attribute(QStringLiteral("type"));
    metaTemplate->extension = element.attribute(QStringLiteral("extension"));
    metaTemplate->text = element.text();
    metaTemplate->language = element.attribute(QStringLiteral("language"), QStringLiteral("c"));
    if (metaTemplate->name.isEmpty() || metaTemplate->type.isEmpty()) {
        PXLog::critical(QStringLiteral("Missing mandatory fields in template\n"));
        delete metaTemplate;
        return false;
    }
    replaceInTable(templates, metaTemplate->name, metaTemplate);
    return true;
}

// The table owns the record from here on. A name may have many records, which differ in the types
// they join or in the language form that declares them.
bool PXSystemMetamodel::addInteraction(PXMetaInteraction *interaction)
{
    if (!interaction)
        return false;
    interactions[interaction->name].append(interaction);
    return true;
}

// Matches on the owner pointer alone, so the form must not be null: null is the owner of the
// records declared without a form.
void PXSystemMetamodel::removeInteractionsOf(const PXMetaInteractions *languageForm)
{
    for (auto it = interactions.begin(); it != interactions.end();) {
        QList<PXMetaInteraction *> &records = it.value();
        // Runs backwards so that taking a record out does not move those still to be visited: of
        // three records where the first and last match, index 2 goes, 1 stays, 0 goes.
        for (int i = records.size() - 1; i >= 0; --i) {
            if (records.at(i)->owner == languageForm)
                delete records.takeAt(i);
        }
        // A name whose last record went loses its entry too. The erase already returns the next
        // entry, so the iterator advances once either way.
        it = records.isEmpty() ? interactions.erase(it) : std::next(it);
    }
}

const PXMetaInteraction *PXSystemMetamodel::interactionForm(const PXMetaInteraction *interaction,
                                                             const QString &extension) const
{
    const PXMetaInteraction *withoutForm = nullptr;
    for (const PXMetaInteraction *declared : interactions.value(interaction->name)) {
        if (!declared->joinsAs(*interaction))
            continue;
        // Only remembered, not returned, because a record further on may belong to the form of the
        // wanted language and takes precedence.
        if (!declared->owner && !withoutForm)
            withoutForm = declared;
        if (declared->owner && declared->owner->fileExtension().compare(extension, Qt::CaseInsensitive) == 0)
            return declared;
    }
    // With nothing but a declaration without a form, "c" or "C" gets that declaration and "cpp"
    // gets null.
    return extension.compare(QLatin1String("c"), Qt::CaseInsensitive) == 0 ? withoutForm : nullptr;
}

QString PXSystemMetamodel::interactionType(const QString &entityType) const
{
    const PXMetaEntity *meta = metaEntities.value(entityType);
    // An unknown entity type, a definition that is no meta-entity and one with an empty type all
    // fall back to the name given.
    return meta && meta->isMetaEntity() && !meta->type().isEmpty() ? meta->type() : entityType;
}

bool PXSystemMetamodel::isInteractionOn(const QString &callName, const QString &entityType) const
{
    const auto declared = interactions.constFind(callName);
    if (declared == interactions.cend())
        return false;
    const QString type = interactionType(entityType);
    // Compares only the object of each record, so the type that makes the call plays no part.
    return std::any_of(declared->cbegin(), declared->cend(),
                       [&type](const PXMetaInteraction *interaction) { return interaction->object == type; });
}

// The folder has to bring its slashes at both ends. A relative RTOS folder counts from the
// project: "../rtos" in /work/app gives /work/app/../rtos/share/icon/ and the file. The folder is
// asked of the system at each call, so the path follows a change of it.
QString PXSystemMetamodel::installationPath(const QString &folder, const QString &file) const
{
    QString rtosDir = system->rtosDirValue();
    if (QDir::isRelativePath(rtosDir))
        rtosDir = system->projectDirectory() + QLatin1Char('/') + rtosDir;
    return rtosDir + folder + file;
}

QString PXSystemMetamodel::nodeSvgPath(const QString &platformType) const
{
    const PXPlatform *platform = platforms.value(platformType);
    return platform ? installationPath(QStringLiteral("/share/svg/"), platform->svgPath) : QString();
}

QString PXSystemMetamodel::nodeIconPath(const QString &platformType) const
{
    return definitionIconPath(platforms.value(platformType));
}

QString PXSystemMetamodel::nodeGroupIconPath(const QString &metaModelId) const
{
    return definitionIconPath(metaNodeGroups.value(metaModelId));
}

// An unknown type gives an empty path, while a known type that names no icon gets the one built
// into the program's resources.
QString PXSystemMetamodel::definitionIconPath(const PXPlatform *definition) const
{
    if (!definition)
        return QString();
    if (definition->iconPath.isEmpty())
        return QStringLiteral(":/icons/node.png");
    return installationPath(QStringLiteral("/share/icon/"), definition->iconPath);
}

QString PXSystemMetamodel::entitySvgPath(const QString &entityType) const
{
    const PXMetaEntity *entity = metaEntities.value(entityType);
    return entity ? installationPath(QStringLiteral("/share/svg/"), entity->svgPath()) : QString();
}

QString PXSystemMetamodel::entityIconPath(const QString &entityType) const
{
    const PXMetaEntity *entity = metaEntities.value(entityType);
    return entity ? installationPath(QStringLiteral("/share/icon/"), entity->iconPath()) : QString();
}
