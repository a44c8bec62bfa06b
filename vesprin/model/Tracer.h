#pragma once

#include "model/TraceSource.h"
#include "model/TraceTables.h"
#include "model/TracerItem.h"

#include <QHash>
#include <QObject>
#include <QProcess>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <memory>

class Node;
class NodeViewWindow;
class Project;
class QTreeWidgetItem;
class ReadControl;
class TracerMessages;

// The core of the trace viewer: the event and service tables, the open projects (one
// per folder of trace files), the current item, the help viewer and the settings the
// windows share. Every trace file is opened here.
class Tracer : public QObject
{
    Q_OBJECT
public:
    explicit Tracer(TracerMessages& messages);
    ~Tracer() override;

    void buildTables();
    void writeSettingsDefaults();
    void notifySettingsUpdated(const QStringList& keys);

    // Opens one trace file into the project of its folder; null after a refusal, which
    // is reported through the messages when the source asks for it.
    Node* openTracefile(const QString& path, QTreeWidgetItem* projectsRoot, TraceSource source);

    // The steps of an open, for loads that read on another thread; each throws its
    // refusal as a QString. First the checks that need no reading: the file exists, is
    // not empty and is not open yet.
    void checkTracefile(const QString& path) const;
    // Reads the file into a node of no project. Safe on any thread: it reads nothing of
    // the viewer but its tables. The control, when given, counts the bytes and stops the
    // read when asked.
    std::unique_ptr<Node> readNode(const QString& path, TraceSource source, ReadControl* control = nullptr) const;
    // Adds a node that readNode read to the project of its folder, which is created when
    // none is open; refuses the node when the file is open by now or its ID is in use in
    // that project. Tells the user, when the source's messages are shown, where the
    // trace's times jumped back.
    Node* addNode(std::unique_ptr<Node> node, QTreeWidgetItem* projectsRoot);
    // Reports the refused open of the file at `path`, when the source's messages are shown.
    void refuse(const QString& message, const QString& path, TraceSource source);
    void removeProject(Project* project);

    void setCurrentTracerItem(TracerItem* item, TracerItem::TracerItemCategory category, int data1, int data2);
    void setExternalHeader(bool external);
    bool showsMessagesFor(TraceSource source) const;
    // Starts the help viewer when it does not run, then sends it the command.
    void showHelp(const QByteArray& command);

    const QVector<KnownService>& serviceTable() const { return traceTables.serviceTable; }
    const QHash<int, SystemEventInfo>& systemEvents() const { return traceTables.systemEvents; }
    TracerItem* currentItem() const { return currentTracerItem; }
    TracerItem::TracerItemCategory currentCategory() const { return currentTracerCategory; }
    int recentNodesMaxCount() const { return recentNodesLimit; }
    int recentProjectsMaxCount() const { return recentProjectsLimit; }
    bool externalHeader() const { return externalHeaderMode; }
    const QHash<QString, QSharedPointer<Project>>& projects() const { return openProjects; }

public slots:
    void on_curNode_Changed(Node* node, NodeViewWindow* view);

signals:
    void curTracerItem_Changed(TracerItem* tracerItem, TracerItem::TracerItemCategory category, int data1, int data2);
    void settingsUpdatingNotify(QString key);
    void curNode_Changed(Node* node, NodeViewWindow* view);

private:
    QString helpCollection() const;
    // A message about the trace file at `path`: the text, which names the file, then the
    // file's full path, so that files of one name in different folders are told apart.
    static QString aboutFile(const QString& text, const QString& path);
    void tellTimeJump(const Node& node);

    TracerMessages& messages;
    TraceTables traceTables;
    QHash<QString, QSharedPointer<Project>> openProjects;
    TracerItem* currentTracerItem = nullptr;
    TracerItem::TracerItemCategory currentTracerCategory = TracerItem::NO_CATEGORY;
    int recentNodesLimit = 0;
    int recentProjectsLimit = 0;
    const bool cmdlineMessages = true;
    const bool receiverMessages = true;
    QProcess assistant;
    bool externalHeaderMode = true;
};
