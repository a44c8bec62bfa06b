/*
 * Holds the one workbench pointer that the model reaches through instance.
 */
#include "project/PXWorkbench.h"

namespace {
PXWorkbench *installed = nullptr;
} // namespace

PXWorkbench *PXWorkbench::instance()
{
    return installed;
}

void PXWorkbench::install(PXWorkbench *workbench)
{
    installed = workbench;
}
