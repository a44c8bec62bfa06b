#pragma once

#include <QIcon>
#include <QObject>

class QTableWidget;

// Everything the item tree shows and that can become the viewer's current item.
class TracerItem : public QObject
{
    Q_OBJECT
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
    ~TracerItem() override;

    // The icon of the tree items of a category, made once and shared by all of them; a
    // null icon for the categories without tree items.
    static QIcon treeIcon(TracerItemCategory category);

    // Writes the item's information table for the category into the property browser;
    // data1 and data2 carry the event indexes of an event selection.
    virtual void showInfo(TracerItemCategory category, QTableWidget* table, int data1, int data2) = 0;

    TracerItemCategory category;
};

