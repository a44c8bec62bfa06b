#pragma once

#include <QString>

class PXEntity;

// Where the interaction arrows found in the bodies' code are drawn: the
// application diagram in the program, a recorder in the tests.
class PXInteractionView
{
public:
    virtual ~PXInteractionView() = default;
    // An arrow for the call from the calling entity to the called one, when the
    // meta-model defines the call as an interaction between their types.
    virtual void addInteraction(PXEntity *called, const QString &callName, PXEntity *calling) = 0;
    // Takes away one arrow that addInteraction drew for the same call, if any.
    virtual void removeInteraction(PXEntity *called, const QString &callName, PXEntity *calling) = 0;
    virtual void clearInteractions(PXEntity *entity) = 0;
};
