/*
 * Loads a folder of traces and pairs each packet event with the line of truth recorded for it.
 * open() first reads the metadata into caseNodes and caseViews, then opens each node's trace
 * through the tracer and matches its truth file record by record. After that caseNodes and truth
 * run in parallel, so one node index serves both, and truthOf() is a plain lookup. A failure at
 * any stage ends the loading with a message in *fault.
 */
#include "VesprinCaseFolder.h"

#include "model/Node.h"
#include "model/Project.h"
#include "model/TraceTables.h"
#include "model/Tracer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cmath>

VesprinCaseFolder::VesprinCaseFolder(Tracer& tracer)
    : tracer(tracer)
{
}

// The traces share one project, so the first node leads to all of them. Its pointer is null when
// the metadata was read but the first trace was not opened; then there is nothing to remove.
VesprinCaseFolder::~VesprinCaseFolder()
{
    if (!caseNodes.empty() && caseNodes.front().node)
        tracer.removeProject(caseNodes.front().node->project);
}

bool VesprinCaseFolder::readMeta(const QString& folder, QString* fault)
{
    QFile file(QDir(folder).filePath("meta.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        *fault = "cannot read " + file.fileName();
        return false;
    }
    const QJsonObject meta = QJsonDocument::fromJson(file.readAll()).object();
    QHash<int, int> indexOfId;
    const auto addNode = [&](const CaseNode& caseNode) {
        // The index is taken before the push, so it is that of the new element. Views name nodes
        // by id and are translated through this map.
        indexOfId.insert(caseNode.id, int(caseNodes.size()));
        caseNodes.push_back(caseNode);
    };
    // Either a list of nodes with their true start, or nodes by id with their window,
    // drift and counter rate (the true start left at 0).
    for (const QJsonValue& value : meta.value("nodes").toArray()) {
        const QJsonObject node = value.toObject();
        CaseNode caseNode;
        caseNode.id = node.value("id").toInt();
        // Times in the file are in seconds, here turned to nanoseconds: a tick of 0.001 becomes
        // 1e6.
        caseNode.tickNs = node.value("tick").toDouble() * 1e9;
        caseNode.ppm = node.value("ppm").toDouble();
        caseNode.t0Ns = node.value("t0").toDouble() * 1e9;
        caseNode.fromNs = node.value("ws").toDouble() * 1e9;
        caseNode.toNs = node.value("we").toDouble() * 1e9;
        addNode(caseNode);
    }
    const QJsonObject byId = meta.value("nodes").toObject();
    for (auto it = byId.begin(); it != byId.end(); ++it) {
        const QJsonObject node = it.value().toObject();
        CaseNode caseNode;
        caseNode.id = it.key().toInt();
        // The period of the rate in nanoseconds: 1e6 Hz gives 1000, and a missing rate gives 1.
        // The drift below is a fraction, so 0.00002 becomes 20 ppm.
        caseNode.tickNs = 1e9 / node.value("lowHz").toDouble(1e9);
        caseNode.ppm = node.value("drift").toDouble() * 1e6;
        caseNode.fromNs = node.value("win").toArray().at(0).toDouble() * 1e9;
        caseNode.toNs = node.value("win").toArray().at(1).toDouble() * 1e9;
        addNode(caseNode);
    }
    // The views: in meta.json as [name, [ids]], or as lines "view NAME ID,ID,..." in a
    // file `views`.
    QJsonArray views = meta.value("views").toArray();
    QFile viewFile(QDir(folder).filePath("views"));
    // The separate file counts only when meta.json lists no views, and its absence is no fault.
    if (views.isEmpty() && viewFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QString& line : QString::fromUtf8(viewFile.readAll()).split('\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
            QJsonArray ids;
            for (const QString& id : fields.value(2).split(',', Qt::SkipEmptyParts))
                ids.append(id.toInt());
            views.append(QJsonArray{fields.value(1), ids});
        }
    }
    for (const QJsonValue& value : views) {
        const QJsonArray view = value.toArray();
        View caseView{view.at(0).toString(), {}};
        for (const QJsonValue& id : view.at(1).toArray()) {
            if (!indexOfId.contains(id.toInt())) {
                *fault = QString("view %1 names node %2, which the set lacks").arg(caseView.name).arg(id.toInt());
                return false;
            }
            caseView.nodes << indexOfId.value(id.toInt());
        }
        caseViews.push_back(caseView);
    }
    if (caseNodes.empty())
        *fault = "no nodes in " + file.fileName();
    // Text that is not valid JSON parses to an empty object and so ends here as well, as a set
    // without nodes.
    return !caseNodes.empty();
}

// Needs node->node already opened, since the truth is checked against its records. Calls must
// follow the order of caseNodes, because each success appends one entry to truth.
bool VesprinCaseFolder::readTruth(const QString& path, CaseNode* node, QString* fault)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *fault = "cannot read " + path;
        return false;
    }
    std::vector<TruthEvent> lines;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(' ', Qt::SkipEmptyParts);
        if (fields.isEmpty())
            continue;
        if (fields.size() != 6) {
            *fault = QString("%1: line %2 has not six fields").arg(path).arg(lines.size() + 1);
            return false;
        }
        lines.push_back({fields[0].toLongLong(), fields[1].toInt(), fields[2].toInt(), fields[3].toLongLong(),
                         fields[4].toInt(), fields[5].toInt()});
    }
    node->truthOfRecord.assign(size_t(node->node->eventCount()), -1);
    size_t line = 0;
    for (int record = 0; record < node->node->eventCount(); ++record) {
        const TraceEvent event = node->node->record(record);
        if (!isPacketEvent(event.type))
            continue;
        // Type and hop must both agree, which catches a truth file out of step with its trace. The
        // hop sits in the upper 16 bits of argument2: 0x00030005 gives 3. The unsigned cast keeps
        // a set top bit from making it negative.
        if (line >= lines.size() || lines[line].type != event.type
            || lines[line].hop != int(quint32(event.argument2) >> 16)) {
            *fault = QString("%1: record %2 is not the packet event of truth line %3").arg(path).arg(record).arg(line + 1);
            return false;
        }
        node->truthOfRecord[size_t(record)] = qint32(line++);
    }
    // Lines left over mean that the truth knows more packet events than the trace holds.
    if (line != lines.size()) {
        *fault = QString("%1: %2 truth lines, %3 packet events").arg(path).arg(lines.size()).arg(line);
        return false;
    }
    truth.push_back(std::move(lines));
    return true;
}

// Call it once per object: nodes, views and truth are appended to, not cleared. On failure the
// nodes read so far stay, and the destructor still removes their project.
bool VesprinCaseFolder::open(const QString& folder, QString* fault)
{
    if (!readMeta(folder, fault))
        return false;
    for (CaseNode& caseNode : caseNodes) {
        const QString trace = QDir(folder).absoluteFilePath(QString("n%1.trace").arg(caseNode.id));
        caseNode.node = tracer.openTracefile(trace, &projectsRoot, FROM_TRACER);
        if (!caseNode.node) {
            *fault = "the viewer refused " + trace;
            return false;
        }
        if (!readTruth(QDir(folder).filePath(QString("n%1.truth").arg(caseNode.id)), &caseNode, fault))
            return false;
    }
    return true;
}

// Takes the index into nodes(), not the id from the file, and neither argument is range checked.
// The pointer refers into truth and lives as long as this object.
const VesprinCaseFolder::TruthEvent* VesprinCaseFolder::truthOf(int node, int record) const
{
    const qint32 line = caseNodes[size_t(node)].truthOfRecord[size_t(record)];
    return line < 0 ? nullptr : &truth[size_t(node)][size_t(line)];
}
