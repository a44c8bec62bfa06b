#pragma once

#include <QIcon>
#include <QMetaType>

class QTableWidget;

// Everything the item tree shows and that can become the viewer's current item. A
// gadget, not an object: a node may have a million tasks, and none of them has signals.
class TracerItem
{
    Q_GADGET
public:
    enum TracerItemCategory {
        PROJECT = 1,
        NODE = 2,
        TASKS = 3,
        HUBS = 4,
        TASK = 6,
        HUB = 7,
        REMOTE_HUB = 8,
        TASK_EVENT_RANGE = 9,
        TASK_EVENT = 10,
        NO_CATEGORY = 255
    };
    Q_ENUM(TracerItemCategory)

    // Data roles of column 0 of every tree item of the model.
    static constexpr int categoryRole = 64;
    static constexpr int itemRole = 65;

    explicit TracerItem(TracerItemCategory category);
    virtual ~TracerItem();
    TracerItem(const TracerItem&) = delete;
    TracerItem& operator=(const TracerItem&) = delete;

    // The icon of a category, made once and shared by every tree row and information
    // table that shows it; a null icon for a category without one.
    static QIcon categoryIcon(TracerItemCategory category);

    // Writes the item's information table for the category into the property browser;
    // data1 and data2 carry the event indexes of an event selection.
    virtual void showInfo(TracerItemCategory category, QTableWidget* table, int data1, int data2) = 0;

    TracerItemCategory category;
};

