#pragma once

#include "project/PXBuildSettingCommands.h"

// The additions that a node's context menu in the topology diagram makes, one
// kind per build-setting list; the node group's menu has its own kinds, nested
// in KDAbstractNode.
class AddFile : public AddBuildSetting<KDAbstractNode::BuildSetting::Files> { using AddBuildSetting::AddBuildSetting; };
class AddLib : public AddBuildSetting<KDAbstractNode::BuildSetting::Libs> { using AddBuildSetting::AddBuildSetting; };
class AddQelLib : public AddBuildSetting<KDAbstractNode::BuildSetting::QelLibs>
{
    using AddBuildSetting::AddBuildSetting;
};
class AddLibraryPath : public AddBuildSetting<KDAbstractNode::BuildSetting::LibraryPaths>
{
    using AddBuildSetting::AddBuildSetting;
};
class AddIncludePath : public AddBuildSetting<KDAbstractNode::BuildSetting::IncludePaths>
{
    using AddBuildSetting::AddBuildSetting;
};
class AddCFlag : public AddBuildSetting<KDAbstractNode::BuildSetting::CFlags> { using AddBuildSetting::AddBuildSetting; };
