#pragma once

#include "model/CounterClock.h"
#include "model/EventStore.h"
#include "model/Hub.h"
#include "model/IdDecoding.h"
#include "model/NodeItemTable.h"
#include "model/PacketIndex.h"
#include "model/Task.h"
#include "model/TraceEvent.h"
#include "model/TraceSource.h"
#include "model/TraceTables.h"
#include "model/TracerItem.h"

#include <QHash>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <vector>

class Project;
class QIODevice;
class ReadControl;
class QTreeWidgetItem;

// One opened trace file: one node of the system as its trace describes it. The
// constructor reads the whole file or throws a QString message; a node never exists
// partly read. A node read without a project touches nothing but itself and the tables,
// so it may be read on another thread, under a ReadControl, and join its project later.
class Node : public TracerItem
{
public:
    Node(const QString& path, Project* project, TraceSource source, const TraceTables& tables,
         ReadControl* control = nullptr);
    ~Node() override;

    // Places a node read without a project into the project's tree.
    void joinProject(Project* owner);

    // The tree item under which an item of the category hangs; none for REMOTE_HUB.
    QTreeWidgetItem* treeItemFor(TracerItemCategory category) const;
    // Gives the Tasks (TASKS) or Hubs (HUBS) item the rows of the node's tasks or hubs,
    // in the order the items were made, when it has none yet: the item tree calls it when
    // it first shows the list, so that a node with a million tasks loads without making
    // a million rows.
    void fillItemRows(TracerItemCategory category);
    void computeTaskPercentages();
    // "[ID] name", as the item tree, the views' node selectors and the chart show the
    // node; a name too long for any row is cut (shownName).
    QString label() const;
    // The trace file's absolute path.
    QString filePath() const;

    int eventCount() const { return events.size(); }
    // The full record of one event, 0 <= index < eventCount().
    TraceEvent record(int index) const;
    // Whether the record lies on the trace's time line: it follows the first record
    // without sync. The records before it, and that one, stand at relTs 0 whatever their
    // counters read.
    bool onTimeLine(int index) const { return firstPlainEvent >= 0 && index > firstPlainEvent; }
    // The record's relTs and duration alone, for views that walk many events.
    qint64 relTs(int index) const
    {
        return onTimeLine(index) ? static_cast<qint64>(events.at(index).ts - events.at(0).ts) : 0;
    }
    quint64 duration(int index) const
    {
        const StoredEvent& stored = events.at(index);
        return stored.durationSpan != 0 ? events.at(index + static_cast<int>(stored.durationSpan)).ts - stored.ts : 0;
    }
    // The packet numbers present in the packet index, ascending.
    QVector<quint32> packetKeys() const { return packetIndex.keys(); }
    // How the entity IDs of the event with this index split.
    const IdDecoding& decodingAt(int index) const;
    const TraceTables& traceTables() const { return *tables; }

    void showInfo(TracerItemCategory category, QTableWidget* table, int data1, int data2) override;
    void showNodeInfo(QTableWidget* table);
    void showTasksInfo(QTableWidget* table);
    void showHubsInfo(QTableWidget* table);
    // The events first to last, 0 <= first <= last < eventCount().
    void showEventRangeInfo(QTableWidget* table, int first, int last);

    class XmlNodeHandler;

    qint32 id = 0;
    QString fileName;
    QString name;
    qint32 idWidth = 8;
    quint32 localIdMask = 0xFF;
    quint32 nodeIdMask = 0xFFFFFF;
    QString folder;
    Project* project;
    TraceSource source;
    // Declared before the tasks and hubs, so that these leave their parents first.
    QSharedPointer<QTreeWidgetItem> nodeItem;
    QSharedPointer<QTreeWidgetItem> tasksItem;
    QSharedPointer<QTreeWidgetItem> hubsItem;
    NodeItemTable<Task> tasks;
    bool hasPriorities = false;
    // The tasks by ascending priority, the later made first among equal priorities.
    std::vector<Task*> tasksByPriority;
    NodeItemTable<Hub> hubs;
    QHash<quint32, QSharedPointer<Hub>> remoteHubs;
    QHash<int, ServiceInfo> services;
    EventStore events;
    EventRanges eventRanges;
    PacketIndex packetIndex;
    quint32 lowestPacket = 0;
    quint32 highestPacket = 0;
    qint64 totalTime = 0;
    quint64 totalLogLength = 0;
    float totalLogLengthAccumulator = 0.0f;
    CounterClock clock; // the counter frequencies and the wrap count
    // The line of the first event whose time is not the counters' plain reading (set aside
    // or held back at the time before), or that follows a step read as a gap that the
    // counters cannot tell from a jump back (see TimeCourse); 0 when there is none.
    int timeJumpLine = 0;
    bool timeJumpReadAsGap = false; // that event follows such a gap
    // The records, in ascending order, that the time course set aside: their times were
    // put beside their neighbours', not read.
    std::vector<qint32> setAsideRecords;
    // The ID decodings in effect, one per run of events read after a <node> element.
    QVector<IdDecoding> decodings;
    int firstPlainEvent = -1; // index of the first record without sync, -1 for none

private:
    void parse(QIODevice& device, const QString& path);
    void createTreeItems();
    void releaseItemRows();

    const TraceTables* tables;
};
