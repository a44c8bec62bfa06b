#pragma once

#include "project/KDAbstractNode.h"

#include <QString>

class QUndoCommand;

// The build-setting entries of the context menus of nodes and node groups. Each
// asks for one value, refuses a value that the list already holds with an
// information box, and otherwise pushes the command that adds it on the
// system's undo stack. A source file from outside the project is copied into
// the element's source folder first; a copy that fails is reported and adds
// nothing.
class BuildSettingEntries
{
public:
    // Makes the menu's command that adds the value to the list of that kind.
    using CommandMaker = QUndoCommand *(*)(KDAbstractNode::BuildSetting kind, KDAbstractNode *element,
                                          const QString &value);

    // folderName names the element's folder under Source/: its full name.
    BuildSettingEntries(KDAbstractNode *element, const QString &folderName, CommandMaker makeCommand);

    void addFile();
    void addLib();
    void addQelLib();
    void addLibraryPath();
    void addProjectRelativeLibraryPath(const QString &refusal);
    void addIncludePath();
    void addProjectRelativeIncludePath();
    void addCFlag();

private:
    QString projectFolder() const;
    // The chosen folder as "${RTOS_PROJECT_DIR}/" and its path relative to the project; null when none.
    QString projectRelativeFolder(const QString &title) const;
    // Copies a file from outside the project into the element's folder; false, reported, when it fails.
    bool copyIntoProject(const QString &file, const QString &target) const;
    void addUnlessPresent(KDAbstractNode::BuildSetting kind, const QStringList &list, const QString &value,
                          const QString &refusal);

    KDAbstractNode *m_element;
    QString m_folderName;
    CommandMaker m_makeCommand;
};

// The undo stack's texts of adding a value to, and of removing one from, the
// list of that kind; empty for linker flags, which no menu or dock changes.
QString addSettingText(KDAbstractNode::BuildSetting kind);
QString removeSettingText(KDAbstractNode::BuildSetting kind);

// Makes the command of that kind from six command classes, one per list that the
// menus and the Nodes dock change; null for linker flags.
template <class File, class Lib, class QelLib, class LibraryPath, class IncludePath, class CFlag>
QUndoCommand *makeBuildSettingCommand(KDAbstractNode::BuildSetting kind, KDAbstractNode *element,
                                      const QString &value)
{
    using Kind = KDAbstractNode::BuildSetting;
    switch (kind) {
    case Kind::Files:
        return new File(element, value);
    case Kind::Libs:
        return new Lib(element, value);
    case Kind::QelLibs:
        return new QelLib(element, value);
    case Kind::LibraryPaths:
        return new LibraryPath(element, value);
    case Kind::IncludePaths:
        return new IncludePath(element, value);
    case Kind::CFlags:
        return new CFlag(element, value);
    case Kind::LdFlags:
        break;
    }
    return nullptr;
}

// Makes the additions of one menu from its six command classes.
template <class File, class Lib, class QelLib, class LibraryPath, class IncludePath, class CFlag>
QUndoCommand *makeBuildSettingAddition(KDAbstractNode::BuildSetting kind, KDAbstractNode *element,
                                       const QString &value)
{
    return makeBuildSettingCommand<File, Lib, QelLib, LibraryPath, IncludePath, CFlag>(kind, element, value);
}
