/*
 * Runs each wizard modally and copies its answers into a plain value before the wizard is
 * destroyed; a cancelled wizard gives an empty result.
 */
#include "WizardPrompt.h"

#include "NewEntryPointWizard.h"
#include "NewGroupWizard.h"
#include "PXMetaTemplate.h"

std::optional<PXNewEntryPoint> WizardPrompt::newEntryPoint(PXSystem *system, QWidget *parent,
                                                           const PXEntryPointMetaAttribute *attribute)
{
    NewEntryPointWizard wizard(system, parent, attribute);
    if (wizard.exec() != QDialog::Accepted)
        return std::nullopt;
    // The template can be null, and the language is then a null string.
    const PXMetaTemplate *chosen = wizard.selectedTemplate();
    return PXNewEntryPoint{wizard.entryPointName(), wizard.filePath(), wizard.fileText(),
                           chosen ? chosen->language : QString()};
}

QString WizardPrompt::newMemoryGroup(PXSystem *system, QWidget *parent)
{
    NewGroupWizard wizard(system, parent);
    // Cancel returns a null string, so callers need no separate flag.
    return wizard.exec() == QDialog::Accepted ? wizard.groupName() : QString();
}
