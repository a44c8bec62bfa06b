#pragma once

#include "PXPrompt.h"

// The prompt of the program: the model's message boxes, and the wizards that the
// property editors run (new entry point, new memory group). The program installs
// one with PXPrompt::install when it starts, so that the editors of the model
// library reach the wizards of this library.
class WizardPrompt : public PXMessageBoxPrompt
{
public:
    std::optional<PXNewEntryPoint> newEntryPoint(PXSystem *system, QWidget *parent,
                                                 const PXEntryPointMetaAttribute *attribute) override;
    QString newMemoryGroup(PXSystem *system, QWidget *parent) override;
};
