/*
 * Opens, saves and relocates a project, which consists of a small project file pointing to a
 * system description, a Makefile and the sources. Loading runs in a fixed order: the project file
 * gives the path of the system, an interrupted save is completed, the system is loaded, and then
 * leftovers of killed saves are cleared. The steps share the project folder and the relative
 * system path, which setProjectFile and readProjectFile have to set first. Failures reach the user
 * through PXPrompt, and the methods return false so that the caller can stop.
 */
#include "project/PXProject.h"

#include "files/AtomicFile.h"
#include "files/SaveJournal.h"
#include "project/PXBody.h"
#include "project/PXAtomicFile.h"
#include "project/PXCriticalMessages.h"
#include "project/PXDomFile.h"
#include "project/PXLog.h"
#include "project/PXMakefileText.h"
#include "project/PXProjectOperations.h"
#include "project/PXPrompt.h"
#include "project/PXSourceTrash.h"
#include "project/PXSystem.h"
#include "project/PXXmlFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUndoStack>

namespace {

// The recipe lines start with a tab because make requires it; spaces in their place would break
// the file.
const char makefileText[] =
    "include environment.mk\n"
    "all:\n"
    "\t$(PROJECT_GEN) $(PROJECT_NAME) \n"
    "\t$(MAKE) -C Output all\n"
    "\n"
    "build:\n"
    "\t$(MAKE) -C Output build\n"
    "\n"
    "clean:\n"
    "\t$(MAKE) -C Output clean\n";

bool isInsideFolder(const QString &folder, const QString &relativePath)
{
    if (relativePath.isEmpty() || QDir::isAbsolutePath(relativePath))
        return false;
    // The slash at the end keeps a sibling folder with the same beginning out. For the folder
    // /p/demo, the path ../demo2/a.system cleans to /p/demo2/a.system, which does not start with
    // /p/demo/. The folder itself, given as a dot, fails the test too.
    const QString root = QDir::cleanPath(folder) + QLatin1Char('/');
    return QDir::cleanPath(folder + QLatin1Char('/') + relativePath).startsWith(root);
}

} // namespace

PXProject::PXProject(QObject *parent)
    : PXObject(parent)
{
}

QSet<QString> *PXProject::uniqueValues(const QString &attribute)
{
    return &m_registries[attribute];
}

void PXProject::setProjectFile(const QString &path)
{
    const QFileInfo info(path);
    // The absolute path keeps later file access independent of the working directory.
    m_directory = info.absolutePath();
    m_fileName = info.fileName();
}

bool PXProject::load(const QString &path)
{
    PXProjectOperations::Operation loading;
    setProjectFile(path);
    {
        // The block ends the life of this collector before loadSystem creates its own for each
        // attempt.
        PXCriticalMessages why;
        if (!readProjectFile(path)) {
            PXPrompt::instance()->critical(QStringLiteral("Korvel"), failureText(path, why.messages()));
            return false;
        }
    }
    // This comes before loadSystem, so that the system description is read after the files of the
    // interrupted save have taken their places.
    const bool recordKept = finishInterruptedSave();
    if (!loadSystem(path))
        return false;
    // A record that stays still names files needed to complete that save, so nothing is cleared
    // then. The clean-up also asks the system for its bodies and files and therefore has to wait
    // until loadSystem has succeeded.
    if (!recordKept)
        removeAbandonedTemporaries();
    if (!QFile::exists(makefilePath()))
        writeMakefile();
    return true;
}

bool PXProject::readProjectFile(const QString &path)
{
    if (!QFile::exists(path)) {
        PXLog::critical(QStringLiteral("File %1 does not exist").arg(path));
        return false;
    }
    QDomDocument document;
    if (!PXDomFile::parseOrReport(path, document))
        return false;
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("project")) {
        PXLog::critical(QStringLiteral("The file is not an project file."));
        return false;
    }
    m_systemRelativePath = root.attribute(QStringLiteral("systemRelativePath"));
    if (!PXMakefileText::isSafeName(m_fileName)) {
        PXLog::critical(PXMakefileText::nameRefusal(m_fileName));
        return false;
    }
    if (!isInsideFolder(m_directory, m_systemRelativePath)) {
        PXLog::critical(QStringLiteral("The system description %1 does not lie inside the project folder.")
                            .arg(m_systemRelativePath));
        return false;
    }
    return true;
}

// Returns true when the record of the interrupted save stays on disk, which is the case for
// Refused and Failed; load then leaves temporary files alone.
bool PXProject::finishInterruptedSave() const
{
    const SaveJournal::Completion completion = SaveJournal::complete(m_directory);
    switch (completion.state) {
    case SaveJournal::Completion::None:
    case SaveJournal::Completion::Running:
        return false;
    case SaveJournal::Completion::Completed:
        // A completion that placed no file and kept none back has nothing to tell, so the user is
        // not disturbed.
        if (completion.placed > 0 || !completion.kept.isEmpty())
            PXPrompt::instance()->information(QStringLiteral("Korvel"), completionText(completion));
        return false;
    case SaveJournal::Completion::Refused:
        PXPrompt::instance()->critical(
            QStringLiteral("Korvel"),
            QStringLiteral("The last save of this project was cut short before all its files had taken their places, "
                           "and it cannot be completed here: %1: %2\nNo file has been changed, so the project's files "
                           "may not agree with each other. The record of that save, %3, and the files it names stay "
                           "as they are.")
                .arg(completion.failedPath, completion.error, SaveJournal::pathIn(m_directory)));
        return true;
    case SaveJournal::Completion::Failed:
        break;
    }
    PXPrompt::instance()->critical(
        QStringLiteral("Korvel"),
        QStringLiteral("The last save of this project was cut short before all its files had taken their places, "
                       "and it cannot be completed: %1: %2\nThe project's files may not agree with each other. The "
                       "record of that save, %3, stays, so that opening the project again completes it once the "
                       "cause is removed.")
            .arg(completion.failedPath, completion.error, SaveJournal::pathIn(m_directory)));
    return true;
}

QString PXProject::completionText(const SaveJournal::Completion &completion)
{
    QString text = QStringLiteral("The last save of this project was cut short after it had written all its files, "
                                  "before all of them had taken their places. It has been completed now: %1 of its %2 "
                                  "files took their places, and the project is as that save left it")
                       .arg(completion.placed)
                       .arg(completion.recorded);
    if (completion.kept.isEmpty())
        return text + QLatin1Char('.');
    text += QStringLiteral(" but for these files, which have changed since it was cut short and are kept as they are:");
    for (const SaveJournal::Completion::Kept &kept : completion.kept) {
        // A kept file a.c that was deleted and whose saved bytes are gone gives the line "a.c
        // (deleted): what the save wrote for it is not there any more."
        text += QLatin1Char('\n') + kept.path + (kept.deleted ? QStringLiteral(" (deleted)") : QString())
            + (kept.newBytes.isEmpty() ? QStringLiteral(": what the save wrote for it is not there any more.")
                                       : QStringLiteral(": what the save wrote for it is in %1.").arg(kept.newBytes));
    }
    return text;
}

// What saves that were killed while writing left behind, beside every file of
// the project: the project folder's own, those of its Source and Include
// folders, and the sources of the bodies wherever they lie.
void PXProject::removeAbandonedTemporaries() const
{
    const QString systemPath = m_directory + QLatin1Char('/') + m_systemRelativePath;
    QStringList projectFiles = filesOfSave(m_directory + QLatin1Char('/') + m_fileName) + m_system->filesOfSave(systemPath);
    for (const QString &folder : {QStringLiteral("/Source"), QStringLiteral("/Include")}) {
        QDirIterator files(m_directory + folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext())
            projectFiles << files.next();
    }
    AtomicFile::removeAbandonedTemporaries(projectFiles, m_directory);
    QStringList sources;
    for (const PXBody *body : m_system->bodies()) {
        for (const QString &file : body->sourceFiles())
            sources << m_directory + QLatin1Char('/') + file;
    }
    // The sources are written wherever they lie.
    AtomicFile::removeAbandonedTemporaries(sources, QString());
}

QString PXProject::failureText(const QString &path, const QStringList &reasons)
{
    QString text = QStringLiteral("The project %1 could not be opened.").arg(QDir::toNativeSeparators(path));
    if (!reasons.isEmpty())
        text += QStringLiteral("\n\n") + reasons.join(QLatin1Char('\n'));
    return text;
}

bool PXProject::loadSystem(const QString &path)
{
    PXPrompt *prompt = PXPrompt::instance();
    QString rtosDirOverride;
    for (;;) {
        // Collector and system are new for each attempt, so the failure text shows the messages of
        // the latest attempt and not those of earlier ones.
        PXCriticalMessages why;
        m_system = new PXSystem(this);
        if (m_system->load(m_directory + QLatin1Char('/') + m_systemRelativePath, rtosDirOverride))
            return true;
        const QString failure = failureText(path, why.messages());
        // The settings are offered only where they can mend the failure, and each
        // time after the user has been told what failed.
        if (!m_system->rtosDirMayMend()) {
            prompt->critical(QStringLiteral("Korvel"), failure);
            return false;
        }
        if (prompt->askYesNo(QStringLiteral("Korvel"),
                             failure + QStringLiteral("\n\nDo you want to choose another RTOS folder in the "
                                                      "Project Settings?")) != PXPrompt::Yes
            || !prompt->editProjectSettings(m_system))
            return false;
        // The chosen folder has to be read before its system is deleted. The next attempt receives
        // it as an override.
        rtosDirOverride = m_system->rtosDirValue();
        delete m_system;
        m_system = nullptr;
    }
}

bool PXProject::save(const QString &path)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("project"));
    root.setAttribute(QStringLiteral("systemRelativePath"), m_systemRelativePath);
    document.appendChild(root);
    // The Makefile is attempted only after the project file has been replaced, and both have to
    // succeed for true. An existing Makefile counts as success and is left untouched, so edits
    // made to it survive a save.
    return PXAtomicFile::replaceOrReport(path, PXXmlFile::serialize(document), m_directory) && writeMakefile();
}

QStringList PXProject::filesOfSave(const QString &path) const
{
    // These are the paths that save writes; a file added there belongs here too, or its abandoned
    // temporaries would not be looked for.
    return {path, makefilePath()};
}

QString PXProject::makefilePath() const
{
    return m_directory + QStringLiteral("/Makefile");
}

bool PXProject::writeMakefile()
{
    const QString path = makefilePath();
    if (QFile::exists(path))
        return true;
    return PXAtomicFile::replaceOrReport(path, QByteArray(makefileText), m_directory);
}

bool PXProject::maybeSave()
{
    // True means that the caller may go on. Cancel gives false, and so does a save that fails,
    // which keeps unsaved changes from being dropped.
    if (!m_system || !m_system->isModified())
        return true;
    switch (PXPrompt::instance()->question(QStringLiteral("Korvel"),
                                           QStringLiteral("The system has been modified.\nDo you want to save your changes?"))) {
    case PXPrompt::Yes:
        return m_system->saveSystem(false);
    case PXPrompt::No:
        restoreTrash();
        return true;
    case PXPrompt::Cancel:
        break;
    }
    return false;
}

void PXProject::restoreTrash()
{
    const QString source = m_directory + QStringLiteral("/Source");
    QDir trash(source + QStringLiteral("/.trash"));
    // Deletions that were saved keep their files in the trash.
    const QStringList saved = m_system ? PXSourceTrash::savedFiles(m_system->undoStack()) : QStringList();
    for (const QString &file : trash.entryList(QDir::Files | QDir::Hidden)) {
        // The comparison is by text, so savedFiles has to spell the paths as this QDir does,
        // beginning with the project folder.
        if (saved.contains(trash.filePath(file)))
            continue;
        // The part before the first dot names both folder and file: pump.c and pump.1.c would each
        // go back to Source/pump/pump.c. QDir::rename does not replace an existing file, so a
        // second candidate stays in the trash. A name that starts with a dot has an empty base and
        // is passed over.
        const QString base = file.section(QLatin1Char('.'), 0, 0);
        // The node's folder may still be there: only its main file went to the trash.
        if (base.isEmpty() || !QDir(source).mkpath(base))
            continue;
        trash.rename(file, QStringLiteral("%1/%2/%2.c").arg(source, base));
    }
}

void PXProject::setSystemPath(const QString &projectFilePath)
{
    // The old folder is kept because setProjectFile overwrites it, and a relative rtosDir can be
    // resolved only against the folder it was written for.
    const QString oldDirectory = m_directory;
    setProjectFile(projectFilePath);
    // Only the part before the first dot counts, so a project file pump.v2.x gives
    // Configuration/pump.system.
    m_systemRelativePath = QStringLiteral("Configuration/%1.system").arg(m_fileName.section(QLatin1Char('.'), 0, 0));
    if (!m_system)
        return;
    const QString rtosDir = m_system->rtosDirValue();
    if (QDir::isAbsolutePath(rtosDir))
        return;
    // The setting is rewritten so that it still means the same folder after the move. With the
    // project going from /a/p to /b/p, ../rtos stands for /a/rtos and becomes ../../a/rtos. An
    // absolute setting does not depend on the project folder and was left alone above.
    const QString absolute = QDir(oldDirectory).absoluteFilePath(rtosDir);
    m_system->setValue(QStringLiteral("rtosDir"), QDir::cleanPath(QDir(m_directory).relativeFilePath(absolute)));
}
