#include "model/Task.h"

Task::Task(int id, int priority, const QString& name, Node* node, int role, const QColor& color)
    : NodeItem(id, priority, name, color, TASK, node)
    , role(role == roleFromNameRequest ? roleFromName(name) : static_cast<TaskRole>(role))
{
    if (this->color == QColor(Qt::black))
        this->color = this->role == KERNEL ? QColor(Qt::white) : randomLightColor();
}

Task::TaskRole Task::roleFromName(const QString& name)
{
    static const struct {
        const char* key;
        TaskRole role;
    } keys[] = {{"kernel", KERNEL}, {"idle", IDLE}, {"tx task", TX_TASK}, {"rx task", RX_TASK}};
    for (const auto& entry : keys) {
        if (name.contains(QLatin1String(entry.key), Qt::CaseInsensitive))
            return entry.role;
    }
    return USER_TASK;
}
