/*
 * Answers a source document's requests by forwarding them to the settings store, the prompt and
 * the project operations, and keeps no state itself.
 */
#include "project/PXSourceDocumentHost.h"

#include "project/PXProjectOperations.h"
#include "project/PXPrompt.h"
#include "project/PXSettings.h"

PXSourceDocumentHost *PXSourceDocumentHost::instance()
{
    static PXSourceDocumentHost host;
    return &host;
}

bool PXSourceDocumentHost::showError() const
{
    return PXSettings::instance()->showError();
}

int PXSourceDocumentHost::tabSpacer() const
{
    return PXSettings::instance()->tabSpacer();
}

bool PXSourceDocumentHost::askYesNo(const QString &title, const QString &text)
{
    // While it is open no reload or close takes the document away.
    PXProjectOperations::Operation asking;
    // The local object asking lives until the function returns, so the operation spans the whole
    // prompt. An answer other than Yes gives false.
    return PXPrompt::instance()->askYesNo(title, text) == PXPrompt::Yes;
}

void PXSourceDocumentHost::warning(const QString &title, const QString &text)
{
    PXPrompt::instance()->warning(title, text);
}

void PXSourceDocumentHost::whenIdle(QObject *document, std::function<void()> reading)
{
    PXProjectOperations::whenIdle(document, QByteArrayLiteral("file change"), std::move(reading));
}
