#pragma once

#include <QString>

class PXAbstractReferenceProvider;

// What the meta-model needs of the system that owns it: the stored installation
// folder, the project folder it is relative to, and the system's nodes as
// candidates of node references.
class PXMetamodelOwner
{
public:
    virtual QString rtosDirValue() const = 0;
    virtual QString projectDirectory() const = 0;
    virtual PXAbstractReferenceProvider *nodeReferenceProvider() = 0;

protected:
    ~PXMetamodelOwner() = default;
};
