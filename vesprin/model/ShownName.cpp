#include "model/ShownName.h"

QString shownName(const QString& name)
{
    if (name.size() <= longestShownName)
        return name;
    int kept = longestShownName - 1;
    // A character outside the basic plane is kept whole or not at all.
    if (name.at(kept - 1).isHighSurrogate())
        --kept;
    return name.left(kept) + QChar(0x2026);
}
