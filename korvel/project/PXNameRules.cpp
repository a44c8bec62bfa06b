/*
 * Checks names against the naming rules, for one proposed memory group or for a whole system.
 * firstBreach() runs the checks in a fixed order and stops at the first Breach whose why is not
 * empty; an empty one means that the check found nothing. A breach gives role, name and
 * occurrence, so that a caller can find the element in the system's lists. memoryGroupRefusal()
 * serves both a new name and the scan of existing groups.
 */
#include "project/PXNameRules.h"

#include "project/KDNodeGroup.h"
#include "project/PXEntity.h"
#include "project/PXGroup.h"
#include "project/PXNode.h"
#include "project/PXSystem.h"

#include <QHash>
#include <QSet>

namespace {

using Breach = PXNameRules::Breach;

// Only A to Z and a to z count; QChar::isLetter() would also accept accented letters and other
// scripts.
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

// How many objects of the list before the one at index carry its name.
template <class Object>
int occurrence(const QList<Object *> &objects, int index)
{
    // For the names a, b, a, index 2 gives 1: one earlier object is also named a.
    int earlier = 0;
    for (int i = 0; i < index; ++i)
        earlier += name(objects.at(i)) == name(objects.at(index)) ? 1 : 0;
    return earlier;
}

template <class Object>
Breach notAnIdentifierIn(const QList<Object *> &objects, const QString &role)
{
    for (int i = 0; i < objects.size(); ++i) {
        const QString named = name(objects.at(i));
        if (!PXNameRules::isIdentifier(named))
            return Breach{notAnIdentifier(role, named), role, named, occurrence(objects, i)};
    }
    return Breach();
}

Breach identifierBreach(const PXSystem *system)
{
    // Groups are tested first, then nodes, then entities, and the first bad name ends the search.
    // Memory groups are absent because they follow a looser rule, applied in memoryGroupBreach().
    Breach breach = notAnIdentifierIn(system->nodeGroups(), QStringLiteral("node group"));
    if (breach.why.isEmpty())
        breach = notAnIdentifierIn(system->nodes(), QStringLiteral("node"));
    if (breach.why.isEmpty())
        breach = notAnIdentifierIn(system->entities(), QStringLiteral("entity"));
    return breach;
}

// The name under which the generator builds a node: a member of a node group
// is built as <group>_ngs_<node>, which a top-level node can also be named.
QString builtName(const PXNode *node)
{
    return node->nodeGroup() ? name(node->nodeGroup()) + QStringLiteral("_ngs_") + name(node) : name(node);
}

Breach nodeBreach(const PXSystem *system)
{
    const QList<PXNode *> &nodes = system->nodes();
    QHash<QString, const PXNode *> built;
    for (int i = 0; i < nodes.size(); ++i) {
        const PXNode *node = nodes.at(i);
        const PXNode *other = built.value(builtName(node));
        if (!other) {
            built.insert(builtName(node), node);
            continue;
        }
        // Equal full names mean a plain duplicate; otherwise the message gives both names and the
        // built one, since neither name shows the clash by itself.
        const QString why = other->fullName() == node->fullName()
            ? QStringLiteral("Two nodes are named %1.").arg(node->fullName())
            : QStringLiteral("The nodes %1 and %2 would both be built as the node %3.")
                  .arg(other->fullName(), node->fullName(), builtName(node));
        // The occurrence is counted over bare names, whatever the group: with g:n, h:n and h:n,
        // the third node clashes and gets occurrence 2.
        return Breach{why, QStringLiteral("node"), name(node), occurrence(nodes, i)};
    }
    return Breach();
}

// The first name that a second object of the list carries too; empty when none.
template <class Object>
QString nameGivenTwice(const QList<Object *> &objects)
{
    QSet<QString> seen;
    for (const Object *object : objects) {
        if (seen.contains(name(object)))
            return name(object);
        seen.insert(name(object));
    }
    return QString();
}

Breach nodeGroupBreach(const PXSystem *system)
{
    const QString twice = nameGivenTwice(system->nodeGroups());
    // The scan stops at the second holder of the name, so exactly one earlier element has it and
    // the occurrence is 1.
    if (!twice.isEmpty())
        return Breach{QStringLiteral("Two node groups are named %1.").arg(twice), QStringLiteral("node group"), twice, 1};
    QSet<QString> groups;
    for (const KDNodeGroup *group : system->nodeGroups())
        groups.insert(name(group));
    for (const PXNode *node : system->nodes()) {
        // Only top-level nodes are compared, because a member is built under its group's prefix.
        // Group names are known to be unique by now, so occurrence 0 is the one meant.
        if (!node->nodeGroup() && groups.contains(name(node)))
            return Breach{QStringLiteral("The node group %1 has the name of a node.").arg(name(node)),
                          QStringLiteral("node group"), name(node), 0};
    }
    return Breach();
}

Breach entityBreach(const PXSystem *system)
{
    const QString twice = nameGivenTwice(system->entities());
    if (twice.isEmpty())
        return Breach();
    return Breach{QStringLiteral("Two entities are named %1.").arg(twice), QStringLiteral("entity"), twice, 1};
}

Breach memoryGroupBreach(const PXSystem *system)
{
    for (const KDMemoryGroup *group : system->memoryGroups()) {
        // A null system leaves out the two lookups, as memoryGroup() would find the very group
        // under test. The entity lookup is then made separately below.
        QString why = PXNameRules::memoryGroupRefusal(nullptr, group->name());
        if (why.isEmpty() && system->entity(group->name()))
            why = QStringLiteral("The memory group %1 has the name of an entity.").arg(group->name());
        if (!why.isEmpty())
            return Breach{why, QStringLiteral("memory group"), group->name(), 0};
    }
    return Breach();
}

} // namespace

bool PXNameRules::isIdentifier(const QString &name)
{
    // The empty test has to come first, as at(0) needs at least one character.
    if (name.isEmpty() || !isAsciiLetter(name.at(0)))
        return false;
    for (const QChar c : name) {
        if (!isAsciiLetter(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

bool PXNameRules::isMemoryGroupWord(const QString &name)
{
    for (const QChar c : name) {
        if (!isAsciiLetter(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('_'))
            return false;
    }
    // An empty name passes the loop untouched, so it is refused here. Unlike isIdentifier(), this
    // accepts 2nd_pool and _pool.
    return !name.isEmpty();
}

QString PXNameRules::memoryGroupRefusal(const PXSystem *system, const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("A memory group needs a name.");
    if (!isMemoryGroupWord(name))
        return QStringLiteral("The memory group name \"%1\" cannot be used: a name holds only letters, digits and _.")
            .arg(name);
    if (PXEntity::isUngroupedValue(name))
        return QStringLiteral("The memory group name \"%1\" cannot be used: it stands for an entity in no memory group.")
            .arg(name);
    if (system && system->memoryGroup(name))
        return QStringLiteral("A memory group is named %1 already.").arg(name);
    if (system && system->entity(name))
        return QStringLiteral("The memory group %1 has the name of an entity.").arg(name);
    return QString();
}

PXNameRules::Breach PXNameRules::firstBreach(const PXSystem *system)
{
    // The order decides what is reported when several rules are broken: a name that is no
    // identifier comes before a duplicate, and a group sharing its name with a node comes before
    // two nodes that clash.
    for (Breach (*check)(const PXSystem *) :
         {identifierBreach, nodeGroupBreach, nodeBreach, entityBreach, memoryGroupBreach}) {
        const Breach breach = check(system);
        if (!breach.why.isEmpty())
            return breach;
    }
    return Breach();
}
