#pragma once

#include "PXMetaStructure.h"

// A device-driver type of a platform, with the link-port type it serves.
class PXMetaDevice : public PXMetaStructure
{
public:
    using PXMetaStructure::PXMetaStructure;

    // Also files the declared link-port type in the platform's table.
    bool load(QDomElement element);
};
