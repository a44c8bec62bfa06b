#include "project/PXNameRules.h"

#include "project/KDNodeGroup.h"
#include "project/PXEntity.h"
#include "project/PXNode.h"
#include "project/PXSystem.h"

#include <QHash>

namespace PXNameRules {

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

QString name(const PXObject *object)
{
    return object->value(QStringLiteral("name"));
}

QString notAnIdentifier(const QString &kind, const QString &name)
{
    return QStringLiteral("The %1 name \"%2\" cannot be used: a name begins with a letter and holds only "
                          "letters, digits and _.").arg(kind, name);
}

QString identifierBreach(const PXSystem *system)
{
    for (const KDNodeGroup *group : system->nodeGroups()) {
        if (!isIdentifier(name(group)))
            return notAnIdentifier(QStringLiteral("node group"), name(group));
    }
    for (const PXNode *node : system->nodes()) {
        if (!isIdentifier(name(node)))
            return notAnIdentifier(QStringLiteral("node"), node->fullName());
    }
    for (const PXEntity *entity : system->entities()) {
        if (!isIdentifier(name(entity)))
            return notAnIdentifier(QStringLiteral("entity"), name(entity));
    }
    return QString();
}

// The name under which the generator builds a node: a member of a node group
// is built as <group>_ngs_<node>, which a top-level node can also be named.
QString builtName(const PXNode *node)
{
    return node->nodeGroup() ? name(node->nodeGroup()) + QStringLiteral("_ngs_") + name(node) : name(node);
}

QString nodeBreach(const PXSystem *system)
{
    QHash<QString, const PXNode *> built;
    for (const PXNode *node : system->nodes()) {
        const PXNode *other = built.value(builtName(node));
        if (other && other->fullName() == node->fullName())
            return QStringLiteral("Two nodes are named %1.").arg(node->fullName());
        if (other)
            return QStringLiteral("The nodes %1 and %2 would both be built as the node %3.")
                .arg(other->fullName(), node->fullName(), builtName(node));
        built.insert(builtName(node), node);
    }
    return QString();
}

QString nodeGroupBreach(const PXSystem *system)
{
    QHash<QString, const KDNodeGroup *> groups;
    for (const KDNodeGroup *group : system->nodeGroups()) {
        if (groups.contains(name(group)))
            return QStringLiteral("Two node groups are named %1.").arg(name(group));
        groups.insert(name(group), group);
    }
    for (const PXNode *node : system->nodes()) {
        if (!node->nodeGroup() && groups.contains(name(node)))
            return QStringLiteral("The node group %1 has the name of a node.").arg(name(node));
    }
    return QString();
}

QString entityBreach(const PXSystem *system)
{
    QHash<QString, const PXEntity *> entities;
    for (const PXEntity *entity : system->entities()) {
        if (entities.contains(name(entity)))
            return QStringLiteral("Two entities are named %1.").arg(name(entity));
        entities.insert(name(entity), entity);
    }
    return QString();
}

} // namespace

bool isIdentifier(const QString &name)
{
    if (name.isEmpty() || !isAsciiLetter(name.at(0)))
        return false;
    for (const QChar c : name) {
        if (!isAsciiLetter(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

QString firstBreach(const PXSystem *system)
{
    for (QString (*check)(const PXSystem *) : {identifierBreach, nodeGroupBreach, nodeBreach, entityBreach}) {
        const QString breach = check(system);
        if (!breach.isEmpty())
            return breach;
    }
    return QString();
}

} // namespace PXNameRules
