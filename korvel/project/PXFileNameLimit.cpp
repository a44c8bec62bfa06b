#include "project/PXFileNameLimit.h"

#include "files/AtomicFile.h"

#include "project/KDMetaNodeGroup.h"
#include "project/KDNodeGroup.h"
#include "project/PXLanguageTemplate.h"
#include "project/PXLanguageTemplates.h"
#include "project/PXMetaEntity.h"
#include "project/PXNode.h"
#include "project/PXPlatform.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"

#include <QFileInfo>

namespace PXFileNameLimit {

namespace {

const QString nameKey = QStringLiteral("name");

// The name with fixed text before and after it.
FileName around(const QString &before, const QString &after)
{
    return [before, after](const QString &name) { return before + name + after; };
}

// The file written beside the one that fileName makes while the designer
// writes it (the templates' sources, the source editor's saves, the project's files).
FileName replacedBeside(const FileName &fileName)
{
    return [fileName](const QString &name) {
        return QString::fromUtf8(AtomicFile::temporaryName(fileName(name).toUtf8()));
    };
}

// What the build makes from the name of a node (<before><name><after>): its
// output folder, its definition, its data header and its object file.
QList<FileName> builtNodeFileNames(const QString &before, const QString &after, const PXPlatform *platform)
{
    const bool xmos = platform && platform->name == QLatin1String("xmos");
    const QString dataHeader = xmos ? QStringLiteral("_core0_data.h") : QStringLiteral("_data.h");
    return {around(before, after), around(QStringLiteral("tmp") + before, after + QStringLiteral(".xml")),
            around(QStringLiteral("L1_") + before, after + QStringLiteral("_node.o")),
            around(QStringLiteral("L1_") + before, after + dataHeader)};
}

// The source of a node or node group that its platform's template makes,
// Source/<name>/<name>.<extension>, and the temporary file that writes it.
QList<FileName> templateSourceFileNames(const PXPlatform *definition)
{
    if (!definition || definition->templateExtension.isEmpty())
        return {};
    const FileName source = around(QString(), QLatin1Char('.') + definition->templateExtension);
    return {source, replacedBeside(source)};
}

QString groupName(const PXNode *node)
{
    return node->nodeGroup()->value(nameKey);
}

// The name shown in a message: a long one cut short.
QString shown(const QString &name)
{
    const int shownLength = 40;
    return name.size() <= shownLength ? name : name.left(shownLength) + QStringLiteral("...");
}

} // namespace

QList<FileName> nodeFileNames(const PXNode *node)
{
    if (node->nodeGroup()) {
        // A member is built under its group's name; its sources are its group's.
        const QString builtAs = groupName(node) + QStringLiteral("_ngs_");
        QList<FileName> names = builtNodeFileNames(builtAs, QString(), node->platform());
        return names << around(QString(), QStringLiteral(".c"));
    }
    QList<FileName> names = builtNodeFileNames(QString(), QString(), node->platform());
    return names << templateSourceFileNames(node->platform()) << around(QString(), QStringLiteral(".c"));
}

QList<FileName> nodeGroupFileNames(const KDNodeGroup *group)
{
    const PXSystem *system = group->system();
    const PXPlatform *definition = system ? system->metamodel()->metaNodeGroups.value(group->metaModelId()) : nullptr;
    QList<FileName> names{around(QString(), QString()), around(QStringLiteral("tmp"), QStringLiteral(".xml"))};
    names << templateSourceFileNames(definition);
    for (const PXNode *member : group->nodes())
        names << builtNodeFileNames(QString(), QStringLiteral("_ngs_") + member->value(nameKey), member->platform());
    return names;
}

QList<FileName> entityFileNames(const PXMetaEntity *type)
{
    QList<FileName> names;
    if (!type)
        return names;
    for (const PXLanguageTemplates *language : type->languageBindings()) {
        for (const PXLanguageTemplate *fileTemplate : language->templates()) {
            const FileName source = [fileTemplate](const QString &name) {
                return QFileInfo(fileTemplate->fileName(name)).fileName();
            };
            names << source << replacedBeside(source);
        }
    }
    return names;
}

QList<FileName> projectFileNames()
{
    QList<FileName> names;
    for (const char *suffix : {".tnx", ".system", ".system.topology.map", ".system.application.map"}) {
        const FileName file = around(QString(), QLatin1String(suffix));
        names << file << replacedBeside(file);
    }
    return names;
}

QList<FileName> sourceFileNames()
{
    const FileName file = around(QString(), QString());
    return {file, replacedBeside(file)};
}

QString refusal(const QString &kind, const QString &name, const QList<FileName> &fileNames)
{
    int longest = 0;
    QString longestShown;
    for (const FileName &fileName : fileNames) {
        const int bytes = fileName(name).toUtf8().size();
        if (bytes > longest) {
            longest = bytes;
            longestShown = fileName(QStringLiteral("<name>"));
        }
    }
    if (longest <= maximumBytes)
        return QString();
    const int nameBytes = int(name.toUtf8().size());
    return QStringLiteral("The %1 name %2 is too long (%3 bytes): the longest file name made from it, %4, would "
                          "have %5 bytes, and a file name can have at most %6. The name can have at most %7 bytes.")
        .arg(kind, shown(name), QString::number(nameBytes), longestShown, QString::number(longest),
             QString::number(maximumBytes), QString::number(qMax(0, maximumBytes - (longest - nameBytes))));
}

} // namespace PXFileNameLimit
