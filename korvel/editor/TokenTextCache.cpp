/*
 * Open addressing over a table whose size is a power of two. text() finds a token's slot through
 * slotOf(), and before a new entry would fill more than half of the slots it has grow() double the
 * table. A null string marks a free slot.
 */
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

QString &TokenTextCache::slotOf(const QChar *begin, int length)
{
    const uint mask = uint(table.size() - 1);
    QString *slots = table.data();
    for (uint slot = hashOf(begin, length) & mask;; slot = (slot + 1) & mask) {
        QString &entry = slots[slot];
        if (entry.isNull()
            || (entry.size() == length
                && std::memcmp(entry.constData(), begin, std::size_t(length) * sizeof(QChar)) == 0))
            return entry;
    }
}

QString TokenTextCache::text(const QChar *begin, int length)
{
    if (length > maximumLength || length == 0)
        return QString(begin, length);
    QString *entry = &slotOf(begin, length);
    if (!entry->isNull())
        return *entry;
    // The free half guarantees that the probing in slotOf() ends; of 1024 slots, the 513th text
    // doubles the table.
    if (2 * (entries + 1) > table.size()) {
        if (table.size() >= maximumSlots)
            return QString(begin, length);
        grow();
        // grow() replaced the table, so the earlier pointer is stale.
        entry = &slotOf(begin, length);
    }
    ++entries;
    *entry = QString(begin, length);
    return *entry;
}

void TokenTextCache::grow()
{
    QVector<QString> old(table.size() * 2);
    old.swap(table);
    for (QString &text : old)
        if (!text.isNull())
            slotOf(text.constData(), text.size()) = std::move(text);
}
