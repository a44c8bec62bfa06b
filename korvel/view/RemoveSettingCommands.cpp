/*
 * Picks the removal command that matches the build setting's kind at run time and labels it for
 * the undo stack.
 */
#include "view/RemoveSettingCommands.h"

#include "project/PXBuildSettingCommands.h"
#include "project/scenes/BuildSettingEntries.h"

namespace {

using Kind = KDAbstractNode::BuildSetting;
template <Kind kind>
using Remove = RemoveBuildSetting<kind>;

} // namespace

QUndoCommand *createRemoveSetting(Kind kind, KDAbstractNode *owner, const QString &value)
{
    QUndoCommand *command = makeBuildSettingCommand<Remove<Kind::Files>, Remove<Kind::Libs>, Remove<Kind::QelLibs>,
                                                    Remove<Kind::LibraryPaths>, Remove<Kind::IncludePaths>,
                                                    Remove<Kind::CFlags>>(kind, owner, value);
    // A kind outside the six listed gives null, which goes back to the caller without a text.
    if (command)
        command->setText(removeSettingText(kind));
    return command;
}
