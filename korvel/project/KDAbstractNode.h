#pragma once

#include "project/PXObject.h"

#include <QDomElement>
#include <QStringList>

class PXMetaAttributeTable;
class PXSystem;

// What nodes and node groups share: their build settings, seven ordered lists
// whose every addition and removal the owning system announces.
class KDAbstractNode : public PXObject
{
public:
    // The seven lists by kind, for code that treats them alike (undo commands).
    enum class BuildSetting { Files, Libs, QelLibs, LibraryPaths, IncludePaths, CFlags, LdFlags };

    // The undo commands that add to one list each (PXBuildSettingCommands.h).
    class AddFile;
    class AddLib;
    class AddQelLib;
    class AddLibraryPath;
    class AddIncludePath;
    class AddCFlag;

    explicit KDAbstractNode(QObject *parent);

    QStringList buildSetting(BuildSetting kind) const;
    // The add and remove operations of the list of that kind.
    void addBuildSetting(BuildSetting kind, const QString &value);
    void removeBuildSetting(BuildSetting kind, const QString &value);
    // One entry at a place, for undo: inserting announces an addition of the
    // value, taking out the entry at index a removal of its value.
    void insertBuildSetting(BuildSetting kind, int index, const QString &value);
    void removeBuildSettingAt(BuildSetting kind, int index);

    void addFile(const QString &file);
    void removeFile(const QString &file);
    QStringList files() const { return m_files; }
    void addLib(const QString &lib);
    void removeLib(const QString &lib);
    QStringList libs() const { return m_libs; }
    void addQelLib(const QString &lib);
    void removeQelLib(const QString &lib);
    QStringList qelLibs() const { return m_qelLibs; }
    void addLibraryPath(const QString &path);
    void removeLibraryPath(const QString &path);
    QStringList libraryPaths() const { return m_libraryPaths; }
    void addIncludePath(const QString &path);
    void removeIncludePath(const QString &path);
    QStringList includePaths() const { return m_includePaths; }
    void addCFlag(const QString &flag);
    void removeCFlag(const QString &flag);
    QStringList cFlags() const { return m_cFlags; }
    void addLdFlag(const QString &flag);
    void removeLdFlag(const QString &flag);
    QStringList ldFlags() const { return m_ldFlags; }

    PXSystem *system() const;

    // Sub-elements of the node and node-group elements.
    void saveCFlags(QDomElement &element) const;
    void saveLdFlags(QDomElement &element) const;
    void loadCFlags(const QDomElement &element);
    void loadLdFlags(const QDomElement &element);
    void saveProperties(QDomElement &element, const QStringList &names) const;
    bool loadProperties(const QDomElement &element, QStringList &pendingNames, const PXMetaAttributeTable &metaAttributes);

protected:
    // A node or node group name names code, folders and files of the build: an
    // identifier, which no file made from it makes too long (nameRefusal).
    bool isValidName(const QString &name) const override;
    // Tells why the type read is none that the RTOS folder defines, which
    // another folder may define; names the folder when it is no installation.
    void reportUnknownType(const QString &text) const;

private:
    struct SettingList
    {
        QStringList *entries;
        void (PXSystem::*added)(KDAbstractNode *, QString);
        void (PXSystem::*removed)(KDAbstractNode *, QString);
    };
    SettingList settingList(BuildSetting kind);

    // Appends to or removes from a list and lets the system announce it.
    void add(QStringList &list, const QString &value, void (PXSystem::*announce)(KDAbstractNode *, QString));
    void remove(QStringList &list, const QString &value, void (PXSystem::*announce)(KDAbstractNode *, QString));

    QStringList m_files;
    QStringList m_libs;
    QStringList m_qelLibs;
    QStringList m_libraryPaths;
    QStringList m_includePaths;
    QStringList m_cFlags;
    QStringList m_ldFlags;
};
