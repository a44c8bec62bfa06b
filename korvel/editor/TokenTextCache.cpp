#include "editor/TokenTextCache.h"

#include <cstring>

// Every token passes here, so hash and comparison are kept inline and cheap.
static uint hashOf(const QChar *begin, int length)
{
    uint hash = uint(length);
    for (int i = 0; i < length; ++i)
        hash = hash * 31 + begin[i].unicode();
    return hash ^ (hash >> 13);
}

QString TokenTextCache::text(const QChar *begin, int length)
{
    if (length > maximumLength || length == 0)
        return QString(begin, length);
    for (uint slot = hashOf(begin, length) & (slotCount - 1);; slot = (slot + 1) & (slotCount - 1)) {
        QString &entry = table[int(slot)];
        if (entry.isNull()) {
            if (entries >= maximumEntries)
                return QString(begin, length);
            ++entries;
            entry = QString(begin, length);
            return entry;
        }
        if (entry.size() == length && std::memcmp(entry.constData(), begin, std::size_t(length) * sizeof(QChar)) == 0)
            return entry;
    }
}
