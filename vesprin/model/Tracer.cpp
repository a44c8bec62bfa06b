#include "model/Tracer.h"

#include "model/Node.h"
#include "model/Project.h"
#include "model/TracerMessages.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

#include <new>

namespace {
const char* const recentNodesKey = "settings/recent_nodes_max_count";
const char* const recentProjectsKey = "settings/recent_projects_max_count";
} // namespace

Tracer::Tracer(TracerMessages& messages)
    : messages(messages)
    , assistant(this)
{
    writeSettingsDefaults();
}

Tracer::~Tracer()
{
    if (assistant.state() != QProcess::NotRunning) {
        assistant.kill();
        assistant.waitForFinished();
    }
    openProjects.clear();
}

void Tracer::buildTables()
{
    traceTables = TraceTables::builtIn();
}

void Tracer::writeSettingsDefaults()
{
    QSettings settings("Morvane", "Vesprin");
    for (const char* key : {recentNodesKey, recentProjectsKey}) {
        if (!settings.contains(key))
            settings.setValue(key, 5);
    }
    recentNodesLimit = settings.value(recentNodesKey, 5).toInt();
    recentProjectsLimit = settings.value(recentProjectsKey, 5).toInt();
}

void Tracer::notifySettingsUpdated(const QStringList& keys)
{
    writeSettingsDefaults();
    for (const QString& key : keys)
        emit settingsUpdatingNotify(key);
}

Node* Tracer::openTracefile(const QString& path, QTreeWidgetItem* projectsRoot, TraceSource source)
{
    QString refusal;
    try {
        return readTracefile(path, projectsRoot, source);
    } catch (const QString& message) {
        refusal = message;
    } catch (const std::bad_alloc&) {
        refusal = QString("Tracefile '%1' is too big for the available memory.").arg(QFileInfo(path).fileName());
    }
    if (showsMessagesFor(source))
        messages.warning(refusal);
    return nullptr;
}

// The checks of an open, in order; every refusal is thrown as its message. What this
// call created is released on the way out, so a refusal leaves the projects unchanged.
Node* Tracer::readTracefile(const QString& path, QTreeWidgetItem* projectsRoot, TraceSource source)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString fileName = info.fileName();
    if (!info.exists())
        throw QString("Tracefile '%1' does not exist.").arg(fileName);
    if (info.size() == 0)
        throw QString("Tracefile '%1' is empty.").arg(fileName);

    const QSharedPointer<Project> found = openProjects.value(folder);
    if (found) {
        if (found->containsNode(fileName))
            throw QString("Tracefile '%1' is already open.").arg(fileName);
        QScopedPointer<Node> node(new Node(info.absoluteFilePath(), found.data(), source, traceTables));
        if (found->containsNodeId(node->id)) {
            throw QString("Tracefile '%1' has ID:%2 which is already in use in the current project.")
                .arg(fileName, QString::number(node->id));
        }
        found->addNode(node.data());
        return node.take();
    }

    QSharedPointer<Project> project(new Project(folder, projectsRoot));
    Node* node = new Node(info.absoluteFilePath(), project.data(), source, traceTables);
    project->addNode(node);
    openProjects.insert(folder, project);
    return node;
}

void Tracer::removeProject(Project* project)
{
    if (project)
        openProjects.remove(project->folder);
}

void Tracer::setCurrentTracerItem(TracerItem* item, TracerItem::TracerItemCategory category, int data1, int data2)
{
    currentTracerItem = item;
    currentTracerCategory = category;
    emit curTracerItem_Changed(item, category, data1, data2);
}

void Tracer::setExternalHeader(bool external)
{
    externalHeaderMode = external;
}

bool Tracer::showsMessagesFor(TraceSource source) const
{
    switch (source) {
    case FROM_TRACER: return true;
    case FROM_CMDLINE: return cmdlineMessages;
    case FROM_RECEIVER: return receiverMessages;
    }
    return false;
}

void Tracer::on_curNode_Changed(Node* node, NodeViewWindow* view)
{
    emit curNode_Changed(node, view);
}

// The help collection: in share/doc beside the program's folder, else in the folder.
QString Tracer::helpCollection() const
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {programFolder + "/../share/doc/Vesprin.qhc", programFolder + "/Vesprin.qhc"}) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

void Tracer::showHelp(const QByteArray& command)
{
    if (assistant.state() == QProcess::NotRunning) {
        const QString collection = helpCollection();
        if (collection.isEmpty()) {
            messages.critical("Could not open the help-file.");
            return;
        }
        assistant.start("assistant", {"-collectionFile", collection, "-enableRemoteControl"},
                        QIODevice::ReadWrite);
        if (!assistant.waitForStarted(30000)) {
            messages.critical("Could not start the help viewer 'assistant'.");
            return;
        }
    }
    assistant.write(command);
}
