#pragma once

#include <QHash>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class Hub;
class Task;

// One row of a node view's chart: the root, a node, a node's "Tasks" or "Hubs" group,
// or one task or hub. Every row has a number in the whole tree (pre-order, the root is
// 0), which the chart multiplies by its row height.
class ViewItem
{
public:
    enum Kind { RootKind = 0, NodeKind = 1, TaskGroupKind = 2, HubGroupKind = 3, TaskKind = 4, HubKind = 5 };

    ViewItem(Kind kind, int id, ViewItem* parent);
    virtual ~ViewItem() = default;

    virtual ViewItem* child(int row) const = 0;
    virtual ViewItem* childById(int id) const = 0;
    virtual int childCount() const = 0;
    virtual QString text() const = 0;
    // Appends a copy of the item; only the groups hold children this way.
    virtual void addChild(const ViewItem& item) = 0;
    virtual void removeChild(int row) = 0;
    // A copy of a task or hub row for a group to hold; null for the other kinds.
    virtual std::unique_ptr<ViewItem> clone() const { return nullptr; }

    // addChild, then the new child learns its row in this item.
    void appendChild(const ViewItem& item);
    // Numbers this item `first` and its descendants after it; returns the next number.
    int numberRows(int first);
    ViewItem* findByRow(int row);
    int visibleDescendantCount() const;

    // Where the chart painted the row last; only the chart reads and writes it.
    QRect paintedRect;
    Kind kind;
    int id;
    ViewItem* parent;
    int rowInParent = 0;
    int rowNumber = 0;
    bool expanded = true;

protected:
    ViewItem(const ViewItem&) = default;
    ViewItem& operator=(const ViewItem&) = default;
};

// A row without rows below it.
class ViewLeaf : public ViewItem
{
public:
    ViewItem* child(int) const override { return nullptr; }
    ViewItem* childById(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    void addChild(const ViewItem&) override {}
    void removeChild(int) override {}

protected:
    using ViewItem::ViewItem;
};

// The row of one task: "[priority:id] name", a question mark for a priority the trace
// did not give (above 255) and for a negative id.
class ViewTask : public ViewLeaf
{
public:
    ViewTask(Task* task, ViewItem* parent);

    QString text() const override;
    std::unique_ptr<ViewItem> clone() const override { return std::unique_ptr<ViewItem>(new ViewTask(*this)); }

    Task* task;
};

// The row of one hub: "[id] name".
class ViewHub : public ViewLeaf
{
public:
    ViewHub(Hub* hub, ViewItem* parent);

    QString text() const override;
    std::unique_ptr<ViewItem> clone() const override { return std::unique_ptr<ViewItem>(new ViewHub(*this)); }

    Hub* hub;
};

// A node's group row with the rows of its tasks or hubs, found by row or by id.
class ViewItemTrain : public ViewItem
{
public:
    ViewItem* child(int row) const override;
    ViewItem* childById(int id) const override;
    int childCount() const override { return static_cast<int>(items.size()); }
    QString text() const override { return title; }
    void addChild(const ViewItem& item) override;
    void removeChild(int row) override;

protected:
    ViewItemTrain(Kind kind, const QString& title, ViewItem* parent, int row);

private:
    QString title;
    std::vector<std::unique_ptr<ViewItem>> items;
    QHash<int, int> rowById;
};

// "Tasks": the tasks of a node.
class ViewTaskTrain : public ViewItemTrain
{
public:
    explicit ViewTaskTrain(ViewItem* parent)
        : ViewItemTrain(TaskGroupKind, "Tasks", parent, 0)
    {
    }
};

// "Hubs": the hubs of a node.
class ViewHubTrain : public ViewItemTrain
{
public:
    explicit ViewHubTrain(ViewItem* parent)
        : ViewItemTrain(HubGroupKind, "Hubs", parent, 1)
    {
    }
};
