#pragma once

#include <QHash>
#include <QVector>

#include <optional>

// Values side by side in one vector, each found by its key: adding appends,
// taking one out moves the last value into its slot, so both take constant time
// and a walk through the values goes through memory in order (their order is
// not kept).
template <typename Key, typename Value>
class SlotList
{
public:
    // Replaces the key's value, if it has one.
    void insert(const Key &key, const Value &value)
    {
        take(key);
        m_slots.insert(key, m_values.size());
        m_values.append(value);
        m_keys.append(key);
    }

    // The key's value, taken out; none when the key has none.
    std::optional<Value> take(const Key &key)
    {
        const auto found = m_slots.constFind(key);
        if (found == m_slots.constEnd())
            return std::nullopt;
        const int slot = found.value();
        m_slots.erase(found);
        std::optional<Value> taken(std::move(m_values[slot]));
        const int last = m_values.size() - 1;
        if (slot != last) {
            m_values[slot] = std::move(m_values[last]);
            m_keys[slot] = m_keys.at(last);
            m_slots[m_keys.at(slot)] = slot;
        }
        m_values.removeLast();
        m_keys.removeLast();
        return taken;
    }

    const QVector<Value> &values() const { return m_values; }

private:
    QHash<Key, int> m_slots;
    QVector<Value> m_values;
    // The key of each slot.
    QVector<Key> m_keys;
};
