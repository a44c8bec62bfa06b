#include "project/PXSourceDocumentHost.h"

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
    return PXPrompt::instance()->askYesNo(title, text) == PXPrompt::Yes;
}

void PXSourceDocumentHost::warning(const QString &title, const QString &text)
{
    PXPrompt::instance()->warning(title, text);
}
