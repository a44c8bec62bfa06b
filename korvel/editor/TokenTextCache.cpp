#include "TokenTextCache.h"

#include <QHashFunctions>

QString TokenTextCache::text(const QChar *begin, int length)
{
    if (length > maximumLength || length == 0)
        return QString(begin, length);
    const QStringView wanted(begin, length);
    for (uint slot = qHash(wanted) & (slotCount - 1);; slot = (slot + 1) & (slotCount - 1)) {
        QString &entry = table[int(slot)];
        if (entry.isNull()) {
            if (entries >= maximumEntries)
                return wanted.toString();
            ++entries;
            entry = wanted.toString();
            return entry;
        }
        if (QStringView(entry) == wanted)
            return entry;
    }
}
