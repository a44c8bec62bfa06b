#include "model/Task.h"

#include <cstring>

Task::Task(int id, int priority, const QString& name, Node* node, int role, const QColor& color)
    : NodeItem(id, priority, name, color, TASK, node)
    , role(role == roleFromNameRequest ? roleFromName(name) : static_cast<TaskRole>(role))
{
    if (this->color == QColor(Qt::black))
        this->color = this->role == KERNEL ? QColor(Qt::white) : randomLightColor();
}

namespace {

// Whether a lower-case ASCII key occurs in the name without regard to case, each
// character folded as Qt folds it (so the Kelvin sign is a k); Qt's own search converts
// the key and searches more generally, at many times the cost for a million tasks.
bool containsFolded(const QString& name, const char* key)
{
    const int keyLength = int(std::strlen(key));
    const QChar* text = name.constData();
    const auto folded = [](QChar c) {
        const ushort unit = c.unicode();
        if (unit < 0x80)
            return unit >= 'A' && unit <= 'Z' ? ushort(unit - 'A' + 'a') : unit;
        return ushort(QChar::toCaseFolded(unit));
    };
    for (int start = 0; start + keyLength <= name.size(); ++start) {
        int i = 0;
        while (i < keyLength && folded(text[start + i]) == ushort(key[i]))
            ++i;
        if (i == keyLength)
            return true;
    }
    return false;
}

} // namespace

Task::TaskRole Task::roleFromName(const QString& name)
{
    static const struct {
        const char* key;
        TaskRole role;
    } keys[] = {{"kernel", KERNEL}, {"idle", IDLE}, {"tx task", TX_TASK}, {"rx task", RX_TASK}};
    for (const auto& entry : keys) {
        if (containsFolded(name, entry.key))
            return entry.role;
    }
    return USER_TASK;
}
