#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Finds model objects by name in constant time. Objects sharing a name (an
// invalid but loadable state) stay findable in the order they were indexed.
template <class T>
class PXNameIndex
{
public:
    void insert(T *item, const QString &key)
    {
        m_keys.insert(item, key);
        m_buckets[key].append(item);
    }

    void remove(T *item)
    {
        const auto found = m_keys.find(item);
        if (found == m_keys.end())
            return;
        QList<T *> &bucket = m_buckets[found.value()];
        bucket.removeOne(item);
        if (bucket.isEmpty())
            m_buckets.remove(found.value());
        m_keys.erase(found);
    }

    // Indexes the object under its current name when that has changed.
    void rekey(T *item, const QString &key)
    {
        const auto found = m_keys.constFind(item);
        if (found != m_keys.constEnd() && found.value() == key)
            return;
        remove(item);
        insert(item, key);
    }

    T *find(const QString &key) const
    {
        const auto found = m_buckets.constFind(key);
        return found == m_buckets.constEnd() ? nullptr : found.value().first();
    }

    bool contains(T *item) const { return m_keys.contains(item); }
    // The name the object is indexed under; null when it is not indexed.
    QString key(T *item) const { return m_keys.value(item); }

    void clear()
    {
        m_keys.clear();
        m_buckets.clear();
    }

private:
    QHash<T *, QString> m_keys;
    QHash<QString, QList<T *>> m_buckets;
};
