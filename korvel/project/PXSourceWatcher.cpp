/*
 * Keeps one parsed document per source file in a hash keyed by the file's canonical path, and
 * passes the functions that each document finds or loses on to the system. watch() makes and
 * registers a document, and close() takes it out and deletes it. The entries are guarded pointers
 * that turn null when a document is destroyed elsewhere, so the loops test each one before use.
 * The passes that can set off reports run over a copy of the hash's values.
 */
#include "project/PXSourceWatcher.h"

#include "editor/FlowDocument.h"
#include "project/PXBody.h"
#include "project/PXPrompt.h"
#include "project/PXSourceDocumentHost.h"
#include "project/PXSystem.h"

#include <QFileInfo>

PXSourceWatcher::PXSourceWatcher(PXSystem *system)
    : m_system(system)
{
}

QString PXSourceWatcher::keyOf(const QString &path) const
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // canonicalFilePath() is empty for a file that does not exist, so a deleted file is sought by
    // the absolute path its document was made with.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (auto entry = m_documents.cbegin(); entry != m_documents.cend(); ++entry) {
        if (entry.value() && QFileInfo(entry.value()->path()).absoluteFilePath() == absolute)
            return entry.key();
    }
    return QString();
}

FlowDocument *PXSourceWatcher::watch(const QString &path, const QString &bodyName, FlowDocument::Filling filling)
{
    const QString key = QFileInfo(path).canonicalFilePath();
    if (key.isEmpty())
        return nullptr;
    // A file already watched keeps its first body name and filling, and the arguments of this call
    // are ignored. An entry whose document is gone reads as null and is replaced below.
    if (FlowDocument *watched = m_documents.value(key))
        return watched;
    auto *document = new FlowDocument(m_system, path, bodyName, filling);
    document->setHost(PXSourceDocumentHost::instance());
    // Each document reports under its own name: the system's slots would have to
    // find the sender among all of the system's connections, once per function.
    PXSystem *system = m_system;
    QObject::connect(document, &FlowDocument::functionAdded, system,
                     [system, document](const FunctionDefinitionInfo &function) {
                         system->functionAdded(document, function);
                     });
    QObject::connect(document, &FlowDocument::functionRemoved, system,
                     [system, document](const QString &name) { system->functionRemoved(document, name); });
    m_documents.insert(key, document);
    return document;
}

void PXSourceWatcher::close(const QString &path)
{
    // take() empties the entry before the delete, so reports sent during the deletion no longer
    // find the document here. An unknown path gives an empty key, which takes null, and deleting
    // null does nothing.
    delete m_documents.take(keyOf(path)).data();
}

void PXSourceWatcher::scanBodies()
{
    for (const PXBody *body : m_system->bodies()) {
        for (const QString &file : body->sourceFiles())
            watch(m_system->projectDirectory() + QLatin1Char('/') + file, body->name(), FlowDocument::FillWhenEdited);
    }
    // The events that the progress report lets run may change the registry.
    const QList<QPointer<FlowDocument>> documents = m_documents.values();
    PXPrompt *prompt = PXPrompt::instance();
    prompt->beginProgress(QStringLiteral("Parsing..."), documents.size());
    for (FlowDocument *document : documents) {
        if (document)
            document->documentLayout();
        // Advanced for a vanished document too, so that the steps add up to the size given to
        // beginProgress().
        prompt->advanceProgress();
    }
    prompt->endProgress();
}

void PXSourceWatcher::settleAnalyses()
{
    // A parse may report to the system, which may watch files anew.
    const QList<QPointer<FlowDocument>> documents = m_documents.values();
    for (FlowDocument *document : documents) {
        if (document)
            document->settleAnalysis();
    }
}

QList<FlowDocument *> PXSourceWatcher::unshownModifiedDocuments() const
{
    QList<FlowDocument *> documents;
    for (FlowDocument *document : m_documents) {
        if (document && !document->isOpenInEditor() && document->isModified())
            documents << document;
    }
    return documents;
}
