/*
 * Registers the Qt resources from global scope, as Q_INIT_RESOURCE cannot be used inside a
 * namespace.
 */
#include "resources/VesprinResources.h"

#include <QtGlobal>

void initVesprinResources()
{
    Q_INIT_RESOURCE(vesprin);
}
