#include "model/Node.h"

#include "model/Hub.h"
#include "model/Project.h"
#include "model/ReadControl.h"
#include "model/ShownName.h"
#include "model/Task.h"
#include "model/TracerTreeItem.h"
#include "model/XmlNodeHandler.h"
#include "model/XmlTraceScanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidgetItem>

#include <algorithm>

namespace {

// Why a trace file could not be opened for reading, in the user's words where the
// usual reasons are concerned, else as the system tells it.
QString openFailure(const QFile& file)
{
    const QFileInfo info(file.fileName());
    if (info.isDir())
        return QStringLiteral("is a folder");
    if (!info.exists())
        return QStringLiteral("does not exist");
    if (!info.isReadable())
        return QStringLiteral("permission denied");
    return file.errorString();
}

} // namespace

Node::Node(const QString& path, Project* project, TraceSource source, const TraceTables& tables,
           ReadControl* control)
    : TracerItem(NODE)
    , project(project)
    , source(source)
    , tables(&tables)
{
    const QFileInfo info(path);
    fileName = info.fileName();
    folder = info.absolutePath();
    QFile file(path);
    // Read unbuffered and untranslated: the reader takes large blocks itself and treats
    // carriage returns as XML does.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw QString("Can't open tracefile '%1'.\nReason: %2").arg(fileName, openFailure(file));
    createTreeItems();
    if (control) {
        ControlledDevice controlled(file, *control);
        parse(controlled, path);
    } else {
        parse(file, path);
    }
    totalLogLength = static_cast<quint64>(totalLogLengthAccumulator);
    computeTaskPercentages();
    nodeItem->setText(0, label());
    // The lists show that they can be expanded before they have their rows.
    if (!tasks.isEmpty())
        tasksItem->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    if (!hubs.isEmpty())
        hubsItem->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    if (project)
        joinProject(project);
}

// The branch joins the project's tree only when it is complete: a view of the tree then
// takes it in once instead of one row per task and hub.
void Node::joinProject(Project* owner)
{
    project = owner;
    project->treeItem->addChild(nodeItem.data());
}

Node::~Node()
{
    if (QTreeWidgetItem* parent = nodeItem->parent())
        parent->removeChild(nodeItem.data());
    releaseItemRows();
}

// The rows of the tasks and hubs leave the tree all at once, before their items go:
// one by one, each would first be searched for among the rows still there.
void Node::releaseItemRows()
{
    tasksItem->takeChildren();
    hubsItem->takeChildren();
}

void Node::createTreeItems()
{
    nodeItem = QSharedPointer<TracerTreeItem>::create(this, NODE, QString());
    tasksItem = QSharedPointer<TracerTreeItem>::create(this, TASKS, QStringLiteral("Tasks"));
    nodeItem->addChild(tasksItem.data());
    hubsItem = QSharedPointer<TracerTreeItem>::create(this, HUBS, QStringLiteral("Hubs"));
    nodeItem->addChild(hubsItem.data());
}

void Node::parse(QIODevice& device, const QString& path)
{
    XmlTraceScanner scanner(device);
    XmlNodeHandler handler(*this, *tables);
    if (!scanner.parse(handler)) {
        if (scanner.errorMessage().isEmpty())
            throw QString("Tracefile '%1' is empty or corrupted.").arg(path);
        throw QString("%1\nLine: %2, column: %3")
            .arg(scanner.errorMessage())
            .arg(scanner.errorLine())
            .arg(scanner.errorColumn());
    }
    // The last events are placed after the document's end; a refusal then stands at the
    // line of its event.
    if (!handler.finish())
        throw QString("%1\nLine: %2, column: 1").arg(handler.errorString()).arg(handler.errorLine());
    if (!packetIndex.build(events, decodings))
        throw QString("Too many events to hold in memory.");
}

namespace {

template <typename Item>
void fillRows(QTreeWidgetItem* list, NodeItemTable<Item>& items)
{
    if (list->childCount() != 0 || items.isEmpty())
        return;
    QList<QTreeWidgetItem*> rows;
    rows.reserve(items.size());
    items.forEachMade([&rows](Item& item) { rows << item.makeTreeItem(); });
    // One insertion: a view of the tree takes the rows in at once.
    list->addChildren(rows);
    list->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

} // namespace

void Node::fillItemRows(TracerItemCategory category)
{
    if (category == TASKS)
        fillRows(treeItemFor(TASK), tasks);
    else if (category == HUBS)
        fillRows(treeItemFor(HUB), hubs);
}

QTreeWidgetItem* Node::treeItemFor(TracerItemCategory category) const
{
    switch (category) {
    case TASK: return tasksItem.data();
    case HUB: return hubsItem.data();
    case REMOTE_HUB: return nullptr;
    default: return nodeItem.data();
    }
}

void Node::computeTaskPercentages()
{
    const float total = static_cast<float>(static_cast<quint64>(totalTime));
    for (Task* task : tasks) {
        task->percent = total > 0.0f
            ? static_cast<float>(static_cast<double>(task->runTime) * 100.0 / total)
            : 0.0f;
    }
}

QString Node::label() const
{
    return QString("[%1] %2").arg(id).arg(shownName(name));
}

QString Node::filePath() const
{
    return QDir(folder).filePath(fileName);
}

const IdDecoding& Node::decodingAt(int index) const
{
    if (decodings.size() == 1)
        return decodings.first();
    const auto after = std::upper_bound(decodings.begin(), decodings.end(), index,
                                        [](int i, const IdDecoding& d) { return i < d.firstEvent; });
    return after == decodings.begin() ? decodings.first() : *(after - 1);
}

TraceEvent Node::record(int index) const
{
    const StoredEvent& stored = events.at(index);
    TraceEvent event;
    event.taskId = stored.taskId;
    decodingAt(index).decode(stored.type, stored.param1, stored.param2,
                             tables->idInParam2(stored.type), &event);
    event.ts = stored.ts;
    event.relTs = relTs(index);
    event.delta = index + 1 < events.size() ? static_cast<qint64>(events.at(index + 1).ts - stored.ts) : 0;
    event.logPos = stored.logPos;
    event.duration = duration(index);
    event.lnDuration = lnOfDuration(event.duration);
    event.taskRunTime = stored.taskRunTime;
    return event;
}
