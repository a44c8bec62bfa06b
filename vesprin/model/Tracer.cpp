/*
 * Opens trace files into projects keyed by folder and keeps the state the viewer's windows share.
 * An open runs checkTracefile, readNode and addNode in that order; each signals a refusal by
 * throwing a QString, which openTracefile turns into a message and a null result. Nodes are read
 * with traceTables, so buildTables has to run before the first read. The limits from the settings
 * are cached in members, and new state is stored before a signal announces it, so that slots can
 * read it back.
 */
#include "model/Tracer.h"

#include "model/Node.h"
#include "model/Project.h"
#include "model/TracerMessages.h"

#include <QCoreApplication>
#include <QDir>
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
    // QProcess warns when it is destroyed while its process still runs, so the help viewer is
    // ended and waited for first.
    if (assistant.state() != QProcess::NotRunning) {
        assistant.kill();
        assistant.waitForFinished();
    }
    // Each round starts again at begin(), since a removal invalidates iterators. The loop ends
    // only if a project's folder equals the key it is filed under, because removeProject looks it
    // up by that folder.
    while (!openProjects.isEmpty())
        removeProject(openProjects.begin().value().data());
}

void Tracer::buildTables()
{
    traceTables = TraceTables::builtIn();
}

void Tracer::writeSettingsDefaults()
{
    QSettings settings("Morvane", "Vesprin");
    for (const char* key : {recentNodesKey, recentProjectsKey}) {
        // Only a missing key gets the default of 5; a value stored earlier stays.
        if (!settings.contains(key))
            settings.setValue(key, 5);
    }
    recentNodesLimit = settings.value(recentNodesKey, 5).toInt();
    recentProjectsLimit = settings.value(recentProjectsKey, 5).toInt();
}

void Tracer::notifySettingsUpdated(const QStringList& keys)
{
    // Reads the limits afresh before the signals go out, so a slot that asks recentNodesMaxCount()
    // does not get the old cached value.
    writeSettingsDefaults();
    for (const QString& key : keys)
        emit settingsUpdatingNotify(key);
}

Node* Tracer::openTracefile(const QString& path, QTreeWidgetItem* projectsRoot, TraceSource source)
{
    // Only QString refusals are caught here; readNode turns running out of memory into one. When
    // checkTracefile throws, nothing is read.
    try {
        checkTracefile(path);
        return addNode(readNode(path, source), projectsRoot);
    } catch (const QString& message) {
        refuse(message, path, source);
    }
    return nullptr;
}

void Tracer::refuse(const QString& message, const QString& path, TraceSource source)
{
    if (showsMessagesFor(source))
        messages.warning(aboutFile(message, path));
}

// A text that names the file by its full path already (a file found corrupted) gets no
// second mention of it.
QString Tracer::aboutFile(const QString& text, const QString& path)
{
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    if (text.contains(fullPath))
        return text;
    return text + "\nFile: " + QDir::toNativeSeparators(fullPath);
}

void Tracer::checkTracefile(const QString& path) const
{
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    if (!info.exists())
        throw QString("Tracefile '%1' does not exist.").arg(fileName);
    if (info.size() == 0)
        throw QString("Tracefile '%1' is empty.").arg(fileName);
    const QSharedPointer<Project> found = openProjects.value(info.absolutePath());
    if (found && found->containsNode(fileName))
        throw QString("Tracefile '%1' is already open.").arg(fileName);
}

// Every refusal names its file: when several files are opened together, the user sees
// which one failed.
std::unique_ptr<Node> Tracer::readNode(const QString& path, TraceSource source, ReadControl* control) const
{
    const QString fileName = QFileInfo(path).fileName();
    try {
        return std::make_unique<Node>(QFileInfo(path).absoluteFilePath(), nullptr, source, traceTables, control);
    } catch (const QString& message) {
        // A message that already quotes the name passes unchanged; another one is wrapped, so the
        // name is neither missing nor given twice.
        if (message.contains(QString("'%1'").arg(fileName)))
            throw;
        // The two-argument arg() fills both places in one pass, so a '%2' inside a file name is
        // not taken for a placeholder.
        throw QString("Tracefile '%1' cannot be read:\n%2").arg(fileName, message);
    } catch (const std::bad_alloc&) {
        throw QString("Tracefile '%1' is too big for the available memory.").arg(fileName);
    }
}

// The project of a new folder is made only for a node that joins it, so a refusal
// leaves the projects as they were.
Node* Tracer::addNode(std::unique_ptr<Node> node, QTreeWidgetItem* projectsRoot)
{
    QSharedPointer<Project> project = openProjects.value(node->folder);
    if (project) {
        // Tested again although checkTracefile did so: two loads of one file can both pass that
        // check before either is added, and the second is refused here.
        if (project->containsNode(node->fileName))
            throw QString("Tracefile '%1' is already open.").arg(node->fileName);
        if (project->containsNodeId(node->id)) {
            throw QString("Tracefile '%1' has ID:%2 which is already in use in the current project.")
                .arg(node->fileName, QString::number(node->id));
        }
    } else {
        project.reset(new Project(node->folder, projectsRoot));
        openProjects.insert(node->folder, project);
    }
    node->joinProject(project.data());
    // A throw above destroys the node along with its unique_ptr; from release() on that guard is
    // gone, and the project is handed the plain pointer.
    Node* added = node.release();
    project->addNode(added);
    tellTimeJump(*added);
    return added;
}

// Where a trace's times left their course, the reader put them back, or read a gap that
// its counters cannot tell from a jump back; the user learns where, once per file.
void Tracer::tellTimeJump(const Node& node)
{
    if (node.timeJumpLine == 0 || !showsMessagesFor(node.source))
        return;
    const QString text = node.timeJumpReadAsGap
        ? QString("The times in tracefile '%1' move on at line %2 in a step that the counters cannot tell from a "
                  "counter that jumped: the step is read as the counters give it, and if a counter jumped there, the "
                  "events from there on lie off.")
        : QString("The times in tracefile '%1' jump back at line %2: an event out of place is put at the time of its "
                  "neighbour, and where the times go on from further back, the events from there on are moved on to "
                  "follow the earlier ones, keeping their own spacing.");
    messages.warning(aboutFile(text.arg(node.fileName, QString::number(node.timeJumpLine)), node.filePath()));
}

void Tracer::removeProject(Project* project)
{
    // Out of the table before it is destroyed: what learns of its removal reads a
    // consistent table.
    if (project)
        openProjects.take(project->folder).reset();
}

void Tracer::setCurrentTracerItem(TracerItem* item, TracerItem::TracerItemCategory category, int data1, int data2)
{
    // Both are stored before the signal, so a slot can read them through currentItem() and
    // currentCategory(). The signal goes out even when the item is the same as before.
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
    // A viewer that is starting or running is reused. Each failure below is reported and returns,
    // so the command is dropped.
    if (assistant.state() == QProcess::NotRunning) {
        const QString collection = helpCollection();
        if (collection.isEmpty()) {
            messages.critical("Could not open the help-file.");
            return;
        }
        assistant.start("assistant", {"-collectionFile", collection, "-enableRemoteControl"},
                        QIODevice::ReadWrite);
        // Blocks the calling thread for up to 30000 ms, that is 30 seconds.
        if (!assistant.waitForStarted(30000)) {
            messages.critical("Could not start the help viewer 'assistant'.");
            return;
        }
    }
    // The bytes go out as given, so any line end the viewer needs must be part of the command.
    assistant.write(command);
}
