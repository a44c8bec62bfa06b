// Trace sets whose true times are known, through the viewer: for each view of a set, where
// the view places each node against where it belongs, what the alignment says of each pair
// of nodes that share packets against the truth, where it places each pair of one group
// against the range its true displacement takes while both traces run (clocks that drift
// have no one true displacement), and the view's arrows against the view
// itself (ArrowCausality: a hop takes at most 1 ms plus the two nodes' ticks and what
// their drift apart, as the set describes it, leaves over the time both trace; the
// arrows between packet events, not those between notifications).
//
//   vesprin-placement-cases-bench FOLDER...
//
// A folder holds the traces nID.trace (or nID.trace.xz, unpacked into a scratch folder),
// and the truth: per node nID.truth (one line per packet event of the trace, in file
// order, its fourth field the event's true time in ns) or set.json (per node "id" and "t",
// the true times of its records in s, the first one that of record 0). A node belongs where
// its records' true times less their times on its own time line put it (the median over
// its packet events, or its record 0), judged against the nodes that share true packets
// with it, and a node that shares none with the others not at all. The views are the
// lines "view NAME ID,ID,..." of a file `views`, or meta.json's "views" ([NAME, [ID, ...]]
// each), or all nodes by id.
#include "arrowcheck/ArrowCausality.h"
#include "model/Node.h"
#include "model/Tracer.h"
#include "packettruth/QuietPrompt.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace {

QTextStream out(stdout);

struct View {
    QString name;
    std::vector<int> ids;
};

// The node ids of a folder's traces, by id.
std::vector<int> traceIds(const QDir& folder)
{
    std::vector<int> ids;
    const QRegularExpression name("^n(\\d+)\\.trace(\\.xz)?$");
    for (const QString& file : folder.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = name.match(file);
        if (match.hasMatch())
            ids.push_back(match.captured(1).toInt());
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// A file of the folder, unpacked into the scratch folder where only its .xz is there;
// empty when it is in neither form.
QString plainFile(const QDir& folder, const QString& name, const QDir& scratch)
{
    if (folder.exists(name))
        return folder.filePath(name);
    if (!folder.exists(name + ".xz"))
        return QString();
    const QString target = scratch.filePath(name);
    QProcess xz;
    xz.setStandardOutputFile(target);
    xz.start("xz", {"-dc", folder.filePath(name + ".xz")});
    if (!xz.waitForFinished(-1) || xz.exitCode() != 0)
        return QString();
    return target;
}

QJsonObject jsonOf(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

std::vector<View> viewsOf(const QDir& folder, const QDir& scratch, const std::vector<int>& all)
{
    std::vector<View> views;
    QFile listed(folder.filePath("views"));
    if (listed.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QString& line : QString::fromUtf8(listed.readAll()).split('\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.simplified().split(' ');
            if (fields.size() != 3 || fields[0] != "view")
                continue;
            View view{fields[1], {}};
            for (const QString& id : fields[2].split(','))
                view.ids.push_back(id.toInt());
            views.push_back(view);
        }
        return views;
    }
    for (const QJsonValue& entry : jsonOf(plainFile(folder, "meta.json", scratch)).value("views").toArray()) {
        View view{entry.toArray().at(0).toString(), {}};
        for (const QJsonValue& id : entry.toArray().at(1).toArray())
            view.ids.push_back(id.toInt());
        views.push_back(view);
    }
    if (views.empty())
        views.push_back({"all", all});
    return views;
}

// Per record of a node, the serial of the packet its truth file gives it (-1 for none).
using Serials = std::vector<qint64>;

// How a node's true displacement moves while its trace runs: the line fitted (least
// squares) to its packet events' true time less their time on the node's time line,
// against their true time (ns), over the true times of its first and last such event.
struct TrueDrift {
    double at0 = std::nan(""); // the displacement at true time 0
    double slope = 0.0;
    double from = 0.0;
    double to = 0.0;
    bool known() const { return !std::isnan(at0); }
    double at(double t) const { return at0 + slope * t; }
};

TrueDrift trueDriftOf(const std::vector<std::pair<double, double>>& samples)
{
    TrueDrift drift;
    if (samples.size() < 2)
        return drift;
    double meanT = 0;
    double meanShift = 0;
    drift.from = samples.front().first;
    drift.to = samples.front().first;
    for (const auto& [t, shift] : samples) {
        meanT += t / double(samples.size());
        meanShift += shift / double(samples.size());
        drift.from = std::min(drift.from, t);
        drift.to = std::max(drift.to, t);
    }
    double covariance = 0;
    double variance = 0;
    for (const auto& [t, shift] : samples) {
        covariance += (t - meanT) * (shift - meanShift);
        variance += (t - meanT) * (t - meanT);
    }
    drift.slope = variance > 0 ? covariance / variance : 0.0;
    drift.at0 = meanShift - drift.slope * meanT;
    return drift;
}

// Where a node belongs: the true time of a record less its time on the node's time line,
// ns; NaN without truth, or where no packet event lies on the time line. Fills *serials
// and *drift from the same lines.
double trueShiftFromTruthFile(const Node& node, const QString& path, Serials* serials, TrueDrift* drift)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nan("");
    const QList<QByteArray> lines = file.readAll().split('\n');
    std::vector<double> shifts;
    std::vector<std::pair<double, double>> samples;
    serials->assign(size_t(node.eventCount()), -1);
    int line = 0;
    for (int index = 0; index < node.eventCount() && line < lines.size(); ++index) {
        if (!isPacketEvent(node.record(index).type))
            continue;
        const QList<QByteArray> fields = lines[line++].split(' ');
        (*serials)[size_t(index)] = fields[0].toLongLong();
        if (fields.size() >= 4 && node.onTimeLine(index)) {
            shifts.push_back(fields[3].toDouble() - double(node.relTs(index)));
            samples.emplace_back(fields[3].toDouble(), shifts.back());
        }
    }
    *drift = trueDriftOf(samples);
    if (shifts.empty())
        return std::nan("");
    std::nth_element(shifts.begin(), shifts.begin() + long(shifts.size() / 2), shifts.end());
    return shifts[shifts.size() / 2];
}

double trueShiftFromSet(const Node& node, const QJsonObject& set)
{
    for (const QJsonValue& entry : set.value("nodes").toArray()) {
        const QJsonObject described = entry.toObject();
        if (described.value("id").toInt() == node.id && !described.value("t").toArray().isEmpty())
            return described.value("t").toArray().at(0).toDouble() * 1e9 - double(node.relTs(0));
    }
    return std::nan("");
}

// Each node's drift as the set's description gives it (meta.json: "nodes" by id with
// "drift", or a list with "id" and "ppm"; set.json: a list with "id" and "drift").
std::map<int, double> driftsOf(const QJsonObject& description)
{
    std::map<int, double> drifts;
    const QJsonValue nodes = description.value("nodes");
    if (nodes.isObject()) {
        const QJsonObject byId = nodes.toObject();
        for (auto node = byId.begin(); node != byId.end(); ++node)
            drifts[node.key().toInt()] = node.value().toObject().value("drift").toDouble();
    }
    for (const QJsonValue& node : nodes.toArray()) {
        const QJsonObject described = node.toObject();
        drifts[described.value("id").toInt()] =
            described.contains("ppm") ? described.value("ppm").toDouble() * 1e-6 : described.value("drift").toDouble();
    }
    return drifts;
}

double tickNs(const Node& node)
{
    const quint32 hz = node.clock.lowCounterHz != 0 ? node.clock.lowCounterHz : node.clock.highCounterHz;
    return hz != 0 ? 1e9 / hz : 1.0;
}

QString ms(double ns)
{
    return QString::number(ns / 1e6, 'f', 3);
}

// The drawn arrows whose ends the truth gives to two packets, and those it can tell.
std::pair<qint64, qint64> arrowsOfTwoPackets(const ViewRoot& root, const std::vector<ArrowCausality::Arrow>& arrows,
                                             const std::map<int, Serials>& serials)
{
    qint64 two = 0;
    qint64 told = 0;
    for (const ArrowCausality::Arrow& arrow : arrows) {
        const auto a = serials.find(root.viewNode(arrow.rowA)->node->id);
        const auto b = serials.find(root.viewNode(arrow.rowB)->node->id);
        if (a == serials.end() || b == serials.end())
            continue;
        ++told;
        two += a->second.at(size_t(arrow.indexA)) != b->second.at(size_t(arrow.indexB)) ? 1 : 0;
    }
    return {two, told};
}

// The group of each row of the view: rows whose nodes hold events of one true packet, and
// chains of such, are one group. A group is judged on its own, since no packet tells where
// it lies against another. All rows are one group where a node has no truth of packets.
std::vector<int> truthGroups(const ViewRoot& root, const std::map<int, Serials>& serials)
{
    std::vector<int> group(size_t(root.childCount()));
    for (int row = 0; row < root.childCount(); ++row)
        group[size_t(row)] = row;
    const std::function<int(int)> groupOf = [&](int row) {
        return group[size_t(row)] == row ? row : group[size_t(row)] = groupOf(group[size_t(row)]);
    };
    std::map<qint64, int> rowOfSerial;
    for (int row = 0; row < root.childCount(); ++row) {
        const auto known = serials.find(root.viewNode(row)->node->id);
        if (known == serials.end())
            return std::vector<int>(group.size(), 0);
        for (const qint64 serial : known->second) {
            if (serial < 0)
                continue;
            const auto seen = rowOfSerial.emplace(serial, row).first;
            group[size_t(groupOf(row))] = groupOf(seen->second);
        }
    }
    for (int row = 0; row < root.childCount(); ++row)
        group[size_t(row)] = groupOf(row);
    return group;
}

void surveyView(ViewerPrompt& prompt, const View& view, const std::map<int, Node*>& nodes,
                const std::map<int, double>& trueShift, const std::map<int, Serials>& serials,
                const std::map<int, double>& drifts, const std::map<int, TrueDrift>& trueDrifts)
{
    std::vector<Node*> viewed;
    for (int id : view.ids) {
        if (nodes.count(id))
            viewed.push_back(nodes.at(id));
    }
    ViewRoot root(prompt);
    QElapsedTimer timer;
    timer.start();
    {
        const ViewRoot::ReportHold oneReport(root);
        for (Node* node : viewed)
            root.addNode(node);
    }
    const qint64 alignMs = timer.elapsed();
    // Each node's error against the truth, measured from the median node's of its group, so
    // that a view that puts one node off shows that node off.
    std::vector<double> errors;
    for (int row = 0; row < root.childCount(); ++row)
        errors.push_back(double(root.viewNode(row)->displacement) - trueShift.at(root.viewNode(row)->node->id));
    const std::vector<int> groups = truthGroups(root, serials);
    const auto groupAnchor = [&](int row) {
        std::vector<double> sorted;
        for (int other = 0; other < root.childCount(); ++other)
            if (groups[size_t(other)] == groups[size_t(row)] && !std::isnan(errors[size_t(other)]))
                sorted.push_back(errors[size_t(other)]);
        std::sort(sorted.begin(), sorted.end());
        return std::make_pair(sorted[(sorted.size() - 1) / 2], sorted.size());
    };
    out << QString("view %1 (%2 nodes, aligned in %3 ms)\n").arg(view.name).arg(root.childCount()).arg(alignMs);
    std::vector<double> ticks;
    int off = 0;
    for (int row = 0; row < root.childCount(); ++row) {
        const Node& node = *root.viewNode(row)->node;
        ticks.push_back(tickNs(node));
        if (std::isnan(errors[size_t(row)])) {
            out << QString("  node %1: no packet event on its time line tells where it belongs: not judged\n")
                       .arg(node.id);
            continue;
        }
        const auto anchor = groupAnchor(row);
        if (anchor.second == 1 && root.childCount() > 1) {
            out << QString("  node %1: placed at %2 ms, no other node of its packets to judge it against: not judged\n")
                       .arg(node.id)
                       .arg(ms(double(root.viewNode(row)->displacement)));
            continue;
        }
        const double error = errors[size_t(row)] - anchor.first;
        const bool isOff = std::abs(error) > std::max(1e6, ticks.back());
        off += isOff ? 1 : 0;
        out << QString("  node %1: placed at %2 ms, off by %3 ms%4\n")
                   .arg(node.id)
                   .arg(ms(double(root.viewNode(row)->displacement)), ms(error), isOff ? "  OFF" : "");
    }
    for (int i = 0; i < root.childCount(); ++i) {
        for (int k = i + 1; k < root.childCount(); ++k) {
            Node* a = root.viewNode(i)->node;
            Node* b = root.viewNode(k)->node;
            const qint64 pair = root.pairDisplacement(a, b);
            if (pair == 0)
                continue;
            const double truth = trueShift.at(b->id) - trueShift.at(a->id);
            const double placed = double(root.viewNode(k)->displacement - root.viewNode(i)->displacement);
            out << QString("  pair %1/%2: alignment %3 ms off, placement %4 ms off\n")
                       .arg(a->id)
                       .arg(b->id)
                       .arg(ms(double(pair) - truth), ms(placed - truth));
        }
    }
    // For drifting clocks: each pair of one group against the range its true displacement
    // takes while both traces run (the times of their packet events on their time lines).
    int outsideRange = 0;
    for (int i = 0; i < root.childCount(); ++i) {
        for (int k = i + 1; k < root.childCount(); ++k) {
            const auto a = trueDrifts.find(root.viewNode(i)->node->id);
            const auto b = trueDrifts.find(root.viewNode(k)->node->id);
            if (groups[size_t(i)] != groups[size_t(k)] || a == trueDrifts.end() || b == trueDrifts.end()
                || !a->second.known() || !b->second.known())
                continue;
            const double from = std::max(a->second.from, b->second.from);
            const double to = std::min(a->second.to, b->second.to);
            if (from > to)
                continue;
            const double atFrom = b->second.at(from) - a->second.at(from);
            const double atTo = b->second.at(to) - a->second.at(to);
            const double low = std::min(atFrom, atTo);
            const double high = std::max(atFrom, atTo);
            const double placed = double(root.viewNode(k)->displacement - root.viewNode(i)->displacement);
            const double outside = placed < low ? placed - low : placed > high ? placed - high : 0.0;
            const bool isOutside = std::abs(outside) > std::max({1e6, ticks[size_t(i)], ticks[size_t(k)]});
            outsideRange += isOutside ? 1 : 0;
            out << QString("  pair %1/%2: true range %3 .. %4 ms while both run, placement %5 ms outside%6\n")
                       .arg(root.viewNode(i)->node->id)
                       .arg(root.viewNode(k)->node->id)
                       .arg(ms(low), ms(high), ms(outside), isOutside ? "  OUTSIDE" : "");
        }
    }
    out << QString("  %1 pairs placed outside their true range\n").arg(outsideRange);
    // Only the arrows between packet events are held against the view: a node logs a
    // packet's notification whenever it gets to it, after the next hop's or before.
    // What two clocks' drift apart leaves over the time both trace, beyond the bound.
    const auto driftSlack = [&root, &drifts](int a, int b) {
        const Node& one = *root.viewNode(a)->node;
        const Node& other = *root.viewNode(b)->node;
        const auto drift = [&drifts](const Node& node) { return drifts.count(node.id) ? drifts.at(node.id) : 0.0; };
        const double both = double(std::min(one.relTs(one.eventCount() - 1), other.relTs(other.eventCount() - 1)));
        return std::abs(drift(one) - drift(other)) * both;
    };
    const ArrowCausality causality(ArrowCausality::viewedOf(root, ticks), 1e6, driftSlack);
    std::vector<ArrowCausality::Arrow> arrows = ArrowCausality::drawnArrows(root);
    arrows.erase(std::remove_if(arrows.begin(), arrows.end(),
                                [&root](const ArrowCausality::Arrow& arrow) {
                                    return root.viewNode(arrow.rowA)->node->record(arrow.indexA).type < 0
                                        || root.viewNode(arrow.rowB)->node->record(arrow.indexB).type < 0;
                                }),
                 arrows.end());
    const ArrowCausality::Counts counts = causality.check(arrows);
    out << QString("  %1 of %2 nodes off; %3 arrows between packet events (%4 timed): %5 backwards, %6 too long, %7 "
                   "joining two keys or hops, %8 skipping a viewed hop\n")
               .arg(off)
               .arg(root.childCount())
               .arg(counts.arrows)
               .arg(counts.timed)
               .arg(counts.backwards)
               .arg(counts.tooLong)
               .arg(counts.twoPackets)
               .arg(counts.skipping);
    const std::pair<qint64, qint64> twoPackets = arrowsOfTwoPackets(root, arrows, serials);
    if (twoPackets.second > 0)
        out << QString("  against the truth: %1 of %2 arrows join two packets\n").arg(twoPackets.first).arg(twoPackets.second);
    root.releaseNodes();
    out.flush();
}

bool surveySet(Tracer& tracer, ViewerPrompt& prompt, const QString& path)
{
    const QDir folder(path);
    QTemporaryDir scratchDir;
    const QDir scratch(scratchDir.path());
    const std::vector<int> ids = traceIds(folder);
    const QJsonObject set = jsonOf(plainFile(folder, "set.json", scratch));
    QTreeWidgetItem projectsRoot;
    std::map<int, Node*> nodes;
    std::map<int, double> trueShift;
    std::map<int, Serials> serials;
    std::map<int, TrueDrift> trueDrifts;
    out << "== " << folder.dirName() << "\n";
    for (int id : ids) {
        const QString trace = plainFile(folder, QString("n%1.trace").arg(id), scratch);
        Node* node = trace.isEmpty() ? nullptr : tracer.openTracefile(trace, &projectsRoot, FROM_TRACER);
        if (!node) {
            std::fprintf(stderr, "cannot open the trace of node %d in %s\n", id, qPrintable(path));
            if (!nodes.empty())
                tracer.removeProject(nodes.begin()->second->project);
            return false;
        }
        nodes[id] = node;
        const QString truth = plainFile(folder, QString("n%1.truth").arg(id), scratch);
        trueShift[id] = truth.isEmpty() ? trueShiftFromSet(*node, set)
                                        : trueShiftFromTruthFile(*node, truth, &serials[id], &trueDrifts[id]);
    }
    const QJsonObject meta = jsonOf(plainFile(folder, "meta.json", scratch));
    const std::map<int, double> drifts = driftsOf(set.isEmpty() ? meta : set);
    for (const View& view : viewsOf(folder, scratch, ids))
        surveyView(prompt, view, nodes, trueShift, serials, drifts, trueDrifts);
    if (!nodes.empty())
        tracer.removeProject(nodes.begin()->second->project);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const QStringList folders = app.arguments().mid(1);
    if (folders.isEmpty()) {
        std::fprintf(stderr, "usage: vesprin-placement-cases-bench FOLDER...\n");
        return 2;
    }
    QuietPrompt prompt;
    Tracer tracer(prompt);
    tracer.buildTables();
    bool allRead = true;
    for (const QString& folder : folders)
        allRead = surveySet(tracer, prompt, folder) && allRead;
    return allRead ? 0 : 1;
}
