/*
 * Collects the complete contents of a save in memory, then writes them in one step. The
 * constructor either notes a refusal or fills the list of files; write shows the refusal or
 * resolves the paths, asks the user and hands the list to AtomicFiles. Since the bytes are taken
 * at construction, a later change to the system or a source is not in them. Known versions come
 * from the document for a source and from the system for its own files, and are brought up to date
 * only after a successful write.
 */
#include "project/PXSystemSave.h"

#include "editor/FlowDocument.h"
#include "files/AtomicFile.h"
#include "project/PXAtomicFile.h"
#include "project/PXProjectOperations.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "project/PXSystemFile.h"
#include "project/scenes/ApplicationScene.h"
#include "project/scenes/TopologyScene.h"

#include <QDir>
#include <QFile>

PXSystemSave::PXSystemSave(PXSystem *system, const QString &path, const Options &options)
    : m_system(system), m_copy(!options.copiedFolder.isEmpty())
{
    const PXSystemFile systemFile(system);
    m_refusal = systemFile.refusal();
    const QString environment = system->environmentPath();
    // An existing environment.mk is left alone unless the RTOS folder changes, and its refusal
    // counts only when it is to be written.
    const bool writesEnvironment = system->changesRtosDir() || !QFile::exists(environment);
    const QString environmentRefusal = writesEnvironment ? systemFile.environmentRefusal() : QString();
    if (m_refusal.isEmpty() && !environmentRefusal.isEmpty())
        m_refusal = QStringLiteral("The system was not saved: environment.mk, which the save writes, cannot be "
                                   "written for it. %1")
                        .arg(environmentRefusal);
    if (!m_refusal.isEmpty())
        return;
    // The order matters: the description comes first, then the topology positions, then the
    // application positions.
    const QStringList paths = system->filesOfSave(path);
    m_files << File{paths.at(0), systemFile.document(), nullptr}
            << File{paths.at(1), system->topologyScene()->mapText(), nullptr}
            << File{paths.at(2), system->applicationScene()->mapText(), nullptr};
    for (FlowDocument *source : options.sources) {
        const QString place = placeOf(source, options.copiedFolder);
        if (!place.isEmpty())
            m_files << File{place, source->fileBytes(), source};
    }
    if (writesEnvironment)
        m_files << File{environment, systemFile.environment(), nullptr};
}

bool PXSystemSave::write()
{
    PXProjectOperations::Operation saving;
    if (!m_refusal.isEmpty()) {
        PXPrompt::instance()->critical(QStringLiteral("Korvel"), m_refusal);
        return false;
    }
    const QString projectFolder = m_system->projectDirectory();
    AtomicFiles files;
    files.setJournalFolder(projectFolder);
    for (const File &file : qAsConst(m_files)) {
        // The sources lie where their bodies list them, the other files in the
        // project folder; a copy's sources are its own, even where the copied
        // folder held a link to a file elsewhere.
        if (!file.source)
            files.replace(file.path, file.bytes, projectFolder, knownVersion(file));
        else if (m_copy)
            files.replaceWithin(file.path, file.bytes, projectFolder, knownVersion(file));
        else
            files.replace(file.path, file.bytes, QString(), knownVersion(file));
    }
    // Before anything is asked: files that have become one cannot both be written.
    if (!files.resolve()) {
        PXAtomicFile::reportFailure(files.failedPath(), files.error());
        return false;
    }
    if (!mayWrite())
        return false;
    // The save's own writing should not reach the sources as a change from outside. Watching
    // resumes before the result is looked at, so a failed write restores it too.
    for (const File &file : qAsConst(m_files)) {
        if (file.source)
            file.source->setWatchingFile(false);
    }
    const bool written = files.write();
    for (const File &file : qAsConst(m_files)) {
        if (file.source)
            file.source->setWatchingFile(true);
    }
    if (!written) {
        PXAtomicFile::reportFailure(files.failedPath(), files.error());
        return false;
    }
    noteWritten(files);
    return true;
}

bool PXSystemSave::mayWrite() const
{
    QStringList changed;
    for (const File &file : m_files) {
        // Each source asks for itself and the first No ends the save, whereas changed files are
        // gathered for a single question at the end.
        if (file.source && !file.source->mayLoseUnread())
            return false;
        if (knownVersion(file).isChangedAt(file.path, &file.bytes))
            changed << file.path;
    }
    return PXKnownFiles::mayOverwrite(changed);
}

FileVersion PXSystemSave::knownVersion(const File &file) const
{
    return file.source ? file.source->diskVersion() : m_system->knownFiles()->version(file.path);
}

void PXSystemSave::noteWritten(const AtomicFiles &written) const
{
    for (const File &file : m_files) {
        if (!file.source)
            m_system->knownFiles()->note(file.path, written.written(file.path));
        else if (file.path == file.source->path())
            file.source->noteSaved(written.written(file.path));
    }
}

QString PXSystemSave::placeOf(const FlowDocument *source, const QString &copiedFolder) const
{
    if (copiedFolder.isEmpty())
        return source->path();
    // A source outside the folder copied has no copy.
    const QString relative = QDir(copiedFolder).relativeFilePath(source->path());
    // With /work/app copied, /work/app/src/main.c becomes src/main.c and is placed under the
    // project folder, while /work/lib/x.c becomes ../lib/x.c and has no place. An absolute result
    // means that no relative path exists, as between two Windows drives.
    if (relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative))
        return QString();
    return m_system->projectDirectory() + QLatin1Char('/') + relative;
}
