/*
 * Builds the popup menu of one node group and carries out what its entries ask for. Each addition
 * goes through a BuildSettingEntries made afresh for that click, which holds the group, its
 * current name and the group's own command kinds. Deletion first looks through the member nodes
 * for mapped entities, and only then puts a command on the system's undo stack. Help goes from the
 * group's metamodel id to its type and hands that type's page to the workbench.
 */
#include "project/scenes/KDNodeGroupMenu.h"

#include "project/scenes/DeleteNodeGroup.h"
#include "project/KDMetaNodeGroup.h"
#include "project/KDNodeGroup.h"
#include "project/PXBuildSettingCommands.h"
#include "project/scenes/BuildSettingEntries.h"
#include "project/scenes/NodeDeletionRefusals.h"
#include "project/PXNode.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"
#include "project/PXWorkbench.h"
#include "project/scenes/TopologyScene.h"

#include <QMenu>
#include <QUndoStack>

KDNodeGroupMenu::KDNodeGroupMenu(KDNodeGroup *group)
    : QObject(group)
    , m_group(group)
    , m_menu(new QMenu)
{
    // Menu text and slot stand side by side, and their order here is the order in the menu. A new
    // entry needs a line here and a slot without parameters.
    const QList<QPair<const char *, void (KDNodeGroupMenu::*)()>> actions{
        {"Add File", &KDNodeGroupMenu::menuAddFile},
        {"Add Library", &KDNodeGroupMenu::menuAddLib},
        {"Add QEL Library", &KDNodeGroupMenu::menuAddQelLib},
        {"Add Absolute Library Path", &KDNodeGroupMenu::menuAddLibraryPath},
        {"Add Project Relative Library Path", &KDNodeGroupMenu::menuAddProjectRelativeLibraryPath},
        {"Add Absolute Include Path", &KDNodeGroupMenu::menuAddIncludePath},
        {"Add Project Relative Include Path", &KDNodeGroupMenu::menuAddProjectRelativeIncludePath},
        {"Add CFLAG", &KDNodeGroupMenu::menuAddCFlag},
        {"Delete", &KDNodeGroupMenu::menuDeleteNode},
        {"Help", &KDNodeGroupMenu::menuShowHelp},
    };
    for (const auto &action : actions)
        connect(m_menu->addAction(QString::fromLatin1(action.first)), &QAction::triggered, this, action.second);
}

KDNodeGroupMenu::~KDNodeGroupMenu()
{
    // The menu was made without a parent, so the QObject tree does not delete it along with this
    // object.
    delete m_menu;
}

BuildSettingEntries KDNodeGroupMenu::entries() const
{
    // The command kinds are those nested in KDAbstractNode, not the classes of the same names that
    // the node's menu passes.
    return BuildSettingEntries(m_group, m_group->value(QStringLiteral("name")),
                               &makeBuildSettingAddition<KDAbstractNode::AddFile, KDAbstractNode::AddLib,
                                                         KDAbstractNode::AddQelLib, KDAbstractNode::AddLibraryPath,
                                                         KDAbstractNode::AddIncludePath, KDAbstractNode::AddCFlag>);
}

void KDNodeGroupMenu::menuAddFile()
{
    entries().addFile();
}

void KDNodeGroupMenu::menuAddLib()
{
    entries().addLib();
}

void KDNodeGroupMenu::menuAddQelLib()
{
    entries().addQelLib();
}

void KDNodeGroupMenu::menuAddLibraryPath()
{
    entries().addLibraryPath();
}

void KDNodeGroupMenu::menuAddProjectRelativeLibraryPath()
{
    entries().addProjectRelativeLibraryPath(QStringLiteral("This library search path is already present in the Node"));
}

void KDNodeGroupMenu::menuAddIncludePath()
{
    entries().addIncludePath();
}

void KDNodeGroupMenu::menuAddProjectRelativeIncludePath()
{
    entries().addProjectRelativeIncludePath();
}

void KDNodeGroupMenu::menuAddCFlag()
{
    entries().addCFlag();
}

void KDNodeGroupMenu::menuDeleteNode()
{
    // One member with mapped entities holds back the whole group. With entities on the second and
    // third of three members, the message names the second only, and no command is made.
    for (const PXNode *member : m_group->nodes()) {
        const QStringList mapped = NodeDeletionRefusals::mappedEntityNames(member);
        if (mapped.isEmpty())
            continue;
        PXPrompt::instance()->critical(QStringLiteral("Korvel"), NodeDeletionRefusals::mappedEntities(member, mapped));
        return;
    }
    TopologyScene *scene = m_group->system()->topologyScene();
    auto *command = new DeleteNodeGroup(scene, m_group);
    // This comes before the push because push() runs the command's redo() at once; the stack owns
    // the command from then on.
    scene->nothingClicked();
    m_group->system()->undoStack()->push(command);
}

void KDNodeGroupMenu::menuShowHelp()
{
    // An id the metamodel does not know gives a null type. The page name is then empty, and the
    // workbench is still asked to show it.
    const KDMetaNodeGroup *type = m_group->system()->metamodel()->metaNodeGroups.value(m_group->metaModelId());
    const QString help = type ? type->help : QString();
    if (PXWorkbench *workbench = PXWorkbench::instance())
        workbench->showHelpPage(help, help);
}
