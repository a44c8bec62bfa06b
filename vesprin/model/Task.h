#pragma once

#include "model/NodeItem.h"

#include <QtGlobal>

// A task of a node, declared by its trace or met in its events.
class Task : public NodeItem
{
public:
    enum TaskRole { KERNEL = 0, IDLE = 1, TX_TASK = 2, RX_TASK = 3, ISR = 4, USER_TASK = 5, UNKNOWN = 6 };
    // Role argument that asks the constructor to derive the role from the name.
    static constexpr int roleFromNameRequest = 255;

    Task(int id, int priority, const QString& name, Node* node, int role, const QColor& color);

    static TaskRole roleFromName(const QString& name);

    void showInfo(TracerItemCategory category, QTableWidget* table, int data1, int data2) override;
    void showTaskInfo(QTableWidget* table);
    // The table of the event with this index of the task's node.
    void showEventInfo(QTableWidget* table, int index);

    qint64 runTime = 0;
    qint64 logLength = 0;
    quint64 firstRun = 0;
    float percent = 0.0f;
    TaskRole role;
};
