#include "project/PXSystemSave.h"

#include "editor/FlowDocument.h"
#include "files/AtomicFile.h"
#include "project/PXAtomicFile.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "project/PXSystemFile.h"
#include "project/scenes/ApplicationScene.h"
#include "project/scenes/TopologyScene.h"

#include <QFile>

PXSystemSave::PXSystemSave(PXSystem *system, const QString &path, const QList<FlowDocument *> &sources,
                           bool renewEnvironment)
    : m_system(system)
{
    const PXSystemFile systemFile(system);
    m_refusal = systemFile.refusal();
    const QString environment = system->environmentPath();
    const bool writesEnvironment = renewEnvironment || !QFile::exists(environment);
    if (m_refusal.isEmpty() && writesEnvironment)
        m_refusal = systemFile.environmentRefusal();
    if (!m_refusal.isEmpty())
        return;
    const QStringList paths = system->filesOfSave(path);
    m_files << File{paths.at(0), systemFile.document(), nullptr}
            << File{paths.at(1), system->topologyScene()->mapText(), nullptr}
            << File{paths.at(2), system->applicationScene()->mapText(), nullptr};
    for (FlowDocument *source : sources)
        m_files << File{source->path(), source->fileBytes(), source};
    if (writesEnvironment)
        m_files << File{environment, systemFile.environment(), nullptr};
}

bool PXSystemSave::write()
{
    if (!m_refusal.isEmpty()) {
        PXPrompt::instance()->critical(QStringLiteral("Korvel"), m_refusal);
        return false;
    }
    if (!mayWrite())
        return false;
    AtomicFiles files;
    for (const File &file : qAsConst(m_files)) {
        // The sources lie where their bodies list them, the other files in the project folder.
        files.replace(file.path, file.bytes, file.source ? QString() : m_system->projectDirectory());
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
        if (file.source)
            file.source->noteSaved(written.written(file.path));
        else
            m_system->knownFiles()->note(file.path, written.written(file.path));
    }
}
