#include "project/PXSourceWatcher.h"

#include "editor/FlowDocument.h"
#include "project/PXBody.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"

#include <QFileInfo>

PXSourceWatcher::PXSourceWatcher(PXSystem *system)
    : m_system(system)
{
}

FlowDocument *PXSourceWatcher::watch(const QString &path, const QString &bodyName)
{
    if (FlowDocument *watched = m_documents.value(path))
        return watched;
    if (!QFileInfo::exists(path))
        return nullptr;
    auto *document = new FlowDocument(m_system, path, bodyName);
    // Each document reports under its own name: the system's slots would have to
    // find the sender among all of the system's connections, once per function.
    PXSystem *system = m_system;
    QObject::connect(document, &FlowDocument::functionAdded, system,
                     [system, document](const FunctionDefinitionInfo &function) {
                         system->functionAddedIn(document, function);
                     });
    QObject::connect(document, &FlowDocument::functionRemoved, system,
                     [system, document](const QString &name) { system->functionRemovedIn(document, name); });
    m_documents.insert(path, document);
    return document;
}

void PXSourceWatcher::close(const QString &path)
{
    delete m_documents.take(path).data();
}

void PXSourceWatcher::scanBodies()
{
    for (const PXBody *body : m_system->bodies()) {
        for (const QString &file : body->sourceFiles())
            watch(m_system->projectDirectory() + QLatin1Char('/') + file, body->name());
    }
    // The events that the scans let run may change the registry.
    const QList<QPointer<FlowDocument>> documents = m_documents.values();
    PXPrompt *prompt = PXPrompt::instance();
    prompt->beginProgress(QStringLiteral("Parsing..."), documents.size());
    for (FlowDocument *document : documents) {
        if (document) {
            document->setProcessEventsOnScan(true);
            document->documentLayout();
            document->setProcessEventsOnScan(false);
        }
        prompt->advanceProgress();
    }
    prompt->endProgress();
}
