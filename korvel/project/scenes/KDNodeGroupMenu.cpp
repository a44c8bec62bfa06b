#include "project/scenes/KDNodeGroupMenu.h"

#include "project/scenes/DeleteNodeGroup.h"
#include "project/KDMetaNodeGroup.h"
#include "project/KDNodeGroup.h"
#include "project/PXBuildSettingCommands.h"
#include "project/PXEntity.h"
#include "project/PXNode.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"
#include "project/PXWorkbench.h"
#include "project/scenes/TopologyScene.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QUndoStack>

namespace {
const QString informationTitle = QStringLiteral("Korvel Project");
const QString libraryPresent = QStringLiteral("Node already links against this library.");
const QString libraryPathPresent = QStringLiteral("This library search path is already present in the Node");
const QString includePathPresent = QStringLiteral("This include search path is already present in the Node");
} // namespace

KDNodeGroupMenu::KDNodeGroupMenu(KDNodeGroup *group)
    : QObject(group)
    , m_group(group)
    , m_menu(new QMenu)
{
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
    delete m_menu;
}

QString KDNodeGroupMenu::projectFolder() const
{
    return m_group->system()->projectDirectory();
}

template <typename Command>
void KDNodeGroupMenu::addUnlessPresent(const QStringList &list, const QString &value, const QString &refusal,
                                       const QString &commandText)
{
    if (value.isEmpty())
        return;
    if (list.contains(value)) {
        PXPrompt::instance()->information(informationTitle, refusal);
        return;
    }
    push(new Command(m_group, value), commandText);
}

void KDNodeGroupMenu::push(QUndoCommand *command, const QString &text)
{
    command->setText(text);
    m_group->system()->undoStack()->push(command);
}

void KDNodeGroupMenu::menuAddFile()
{
    const QString chosen = PXPrompt::instance()->file(
        QStringLiteral("Add File"), projectFolder() + QStringLiteral("/Source/"),
        QStringLiteral("C/CPP Source File (*.c *.cpp);;Ada Source File (*.adb *.ads);;All files (*.*)"));
    if (chosen.isEmpty())
        return;
    const QString projectPrefix = projectFolder() + QLatin1Char('/');
    const QString groupName = m_group->value(QStringLiteral("name"));
    const QString fileName = QFileInfo(chosen).fileName();
    const bool inside = chosen.startsWith(projectPrefix);
    const QString entry = inside ? chosen.mid(projectPrefix.size())
                                 : QStringLiteral("Source/%1/%2").arg(groupName, fileName);
    if (m_group->files().contains(entry)) {
        PXPrompt::instance()->information(informationTitle, QStringLiteral("File already exist"));
        return;
    }
    const QString target = projectPrefix + entry;
    // A file already in the group's folder is kept; a copy that fails adds nothing.
    if (!inside && !QFile::exists(target) && !QFile::copy(chosen, target)) {
        PXPrompt::instance()->critical(QStringLiteral("Korvel"),
                                       QStringLiteral("Could not copy %1 to %2.").arg(chosen, target));
        return;
    }
    push(new KDAbstractNode::AddFile(m_group, entry), QStringLiteral("Add file"));
}

void KDNodeGroupMenu::menuAddLib()
{
    const QString lib = PXPrompt::instance()->text(QStringLiteral("Add Library"), QStringLiteral("library name:"));
    addUnlessPresent<KDAbstractNode::AddLib>(m_group->libs(), lib, libraryPresent, QStringLiteral("Add lib"));
}

void KDNodeGroupMenu::menuAddQelLib()
{
    const QString lib = PXPrompt::instance()->text(QStringLiteral("Add QEL Library"), QStringLiteral("library name:"));
    addUnlessPresent<KDAbstractNode::AddQelLib>(m_group->qelLibs(), lib, libraryPresent, QStringLiteral("Add QelLib"));
}

void KDNodeGroupMenu::menuAddLibraryPath()
{
    const QString path = PXPrompt::instance()->folder(QStringLiteral("Select Absolute Library Path"), projectFolder());
    addUnlessPresent<KDAbstractNode::AddLibraryPath>(m_group->libraryPaths(), path, libraryPathPresent,
                                                     QStringLiteral("Add library path"));
}

void KDNodeGroupMenu::menuAddProjectRelativeLibraryPath()
{
    const QString path = projectRelativeFolder(QStringLiteral("Select Project Relative Library Path"));
    addUnlessPresent<KDAbstractNode::AddLibraryPath>(m_group->libraryPaths(), path, libraryPathPresent,
                                                     QStringLiteral("Add library path"));
}

void KDNodeGroupMenu::menuAddIncludePath()
{
    const QString path = PXPrompt::instance()->folder(QStringLiteral("Select Absoltue Include Path"), projectFolder());
    addUnlessPresent<KDAbstractNode::AddIncludePath>(m_group->includePaths(), path, includePathPresent,
                                                     QStringLiteral("Add include path"));
}

void KDNodeGroupMenu::menuAddProjectRelativeIncludePath()
{
    const QString path = projectRelativeFolder(QStringLiteral("Select Project Relative Include Path"));
    addUnlessPresent<KDAbstractNode::AddIncludePath>(m_group->includePaths(), path, includePathPresent,
                                                     QStringLiteral("Add include path"));
}

void KDNodeGroupMenu::menuAddCFlag()
{
    const QString flag = PXPrompt::instance()->text(QStringLiteral("Add CFLAG"), QStringLiteral("CFLAG to add:"));
    addUnlessPresent<KDAbstractNode::AddCFlag>(m_group->cFlags(), flag, QStringLiteral("This flag has already been added."),
                                               QStringLiteral("Add CFLAG"));
}

QString KDNodeGroupMenu::projectRelativeFolder(const QString &title) const
{
    const QString chosen = PXPrompt::instance()->folder(title, projectFolder());
    if (chosen.isEmpty())
        return QString();
    const QString relative = QDir(projectFolder()).relativeFilePath(chosen);
    const QString cleaned = relative == QLatin1String(".") ? QString() : QDir::cleanPath(relative);
    return QStringLiteral("${RTOS_PROJECT_DIR}/") + cleaned;
}

QStringList KDNodeGroupMenu::entityNamesOn(const QString &nodeFullName) const
{
    QStringList names;
    for (const PXEntity *entity : m_group->system()->entities()) {
        if (entity->value(QStringLiteral("node")) == nodeFullName)
            names << entity->value(QStringLiteral("name"));
    }
    return names;
}

void KDNodeGroupMenu::menuDeleteNode()
{
    for (const PXNode *member : m_group->nodes()) {
        const QStringList mapped = entityNamesOn(member->fullName());
        if (mapped.isEmpty())
            continue;
        PXPrompt::instance()->critical(QStringLiteral("Korvel"),
                                       QStringLiteral("The following entities are mapped to this node:\n\n%1: %2\n\n"
                                                      "Please remove these entities first.")
                                           .arg(member->fullName(), mapped.join(QStringLiteral(", "))));
        return;
    }
    TopologyScene *scene = m_group->system()->topologyScene();
    auto *command = new DeleteNodeGroup(scene, m_group);
    scene->nothingClicked();
    m_group->system()->undoStack()->push(command);
}

void KDNodeGroupMenu::menuShowHelp()
{
    const KDMetaNodeGroup *type = m_group->system()->metamodel()->metaNodeGroups.value(m_group->metaModelId());
    const QString help = type ? type->help : QString();
    if (PXWorkbench *workbench = PXWorkbench::instance())
        workbench->showHelpPage(help, help);
}
