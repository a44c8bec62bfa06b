#pragma once

#include "project/PXBuildSettingCommands.h"

class QUndoCommand;

// The text of the removal of an entry from the list of that kind, as the undo
// stack shows it.
QString removeSettingText(KDAbstractNode::BuildSetting kind);

// The undoable removal of one entry from a build-setting list of a node or node
// group; undo adds the entry again. One kind per folder of the Nodes dock.
template <KDAbstractNode::BuildSetting Kind>
class RemoveSetting : public RemoveBuildSetting<Kind>
{
public:
    RemoveSetting(KDAbstractNode *owner, const QString &value)
        : RemoveBuildSetting<Kind>(owner, value)
    {
        this->setText(removeSettingText(Kind));
    }
};

using RemoveFile = RemoveSetting<KDAbstractNode::BuildSetting::Files>;
using RemoveLib = RemoveSetting<KDAbstractNode::BuildSetting::Libs>;
using RemoveQelLib = RemoveSetting<KDAbstractNode::BuildSetting::QelLibs>;
using RemoveIncludePath = RemoveSetting<KDAbstractNode::BuildSetting::IncludePaths>;
using RemoveLibraryPath = RemoveSetting<KDAbstractNode::BuildSetting::LibraryPaths>;
using RemoveCFlag = RemoveSetting<KDAbstractNode::BuildSetting::CFlags>;

// The removal of the value from the owner's list of that kind; null for LDFLAGS,
// which the Nodes dock does not show.
QUndoCommand *createRemoveSetting(KDAbstractNode::BuildSetting kind, KDAbstractNode *owner, const QString &value);
