/*
 * Turns a value picked in a dialog into one undo command on the system's stack. The add methods
 * ask PXPrompt for the value and hand it, with the list to search and the text of a refusal, to
 * addUnlessPresent, where the command is made and pushed. A source file takes a longer way: its
 * entry is worked out, looked up and, if need be, copied into the project before the push. The
 * table of menu texts gives the command its name and also serves callers outside the class.
 */
#include "project/scenes/BuildSettingEntries.h"

#include "project/PXPrompt.h"
#include "project/PXSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUndoStack>

namespace {

using Kind = KDAbstractNode::BuildSetting;

const QString informationTitle = QStringLiteral("Korvel Project");
const QString libraryPresent = QStringLiteral("Node already links against this library.");
const QString libraryPathPresent = QStringLiteral("This library search path is already present in the Node");
const QString includePathPresent = QStringLiteral("This include search path is already present in the Node");

struct SettingTexts
{
    Kind kind;
    const char *add;
    const char *remove;
};

// One row per kind that can be changed. Linker flags have none, so a lookup for them ends with an
// empty text.
const SettingTexts settingTexts[] = {
    {Kind::Files, "Add file", "Remove file"},
    {Kind::Libs, "Add lib", "Remove lib"},
    {Kind::QelLibs, "Add QelLib", "Remove QEL lib"},
    {Kind::LibraryPaths, "Add library path", "Remove Library Path"},
    {Kind::IncludePaths, "Add include path", "Remove Include Path"},
    {Kind::CFlags, "Add CFLAG", "Remove CFLAG"},
};

// The member pointer picks the column, so that adding and removing share one search of the table.
QString settingText(Kind kind, const char *SettingTexts::*text)
{
    for (const SettingTexts &texts : settingTexts) {
        if (texts.kind == kind)
            return QLatin1String(texts.*text);
    }
    return QString();
}

} // namespace

QString addSettingText(Kind kind)
{
    return settingText(kind, &SettingTexts::add);
}

QString removeSettingText(Kind kind)
{
    return settingText(kind, &SettingTexts::remove);
}

BuildSettingEntries::BuildSettingEntries(KDAbstractNode *element, const QString &folderName, CommandMaker makeCommand)
    : m_element(element)
    , m_folderName(folderName)
    , m_makeCommand(makeCommand)
{
}

QString BuildSettingEntries::projectFolder() const
{
    return m_element->system()->projectDirectory();
}

// An empty value ends the call without a message. The comparison is exact and respects case, so
// "Foo" and "foo" count as two values.
void BuildSettingEntries::addUnlessPresent(Kind kind, const QStringList &list, const QString &value,
                                           const QString &refusal)
{
    if (value.isEmpty())
        return;
    if (list.contains(value)) {
        PXPrompt::instance()->information(informationTitle, refusal);
        return;
    }
    // The maker gives null for a kind without a command class, and then nothing is pushed.
    QUndoCommand *command = m_makeCommand(kind, m_element, value);
    if (!command)
        return;
    // The text is set before the push because the stack then takes ownership of the command and
    // runs its redo at once.
    command->setText(addSettingText(kind));
    m_element->system()->undoStack()->push(command);
}

void BuildSettingEntries::addFile()
{
    const QString chosen = PXPrompt::instance()->file(
        QStringLiteral("Add File"), projectFolder() + QStringLiteral("/Source/"),
        QStringLiteral("C/CPP Source File (*.c *.cpp);;Ada Source File (*.adb *.ads);;All files (*.*)"));
    if (chosen.isEmpty())
        return;
    // The closing slash keeps a sibling folder out: with the project in /work/app, the file
    // /work/app2/a.c does not count as inside.
    const QString projectPrefix = projectFolder() + QLatin1Char('/');
    const bool inside = chosen.startsWith(projectPrefix);
    // With the project in /work/app and the folder name n1, /work/app/Source/n1/a.c becomes
    // "Source/n1/a.c", and /tmp/b.c becomes "Source/n1/b.c", which is also where it gets copied.
    const QString entry = inside ? chosen.mid(projectPrefix.size())
                                 : QStringLiteral("Source/%1/%2").arg(m_folderName, QFileInfo(chosen).fileName());
    // Looked up before the copy, so that a refused entry leaves the disk as it was.
    if (m_element->files().contains(entry)) {
        PXPrompt::instance()->information(informationTitle, QStringLiteral("File already exist"));
        return;
    }
    if (!inside && !copyIntoProject(chosen, projectPrefix + entry))
        return;
    // Duplicates are already ruled out here, hence the empty list and the empty refusal.
    addUnlessPresent(Kind::Files, QStringList(), entry, QString());
}

bool BuildSettingEntries::copyIntoProject(const QString &file, const QString &target) const
{
    // The steps run in the order of the conditions and the first that fails names the reason, so
    // nothing is copied unless the target is free and its folder exists. An empty reason means
    // success.
    QString reason;
    if (QFileInfo::exists(target))
        reason = QStringLiteral("a file of that name is already there");
    else if (!QDir().mkpath(QFileInfo(target).path()))
        reason = QStringLiteral("its folder cannot be created");
    else if (!QFile::copy(file, target))
        reason = QStringLiteral("the file cannot be read or written");
    if (reason.isEmpty())
        return true;
    PXPrompt::instance()->critical(QStringLiteral("Korvel"),
                                   QStringLiteral("Could not copy %1 to %2: %3.").arg(file, target, reason));
    return false;
}

void BuildSettingEntries::addLib()
{
    const QString lib = PXPrompt::instance()->text(QStringLiteral("Add Library"), QStringLiteral("library name:"));
    addUnlessPresent(Kind::Libs, m_element->libs(), lib, libraryPresent);
}

void BuildSettingEntries::addQelLib()
{
    // Refused when it is a plain library of the element; a QEL library may be listed twice.
    const QString lib = PXPrompt::instance()->text(QStringLiteral("Add QEL Library"), QStringLiteral("library name:"));
    addUnlessPresent(Kind::QelLibs, m_element->libs(), lib, libraryPresent);
}

void BuildSettingEntries::addLibraryPath()
{
    const QString path = PXPrompt::instance()->folder(QStringLiteral("Select Absolute Library Path"), projectFolder());
    addUnlessPresent(Kind::LibraryPaths, m_element->libraryPaths(), path, libraryPathPresent);
}

// The entry starts with the project variable, so the same folder listed by its absolute path is
// not taken for a duplicate.
void BuildSettingEntries::addProjectRelativeLibraryPath(const QString &refusal)
{
    const QString path = projectRelativeFolder(QStringLiteral("Select Project Relative Library Path"));
    addUnlessPresent(Kind::LibraryPaths, m_element->libraryPaths(), path, refusal);
}

void BuildSettingEntries::addIncludePath()
{
    const QString path = PXPrompt::instance()->folder(QStringLiteral("Select Absoltue Include Path"), projectFolder());
    addUnlessPresent(Kind::IncludePaths, m_element->includePaths(), path, includePathPresent);
}

void BuildSettingEntries::addProjectRelativeIncludePath()
{
    const QString path = projectRelativeFolder(QStringLiteral("Select Project Relative Include Path"));
    addUnlessPresent(Kind::IncludePaths, m_element->includePaths(), path, includePathPresent);
}

void BuildSettingEntries::addCFlag()
{
    const QString flag = PXPrompt::instance()->text(QStringLiteral("Add CFLAG"), QStringLiteral("CFLAG to add:"));
    addUnlessPresent(Kind::CFlags, m_element->cFlags(), flag, QStringLiteral("This flag has already been added."));
}

QString BuildSettingEntries::projectRelativeFolder(const QString &title) const
{
    const QString chosen = PXPrompt::instance()->folder(title, projectFolder());
    // Without this return the bare prefix would come back, which is not empty and would be added
    // as a path.
    if (chosen.isEmpty())
        return QString();
    const QString absolute = QDir(chosen).absoluteFilePath(chosen);
    // A folder beside the project climbs out of it: /work/lib seen from /work/app gives "../lib".
    const QString relative = QDir(projectFolder()).relativeFilePath(absolute);
    // The project folder itself is "." here and ends up as the prefix alone.
    const QString cleaned = relative == QLatin1String(".") ? QString() : QDir::cleanPath(relative);
    return QStringLiteral("${RTOS_PROJECT_DIR}/") + cleaned;
}
