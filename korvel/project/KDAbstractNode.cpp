/*
 * Keeps the build-setting lists of a node or node group, tells the owning system of changes, and
 * reads and writes flags and properties as XML. The methods for one list and those that take a
 * kind work alike: they change the list, then emit the matching signal of the system. settingList
 * maps a kind to its list and signals. The system is looked up at each change; without one, the
 * list still changes but nothing is announced.
 */
#include "project/KDAbstractNode.h"

#include "project/PXDomFile.h"
#include "project/PXLog.h"
#include "project/PXMetaAttribute.h"
#include "project/PXMetaAttributeTable.h"
#include "project/PXNameRules.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"

KDAbstractNode::KDAbstractNode(QObject *parent)
    : PXObject(parent)
{
}

// The name must be an identifier, and nameRefusal, which subclasses such as KDNodeGroup override,
// must raise no objection; an empty text means it has none.
bool KDAbstractNode::isValidName(const QString &name) const
{
    return PXNameRules::isIdentifier(name) && nameRefusal(name).isEmpty();
}

// Null when there is no parent or the parent is no PXSystem; the methods of this class test for
// that.
PXSystem *KDAbstractNode::system() const
{
    return qobject_cast<PXSystem *>(parent());
}

void KDAbstractNode::reportUnknownType(const QString &text) const
{
    PXSystem *owner = system();
    // A folder that is no installation defines no type at all: that is what to mend.
    const QString missing = owner ? PXSystemMetamodel::missingInstallation(owner->resolvedRtosDir()) : QString();
    PXLog::critical(missing.isEmpty() ? text : missing);
    if (owner)
        owner->noteRtosDirMayMend();
}

void KDAbstractNode::add(QStringList &list, const QString &value,
                         void (PXSystem::*announce)(KDAbstractNode *, QString))
{
    // Appending first lets a listener that reads the list find the new entry. Duplicates stay:
    // adding -g twice gives two entries and two signals.
    list.append(value);
    if (PXSystem *owner = system())
        emit (owner->*announce)(this, value);
}

void KDAbstractNode::remove(QStringList &list, const QString &value,
                            void (PXSystem::*announce)(KDAbstractNode *, QString))
{
    // Takes out equal entries wherever they stand: removing a from a, b, a leaves b. The signal
    // goes out once per call, whatever the number of matches.
    list.removeAll(value);
    if (PXSystem *owner = system())
        emit (owner->*announce)(this, value);
}

KDAbstractNode::SettingList KDAbstractNode::settingList(BuildSetting kind)
{
    switch (kind) {
    case BuildSetting::Files: return {&m_files, &PXSystem::fileAdded, &PXSystem::fileRemoved};
    case BuildSetting::Libs: return {&m_libs, &PXSystem::libAdded, &PXSystem::libRemoved};
    case BuildSetting::QelLibs: return {&m_qelLibs, &PXSystem::qelLibAdded, &PXSystem::qelLibRemoved};
    case BuildSetting::LibraryPaths:
        return {&m_libraryPaths, &PXSystem::libraryPathAdded, &PXSystem::libraryPathRemoved};
    case BuildSetting::IncludePaths:
        return {&m_includePaths, &PXSystem::includePathAdded, &PXSystem::includePathRemoved};
    case BuildSetting::CFlags: return {&m_cFlags, &PXSystem::cFlagAdded, &PXSystem::cFlagRemoved};
    case BuildSetting::LdFlags: return {&m_ldFlags, &PXSystem::ldFlagAdded, &PXSystem::ldFlagRemoved};
    }
    // Reached only with a value outside the enumeration. A new kind without a case would land here
    // and change the file list.
    return {&m_files, &PXSystem::fileAdded, &PXSystem::fileRemoved};
}

QStringList KDAbstractNode::buildSetting(BuildSetting kind) const
{
    // settingList is not const because it hands out a pointer for changing the list; here the list
    // is just copied.
    return *const_cast<KDAbstractNode *>(this)->settingList(kind).entries;
}

void KDAbstractNode::addBuildSetting(BuildSetting kind, const QString &value)
{
    const SettingList list = settingList(kind);
    add(*list.entries, value, list.added);
}

void KDAbstractNode::removeBuildSetting(BuildSetting kind, const QString &value)
{
    const SettingList list = settingList(kind);
    remove(*list.entries, value, list.removed);
}

void KDAbstractNode::insertBuildSetting(BuildSetting kind, int index, const QString &value)
{
    const SettingList list = settingList(kind);
    // An index outside the list moves to the nearer end: with three entries, 7 becomes 3, which
    // appends, and -1 becomes 0.
    list.entries->insert(qBound(0, index, list.entries->size()), value);
    if (PXSystem *owner = system())
        emit (owner->*list.added)(this, value);
}

void KDAbstractNode::removeBuildSettingAt(BuildSetting kind, int index)
{
    const SettingList list = settingList(kind);
    if (index < 0 || index >= list.entries->size())
        return;
    // Takes just this entry; equal ones elsewhere stay, unlike with removeBuildSetting. The value
    // is kept for the signal.
    const QString value = list.entries->takeAt(index);
    if (PXSystem *owner = system())
        emit (owner->*list.removed)(this, value);
}

void KDAbstractNode::addFile(const QString &file) { add(m_files, file, &PXSystem::fileAdded); }
void KDAbstractNode::removeFile(const QString &file) { remove(m_files, file, &PXSystem::fileRemoved); }
void KDAbstractNode::addLib(const QString &lib) { add(m_libs, lib, &PXSystem::libAdded); }
void KDAbstractNode::removeLib(const QString &lib) { remove(m_libs, lib, &PXSystem::libRemoved); }
void KDAbstractNode::addQelLib(const QString &lib) { add(m_qelLibs, lib, &PXSystem::qelLibAdded); }
void KDAbstractNode::removeQelLib(const QString &lib) { remove(m_qelLibs, lib, &PXSystem::qelLibRemoved); }
void KDAbstractNode::addLibraryPath(const QString &path) { add(m_libraryPaths, path, &PXSystem::libraryPathAdded); }
void KDAbstractNode::removeLibraryPath(const QString &path) { remove(m_libraryPaths, path, &PXSystem::libraryPathRemoved); }
void KDAbstractNode::addIncludePath(const QString &path) { add(m_includePaths, path, &PXSystem::includePathAdded); }
void KDAbstractNode::removeIncludePath(const QString &path) { remove(m_includePaths, path, &PXSystem::includePathRemoved); }
void KDAbstractNode::addCFlag(const QString &flag) { add(m_cFlags, flag, &PXSystem::cFlagAdded); }
void KDAbstractNode::removeCFlag(const QString &flag) { remove(m_cFlags, flag, &PXSystem::cFlagRemoved); }
void KDAbstractNode::addLdFlag(const QString &flag) { add(m_ldFlags, flag, &PXSystem::ldFlagAdded); }
void KDAbstractNode::removeLdFlag(const QString &flag) { remove(m_ldFlags, flag, &PXSystem::ldFlagRemoved); }


namespace {

void saveFlags(QDomElement &element, const char *listTag, const char *itemTag, const QStringList &flags)
{
    QDomDocument document = element.ownerDocument();
    QDomElement list = document.createElement(QString::fromLatin1(listTag));
    // Even an empty list leaves its element. QDomElement is a handle to a shared node, so items
    // appended to it later still reach the document.
    element.appendChild(list);
    for (const QString &flag : flags) {
        QDomElement item = document.createElement(QString::fromLatin1(itemTag));
        item.appendChild(document.createTextNode(flag));
        list.appendChild(item);
    }
}

} // namespace

void KDAbstractNode::saveCFlags(QDomElement &element) const
{
    saveFlags(element, "CFLAGS", "CFLAG", cFlags());
}

void KDAbstractNode::saveLdFlags(QDomElement &element) const
{
    saveFlags(element, "LDFLAGS", "LDFLAG", ldFlags());
}

void KDAbstractNode::loadCFlags(const QDomElement &element)
{
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        // Tags are not checked: a child with text becomes a flag, added after those already held.
        if (!child.text().isEmpty())
            addCFlag(child.text());
    }
}

void KDAbstractNode::loadLdFlags(const QDomElement &element)
{
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (!child.text().isEmpty())
            addLdFlag(child.text());
    }
}

void KDAbstractNode::saveProperties(QDomElement &element, const QStringList &names) const
{
    QDomDocument document = element.ownerDocument();
    QDomElement properties = document.createElement(QStringLiteral("properties"));
    element.appendChild(properties);
    for (const QString &name : names) {
        const QString text = value(name);
        // The name is skipped because KDMetaNodeGroup::saveSystemXml writes it as an attribute of
        // the group's element.
        if (text.isEmpty() || name == QLatin1String("name"))
            continue;
        QDomElement property = document.createElement(QStringLiteral("property"));
        property.setAttribute(QStringLiteral("name"), name);
        property.setAttribute(QStringLiteral("value"), text);
        properties.appendChild(property);
    }
}

bool KDAbstractNode::loadProperties(const QDomElement &element, QStringList &pendingNames,
                            const PXMetaAttributeTable &metaAttributes)
{
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        const QString name = child.attribute(QStringLiteral("name"));
        if (name.isEmpty())
            return false;
        // Taking the name off the list makes a repeated element be skipped the second time and
        // leaves the caller the names that had no element. Names in the list must be in
        // metaAttributes, as the looked-up entry is used directly.
        if (!pendingNames.removeOne(name))
            continue;
        addProperty(name, metaAttributes.value(name)->createPropertyFromElement(this, child));
    }
    return true;
}
