/*
 * Reads a system description from its XML document into a PXSystem, and builds from the system the
 * text of the document and of environment.mk. The read is a chain of steps in a fixed order, from
 * root to RTOS folder, children, validity and names, and the first step that fails ends it. The
 * class keeps no state but the pointer to the system, so whatever a step learns is put there at
 * once. For writing, the two refusal methods give the reason against a save as text, empty when
 * there is none, while document and environment only build bytes; writeEnvironment alone puts a
 * file on disk.
 */
#include "project/PXSystemFile.h"

#include "project/KDNodeGroup.h"
#include "project/PXAtomicFile.h"
#include "project/PXBody.h"
#include "project/PXDomFile.h"
#include "project/PXEntity.h"
#include "project/PXGroup.h"
#include "project/PXHelpCollection.h"
#include "project/PXKnownFiles.h"
#include "project/PXLink.h"
#include "project/PXLog.h"
#include "project/PXMakefileText.h"
#include "project/PXNameRules.h"
#include "project/PXNode.h"
#include "project/PXProject.h"
#include "project/PXPrompt.h"
#include "project/PXSettings.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"
#include "project/PXXmlFile.h"
#include "project/PXXmlLayout.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace {

// Matched as exact text, not by order: 1.4.1 and 1.4 each need their own entry.
const QStringList acceptedVersions{QStringLiteral("2.0.0"), QStringLiteral("1.8.0"), QStringLiteral("1.6.0"),
                                   QStringLiteral("1.4.2"), QStringLiteral("1.4.1"), QStringLiteral("1.4")};
// Set on the root by document(), whichever version was read. It has to stay among
// acceptedVersions, or a saved document could not be read back.
const QString writtenVersion = QStringLiteral("1.8.0");
// Where the RTOS is looked for when a document names no folder.
const QString defaultRtosDir = QStringLiteral("/opt/Korvel/RTOS");

} // namespace

PXSystemFile::PXSystemFile(PXSystem *system)
    : m_system(system)
{
}

// False at the first step that fails. What earlier steps put into the system stays there, so the
// caller must not take a failed system for an empty one.
bool PXSystemFile::read(const QString &path, const QString &rtosDirOverride) const
{
    QDomDocument document;
    QByteArray bytes;
    FileVersion version;
    if (!PXDomFile::parseOrReport(path, document, &bytes, &version))
        return false;
    // The version comes from the same call that gave the bytes, so what is noted belongs to the
    // text parsed here and not to a later state of the file.
    m_system->knownFiles()->note(path, version);
    m_system->setDocumentLayout(PXXmlLayout::read(bytes));
    const QDomElement root = document.documentElement();
    // The order matters: the meta-model loaded by readRtosDir defines the node types that
    // readChildren meets, and the name rules are checked on the system's objects, so they come
    // after all of them are in.
    return isReadableRoot(root) && readRtosDir(root, rtosDirOverride) && readChildren(root) && m_system->isValid()
        && namesFollowTheRules(path, root);
}

bool PXSystemFile::isReadableRoot(const QDomElement &root) const
{
    if (root.tagName() != QLatin1String("system")) {
        PXLog::critical(QStringLiteral("The file is not an system xml file."));
        return false;
    }
    // A root without a version attribute counts as 1.3, which is not in the list, so it is refused
    // like any other unknown version.
    if (!acceptedVersions.contains(root.attribute(QStringLiteral("version"), QStringLiteral("1.3")))) {
        PXLog::critical(QStringLiteral("Project is for a different version of Korvel."));
        return false;
    }
    return true;
}

bool PXSystemFile::readRtosDir(const QDomElement &root, const QString &rtosDirOverride) const
{
    // The test is for null, not for empty: an override that is empty but not null is used and then
    // refused below. The default folder likewise stands in only for an absent attribute;
    // rtosDir="" stays empty and is refused.
    const QString rtosDir = rtosDirOverride.isNull()
        ? root.attribute(QStringLiteral("rtosDir"), defaultRtosDir) : rtosDirOverride;
    // Set before it is judged, so that the project settings show the folder to mend.
    m_system->setValue(QStringLiteral("rtosDir"), rtosDir);
    m_system->setValue(QStringLiteral("systemVersion"), root.attribute(QStringLiteral("systemVersion")));
    if (rtosDir.isEmpty()) {
        PXLog::critical(QStringLiteral("The system description names no RTOS folder."));
    } else if (!PXMakefileText::isSafePath(rtosDir)) {
        // The folder also goes into environment.mk, so a path that environmentRefusal would turn
        // down is refused here, before anything is loaded from it.
        PXLog::critical(PXMakefileText::rtosDirRefusal(rtosDir));
    } else if (m_system->metamodel()->load(m_system->resolvedRtosDir())) {
        m_system->helpCollection()->open(m_system->resolvedRtosDir());
        return true;
    }
    // All three failures end here: no folder named, a path refused, or a meta-model that did not
    // load.
    m_system->noteRtosDirMayMend();
    return false;
}

// Takes the children in document order and stops at the first that fails; those before it are
// already in the system.
bool PXSystemFile::readChildren(const QDomElement &root) const
{
    for (const QDomElement &child : PXDomFile::childElements(root)) {
        const QString tag = child.tagName();
        bool read = true;
        if (tag == QLatin1String("node")) {
            read = readObject(child, &PXSystem::addNode);
        } else if (tag == QLatin1String("netLink")) {
            // Has no result to check: a link that cannot be read is left out and does not fail the
            // document.
            readLink(child);
        } else if (tag == QLatin1String("nodeGroup")) {
            read = readObject(child, &PXSystem::addNodeGroup);
        } else if (tag == QLatin1String("bodies") || tag == QLatin1String("entryPoints")) {
            // Either tag is read, but a save writes bodies; the same holds for groups, which is
            // written as memoryGroups.
            read = readBodies(child);
        } else if (tag == QLatin1String("memoryGroups") || tag == QLatin1String("groups")) {
            read = readMemoryGroups(child);
        } else {
            PXLog::critical(QStringLiteral("Unknown tag %1").arg(child.tagName()));
            read = false;
        }
        if (!read)
            return false;
    }
    return true;
}

// Object is deduced from the member function passed in. A default argument is no part of a
// function's type, so an add operation with a defaulted place would not match here. The object is
// added only once it has loaded, so the system never holds one whose load failed.
template <typename Object>
bool PXSystemFile::readObject(const QDomElement &element, void (PXSystem::*add)(Object *)) const
{
    auto *object = new Object(m_system);
    if (!object->load(element)) {
        delete object;
        return false;
    }
    (m_system->*add)(object);
    return true;
}

void PXSystemFile::readLink(const QDomElement &element) const
{
    auto *link = new PXLink(m_system);
    if (link->load(element)) {
        m_system->addLink(link);
        return;
    }
    // The description is taken from the link itself, so it must be made before the delete.
    m_system->noteLeftOut(link->unreadDescription(element));
    delete link;
}

bool PXSystemFile::readBodies(const QDomElement &element) const
{
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (child.tagName() != QLatin1String("body") && child.tagName() != QLatin1String("entryPoint"))
            return false;
        auto *body = new PXBody(m_system);
        if (!body->load(child)) {
            delete body;
            return false;
        }
        // A refused body has not passed to the system and is deleted here.
        if (!m_system->addBody(body)) {
            PXLog::critical(QStringLiteral("The entry point %1 is listed twice.").arg(body->name()));
            delete body;
            return false;
        }
    }
    return true;
}

bool PXSystemFile::readMemoryGroups(const QDomElement &element) const
{
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (child.tagName() != QLatin1String("memoryGroup") && child.tagName() != QLatin1String("group"))
            return false;
        auto *group = new KDMemoryGroup(m_system);
        if (!group->load(child)) {
            delete group;
            return false;
        }
        if (!m_system->addMemoryGroup(group)) {
            // Deleting either one would clear the memoryGroup property of the other's members.
            PXLog::critical(QStringLiteral("The memory group %1 is listed twice.").arg(group->name()));
            group->members().clear();
            delete group;
            return false;
        }
    }
    return true;
}

// The breach is found on the objects, which know no line numbers, so lineOf looks for its element
// in the XML again. With no line found, the message names the file alone.
bool PXSystemFile::namesFollowTheRules(const QString &path, const QDomElement &root) const
{
    const PXNameRules::Breach breach = PXNameRules::firstBreach(m_system);
    if (breach.why.isEmpty())
        return true;
    const int line = lineOf(root, breach);
    const QString file = QDir::toNativeSeparators(path);
    PXLog::critical(line > 0 ? QStringLiteral("%1, line %2: %3").arg(file).arg(line).arg(breach.why)
                             : QStringLiteral("%1: %2").arg(file, breach.why));
    return false;
}

// The texts returned are compared with the role of a breach in lineOf, so they must stay equal to
// those PXNameRules uses. An element with none of the four roles gives an empty string.
QString PXSystemFile::roleOf(const QDomElement &element) const
{
    const QString tag = element.tagName();
    const QString parent = element.parentNode().toElement().tagName();
    if (tag == QLatin1String("node"))
        return QStringLiteral("node");
    if (tag == QLatin1String("nodeGroup"))
        return QStringLiteral("node group");
    if ((tag == QLatin1String("memoryGroup") || tag == QLatin1String("group"))
        && (parent == QLatin1String("memoryGroups") || parent == QLatin1String("groups")))
        return QStringLiteral("memory group");
    if (parent == QLatin1String("node")
        && (tag == QLatin1String("component") || m_system->metamodel()->entityTypes.contains(tag)))
        return QStringLiteral("entity");
    return QString();
}

int PXSystemFile::lineOf(const QDomElement &root, const PXNameRules::Breach &breach) const
{
    // Depth first in document order, without recursion.
    int seen = 0;
    QList<QDomElement> pending{root};
    while (!pending.isEmpty()) {
        const QDomElement element = pending.takeLast();
        // The count goes up only for elements whose name and role both match, and it starts at 0.
        // With occurrence 1, the first match compares 0 with 1 and goes on, and the second
        // compares 1 with 1 and gives its line.
        if (element.attribute(QStringLiteral("name")) == breach.name && roleOf(element) == breach.role
            && seen++ == breach.occurrence)
            return element.lineNumber();
        QList<QDomElement> children = PXDomFile::childElements(element);
        // takeLast takes from the end, so children A, B, C are pushed as C, B, A: A comes next,
        // and its own children before B.
        std::reverse(children.begin(), children.end());
        pending << children;
    }
    return 0;
}

QStringList PXSystemFile::unresolvedReferences() const
{
    QStringList unresolved;
    for (const PXEntity *entity : m_system->entities()) {
        const QString node = entity->value(QStringLiteral("node"));
        if (!m_system->node(node))
            unresolved << QStringLiteral("the entity %1 on the node %2, which does not exist")
                              .arg(entity->value(QStringLiteral("name")), node);
    }
    const QList<PXNode *> &nodeList = m_system->nodes();
    // The links hold pointers, and a node taken out of the model may live on for undo, so what
    // counts is being in the system's list. The set spares a search of that list for each link
    // end.
    const QSet<const PXNode *> nodes(nodeList.cbegin(), nodeList.cend());
    for (const PXLink *link : m_system->links()) {
        for (const PXNode *end : {link->sourceNode(), link->targetNode()}) {
            // A null end is never in the set, so it counts as missing too, with an empty name in
            // the message.
            if (!nodes.contains(end)) {
                unresolved << QStringLiteral("the link from %1 to %2, whose node %3 does not exist")
                                  .arg(link->value(QStringLiteral("endPoint1")), link->value(QStringLiteral("endPoint2")),
                                       end ? end->fullName() : QString());
                // One entry per link, even when both of its ends are missing.
                break;
            }
        }
    }
    const QList<PXEntity *> &entityList = m_system->entities();
    const QSet<const PXEntity *> entities(entityList.cbegin(), entityList.cend());
    for (const KDMemoryGroup *group : m_system->memoryGroups()) {
        for (const PXEntity *member : group->members()) {
            if (!entities.contains(member))
                unresolved << QStringLiteral("the member %1 of the memory group %2, which is no entity of the system")
                                  .arg(member->value(QStringLiteral("name")), group->name());
        }
    }
    return unresolved;
}

QString PXSystemFile::refusal() const
{
    // What names an object that is not there would be left out or written as a
    // name that reads back as nothing: the save is refused instead.
    const QStringList unresolved = unresolvedReferences();
    if (unresolved.isEmpty())
        return QString();
    return QStringLiteral("The system was not saved: these parts of it refer to objects that do not exist.\n%1")
        .arg(unresolved.join(QLatin1Char('\n')));
}

QByteArray PXSystemFile::document() const
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("system"));
    const QString systemVersion = m_system->value(QStringLiteral("systemVersion"));
    // Left out when empty; readRtosDir reads an absent attribute as empty, so the value comes back
    // the same.
    if (!systemVersion.isEmpty())
        root.setAttribute(QStringLiteral("systemVersion"), systemVersion);
    // The value as it was set, not the resolved path, so a relative folder stays relative in the
    // document.
    root.setAttribute(QStringLiteral("rtosDir"), m_system->rtosDirValue());
    root.setAttribute(QStringLiteral("version"), writtenVersion);
    document.appendChild(root);
    // Must be paired with the call that passes false below. A return added in between would leave
    // entitiesOn answering from this save's index after entities have changed.
    m_system->setEntitiesIndexedByNode(true);
    for (PXNode *node : m_system->nodes()) {
        // nodes() holds the grouped nodes as well; they are skipped so that they do not also
        // appear at the top level, beside their nodeGroup element. Grouped links are skipped below
        // in the same way.
        if (node->nodeGroup())
            continue;
        QDomElement element = document.createElement(QStringLiteral("node"));
        node->save(element);
        root.appendChild(element);
    }
    for (KDNodeGroup *group : m_system->nodeGroups()) {
        QDomElement element = document.createElement(QStringLiteral("nodeGroup"));
        group->save(element);
        root.appendChild(element);
    }
    for (PXLink *link : m_system->links()) {
        if (link->nodeGroup())
            continue;
        QDomElement element = document.createElement(QStringLiteral("netLink"));
        link->save(element);
        root.appendChild(element);
    }
    root.appendChild(bodiesElement(document));
    root.appendChild(memoryGroupsElement(document));
    m_system->setEntitiesIndexedByNode(false);
    // A document read keeps its form: what did not change is written as it was read.
    const PXXmlLayout *layout = m_system->documentLayout();
    return layout ? layout->write(document) : PXXmlFile::serialize(document);
}

// The names lead because the bodies themselves are in a hash, which has no stable order. Each name
// must have its body, since the pointer is used without a test.
QDomElement PXSystemFile::bodiesElement(QDomDocument &document) const
{
    QDomElement bodies = document.createElement(QStringLiteral("bodies"));
    // In the order they were read, so that a file saves back as it was written.
    for (const QString &name : m_system->bodyNames())
        bodies.appendChild(m_system->body(name)->save(document));
    return bodies;
}

// The groups come from a map, so they are written sorted by name, not in the order they were read.
QDomElement PXSystemFile::memoryGroupsElement(QDomDocument &document) const
{
    QDomElement groups = document.createElement(QStringLiteral("memoryGroups"));
    for (const KDMemoryGroup *group : m_system->memoryGroups())
        groups.appendChild(group->save(document));
    return groups;
}

QString PXSystemFile::environmentRefusal() const
{
    const QString rtosDir = m_system->rtosDirValue();
    const QString projectName = projectFileName();
    if (!PXMakefileText::isSafePath(rtosDir))
        return PXMakefileText::rtosDirRefusal(rtosDir);
    if (!PXMakefileText::isSafeName(projectName))
        return PXMakefileText::nameRefusal(projectName);
    return QString();
}

// The three values are put in by one arg call, so a percent sign in one of them is not taken for a
// place marker of the next. Nothing is put between the RTOS folder and the generator path:
// /opt/Korvel/RTOS and /gen would give /opt/Korvel/RTOS/gen.
QByteArray PXSystemFile::environment() const
{
    return QStringLiteral("RTOS_DIR=%1\nPROJECT_GEN=%1%2\nPROJECT_NAME=%3\n")
        .arg(m_system->rtosDirValue(), PXSettings::generatorPath(), projectFileName())
        .toUtf8();
}

QString PXSystemFile::projectFileName() const
{
    return m_system->project() ? m_system->project()->fileName() : QString();
}

bool PXSystemFile::writeEnvironment() const
{
    const QString path = m_system->environmentPath();
    // A file that is already there is left as it is, whatever it holds, and counts as success.
    if (QFile::exists(path))
        return true;
    const QString refusal = environmentRefusal();
    if (!refusal.isEmpty()) {
        PXPrompt::instance()->critical(QStringLiteral("Korvel"), QStringLiteral("environment.mk was not written. %1").arg(refusal));
        return false;
    }
    return PXAtomicFile::replaceOrReport(path, environment(), m_system->projectDirectory());
}
