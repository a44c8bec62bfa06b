#pragma once

#include "project/KDAbstractNode.h"

#include <QList>
#include <QString>
#include <QUndoCommand>

// One value added to or removed from a build-setting list of a node or node
// group through the list's own operations, which the system announces. Adding
// appends the value, and its undo takes out that one entry again, so that an
// equal entry the list held before stays. Removing takes out every entry equal
// to the value, and its undo puts exactly those back at their places. The kinds
// below differ only in their list; their creator sets the text.
class BuildSettingCommand : public QUndoCommand
{
public:
    void redo() override;
    void undo() override;

protected:
    BuildSettingCommand(KDAbstractNode *node, KDAbstractNode::BuildSetting kind, const QString &value, bool adds);

private:
    void append();
    void takeAppended();
    void removeAll();
    void putBackRemoved();

    KDAbstractNode *m_node;
    KDAbstractNode::BuildSetting m_kind;
    QString m_value;
    bool m_adds;
    // Where the last redo appended the value, or the places it took it from.
    int m_appendedAt = -1;
    QList<int> m_removedAt;
};

// Adds the value to the list of one kind on redo and takes it out again on undo.
template <KDAbstractNode::BuildSetting Kind>
class AddBuildSetting : public BuildSettingCommand
{
public:
    AddBuildSetting(KDAbstractNode *node, const QString &value)
        : BuildSettingCommand(node, Kind, value, true)
    {
    }
};

// Takes the value out of the list of one kind on redo and adds it back on undo.
template <KDAbstractNode::BuildSetting Kind>
class RemoveBuildSetting : public BuildSettingCommand
{
public:
    RemoveBuildSetting(KDAbstractNode *node, const QString &value)
        : BuildSettingCommand(node, Kind, value, false)
    {
    }
};

// The additions of the node-group menu, one kind per list.
class KDAbstractNode::AddFile : public AddBuildSetting<BuildSetting::Files> { using AddBuildSetting::AddBuildSetting; };
class KDAbstractNode::AddLib : public AddBuildSetting<BuildSetting::Libs> { using AddBuildSetting::AddBuildSetting; };
class KDAbstractNode::AddQelLib : public AddBuildSetting<BuildSetting::QelLibs> { using AddBuildSetting::AddBuildSetting; };
class KDAbstractNode::AddLibraryPath : public AddBuildSetting<BuildSetting::LibraryPaths>
{
    using AddBuildSetting::AddBuildSetting;
};
class KDAbstractNode::AddIncludePath : public AddBuildSetting<BuildSetting::IncludePaths>
{
    using AddBuildSetting::AddBuildSetting;
};
class KDAbstractNode::AddCFlag : public AddBuildSetting<BuildSetting::CFlags> { using AddBuildSetting::AddBuildSetting; };
