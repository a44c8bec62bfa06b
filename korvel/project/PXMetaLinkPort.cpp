#include "PXMetaLinkPort.h"

bool PXMetaLinkPort::load(const QDomElement &element)
{
    return loadStructure(element, QStringLiteral("Unknown Link Port attribute %1")) && finishLoad(element);
}
