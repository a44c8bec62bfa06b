/*
 * Runs one packet system through the viewer and measures each of its views against the truth. The
 * traces are written first, since the truth is built from the record numbers the writer works out;
 * then they are opened as nodes and their records checked, and only then are views built. Each
 * view gives displacements and arrows, which are handed to the tally, the placement truth and the
 * causality check. Node indices of the system link all the lists, while rows count positions
 * within one view. The project is removed again whether or not the check passed.
 */
#include "packettruth/MemberSurvey.h"

#include "model/Node.h"
#include "model/Project.h"
#include "model/Tracer.h"
#include "packettruth/NodeTraceWriter.h"
#include "packettruth/PacketTraffic.h"
#include "packettruth/PacketTruth.h"
#include "widgets/ViewerPrompt.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

// What the member's written traces hold: each packet's records, and where each record
// belongs in time.
struct MemberSurvey::Truth {
    // Both pointers are null until write has succeeded. The placement is built from the packets,
    // so it is declared after them and destroyed before them.
    std::unique_ptr<PacketTruth> packets;
    std::unique_ptr<PlacementTruth> placement;

    // Writes the member's traces; false with *fault when it cannot.
    bool write(const PacketSystem& system, const QStringList& paths, QString* fault)
    {
        const PacketTraffic traffic(system);
        std::vector<std::vector<qint32>> recordOf;
        std::vector<qint32> recordCounts;
        std::vector<PlacementTruth::NodeRecords> records;
        // The paths, the system's nodes and the traffic's event lists run in parallel: index i
        // means the same node in all three.
        for (size_t i = 0; i < system.nodes.size(); ++i) {
            NodeTraceWriter writer;
            if (!writer.write(paths[static_cast<int>(i)], system.nodes[i], system.sendingTasksOf(static_cast<int>(i)),
                              traffic.nodeEvents[i], fault))
                return false;
            // The writer lives for one pass only, so its lists are moved out instead of copied.
            recordOf.push_back(std::move(writer.recordOf));
            recordCounts.push_back(writer.recordCount);
            records.push_back({std::move(writer.recordNs), writer.firstPlainRecord});
        }
        packets = std::make_unique<PacketTruth>(traffic, recordOf, recordCounts);
        placement = std::make_unique<PlacementTruth>(system, *packets, std::move(records));
        return true;
    }
};

// Keeps references only: the tracer and the prompt must outlive the survey.
MemberSurvey::MemberSurvey(Tracer& tracer, ViewerPrompt& prompt)
    : tracer(tracer)
    , prompt(prompt)
{
}

// Tells failure by the text in *fault, not by an empty list of surveys. A successful record check
// sets *fault to an empty string, so text left from an earlier member does not spoil this one.
ArrowTally MemberSurvey::run(const PacketSystem& system, const QString& folder, QString* fault)
{
    ArrowTally tally;
    for (const ViewSurvey& view : surveyViews(system, folder, fault))
        tally.add(view.arrows);
    if (!fault->isEmpty())
        return ArrowTally();
    // Only now are all views summed, so a member with wrong arrows in three views still counts as
    // one wrong member.
    tally.closeMember();
    return tally;
}

// Works in a fixed order: write, open, check the records, survey, remove the project. A mismatch
// in the records stops the survey, because the truth refers to records by index and shifted
// records would make every comparison meaningless.
std::vector<ViewSurvey> MemberSurvey::surveyViews(const PacketSystem& system, const QString& folder, QString* fault)
{
    QStringList paths;
    // The id names the file, so two nodes with the same id would write to the same path.
    for (const SystemNode& node : system.nodes)
        paths << QDir(folder).filePath(QString("node%1.trace").arg(node.id));
    Truth truth;
    if (!truth.write(system, paths, fault))
        return {};
    const std::vector<Node*> nodes = open(paths, fault);
    if (nodes.empty())
        return {};
    std::vector<ViewSurvey> surveys;
    *fault = checkRecords(system, nodes, *truth.packets);
    if (fault->isEmpty()) {
        // A node's own times do not depend on the view, so they are worked out once per member and
        // copied into each view's placement later.
        std::vector<NodePlacement> ownTimes;
        for (size_t i = 0; i < nodes.size(); ++i)
            ownTimes.push_back(truth.placement->ownTimesOf(static_cast<int>(i), *nodes[i]));
        for (const std::vector<int>& view : system.views)
            surveys.push_back(surveyView(system, nodes, view, truth, ownTimes));
    }
    // Reached after a failed check as well. It has to follow the surveys, which still read the
    // nodes.
    tracer.removeProject(nodes.front()->project);
    return fault->isEmpty() ? surveys : std::vector<ViewSurvey>();
}

// Opens every trace of the member into its folder's project, as the viewer opens files.
std::vector<Node*> MemberSurvey::open(const QStringList& paths, QString* fault)
{
    std::vector<Node*> nodes;
    for (const QString& path : paths) {
        Node* node = tracer.openTracefile(path, &projectsRoot, FROM_TRACER);
        // One refused file gives up the whole member: the project that the earlier files went into
        // is removed through its first node. When the very first file is refused there is nothing
        // to remove.
        if (!node) {
            *fault = QString("the viewer refused %1").arg(path);
            if (!nodes.empty())
                tracer.removeProject(nodes.front()->project);
            return {};
        }
        nodes.push_back(node);
    }
    return nodes;
}

// Empty when every node holds the records written for it, each packet event where the
// truth puts it, naming the packet's sender and sending task.
QString MemberSurvey::checkRecords(const PacketSystem& system, const std::vector<Node*>& nodes, const PacketTruth& truth)
{
    // The counts are compared first, since one extra or lacking record shifts the index of those
    // after it.
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i]->eventCount() != truth.recordCount(static_cast<int>(i)))
            return QString("node %1 holds %2 records, not the %3 written").arg(nodes[i]->id).arg(nodes[i]->eventCount())
                .arg(truth.recordCount(static_cast<int>(i)));
    }
    for (const PacketStep& step : truth.steps()) {
        const Node& node = *nodes[step.node];
        // An index past the end gets an empty record instead of being read. The condition below
        // tests the range again, so such a step is reported even if the empty record happened to
        // match.
        const TraceEvent record = step.record < node.eventCount() ? node.record(step.record) : TraceEvent();
        const SentPacket& packet = truth.packet(step.packet);
        // The truth names the sender by its index in the system, the record by its node id.
        const int sender = system.nodes[packet.sender].id;
        if (step.record >= node.eventCount() || record.type != step.type || record.argument2 != step.param2
            || record.nodeId != sender || record.argument1 != packet.task)
            return QString("node %1 record %2 is not the packet event written (type %3, sender %4, task %5, param2 %6)")
                .arg(node.id)
                .arg(step.record)
                .arg(step.type)
                .arg(sender)
                .arg(packet.task)
                .arg(step.param2);
    }
    return QString();
}

// Builds the view in a root of its own, so nothing carries over from the view before. What is
// needed from the root is copied out before its nodes are released, and the judging then works on
// these copies and on the nodes.
ViewSurvey MemberSurvey::surveyView(const PacketSystem& system, const std::vector<Node*>& nodes,
                                    const std::vector<int>& view, const Truth& member,
                                    const std::vector<NodePlacement>& ownTimes) const
{
    const PacketTruth& truth = *member.packets;
    const PlacementTruth& placement = *member.placement;
    ViewRoot root(prompt);
    {
        // The braces end the hold once the last node is in and before any displacement is read.
        const ViewRoot::ReportHold oneReport(root);
        for (int i : view)
            root.addNode(nodes[i]);
    }
    // Row r is taken to show node view[r]; causalityOf pairs the two lists by that position.
    std::vector<qint64> displacements;
    for (int row = 0; row < root.childCount(); ++row)
        displacements.push_back(root.viewNode(row)->displacement);
    // Must start at 0, as drawnArrows only adds to it.
    qint64 offView = 0;
    const std::vector<ArrowEnds> drawn = drawnArrows(root, nodes, view, &offView);
    // Has to wait until the arrows are collected, because drawnArrows walks the root's rows and
    // asks the root about them.
    root.releaseNodes();
    // Unclear: the nodes' own times put the ends a quarter of the sender's round apart or more.
    const auto unclear = [&nodes, &truth](const ArrowEnds& arrow) {
        const int a = ArrowEnds::nodeOf(arrow.first);
        const int b = ArrowEnds::nodeOf(arrow.second);
        const qint32 recordA = ArrowEnds::recordOf(arrow.first);
        // The relative times are in ns and the factor below turns them into seconds. For a sender
        // whose round lasts 32 s, ends 8 s apart or more are unclear. Either end could name the
        // packet, since ofView asks this only about true arrows.
        const qint64 apart = nodes[a]->relTs(recordA) - nodes[b]->relTs(ArrowEnds::recordOf(arrow.second));
        return std::abs(apart) * 1e-9 >= truth.roundAround(truth.packetAt(a, recordA)) / 4;
    };
    // One end without a time of its own is enough.
    const auto untimed = [&placement](const ArrowEnds& arrow) {
        return !placement.timed(ArrowEnds::nodeOf(arrow.first), ArrowEnds::recordOf(arrow.first))
            || !placement.timed(ArrowEnds::nodeOf(arrow.second), ArrowEnds::recordOf(arrow.second));
    };
    ViewSurvey survey;
    survey.view = view;
    survey.arrows = ArrowTally::ofView(drawn, truth.arrowsOf(view), truth, unclear, untimed);
    // Set after ofView, whose fresh tally would otherwise replace it: arrows leaving the view are
    // not in the drawn list and cannot be counted there.
    survey.arrows.offView = offView;
    survey.placement = placement.placementOf(view, displacements, nodes);
    survey.causality = causalityOf(system, nodes, view, displacements, drawn);
    // The placement lists nodes by system index, the same index that ownTimes uses.
    for (NodePlacement& placed : survey.placement.nodes) {
        placed.ownTimesWrong = ownTimes[placed.node].ownTimesWrong;
        placed.firstWrongRecord = ownTimes[placed.node].firstWrongRecord;
        placed.firstWrongBy = ownTimes[placed.node].firstWrongBy;
    }
    return survey;
}

// Translates everything from system indices to rows of the view, the numbering in which the check
// gets its nodes and arrows.
ArrowCausality::Counts MemberSurvey::causalityOf(const PacketSystem& system, const std::vector<Node*>& nodes,
                                                 const std::vector<int>& view, const std::vector<qint64>& displacements,
                                                 const std::vector<ArrowEnds>& drawn)
{
    // Nodes outside the view keep -1. No target can hit that, since drawnArrows keeps only arrows
    // to viewed nodes.
    std::vector<int> rowOf(system.nodes.size(), -1);
    std::vector<ArrowCausality::Viewed> viewed;
    for (size_t row = 0; row < view.size(); ++row) {
        rowOf[view[row]] = static_cast<int>(row);
        viewed.push_back({nodes[view[row]], displacements[row], system.nodes[view[row]].tickNs()});
    }
    // Takes rows and returns ns. Drifts of 100e-6 and -200e-6 over 10 s traced by both give 300e-6
    // * 10 * 1e9 = 3,000,000 ns, or 3 ms. Traces that do not overlap would give a negative time,
    // which counts as 0.
    const auto driftSlack = [&system, &view](int a, int b) {
        const SystemNode& one = system.nodes[view[a]];
        const SystemNode& other = system.nodes[view[b]];
        const double both = std::min(one.trace.to, other.trace.to) - std::max(one.trace.from, other.trace.from);
        return std::abs(one.drift - other.drift) * std::max(0.0, both) * 1e9;
    };
    // In ns: a slowest hop of 0.5 ms is raised to 1e6, one of 1.9 ms gives 1.9e6.
    const ArrowCausality causality(std::move(viewed), std::max(1e6, system.latencyMax * 1e9), driftSlack);
    std::vector<ArrowCausality::Arrow> arrows;
    arrows.reserve(drawn.size());
    for (const ArrowEnds& arrow : drawn)
        arrows.push_back({rowOf[ArrowEnds::nodeOf(arrow.first)], ArrowEnds::recordOf(arrow.first),
                          rowOf[ArrowEnds::nodeOf(arrow.second)], ArrowEnds::recordOf(arrow.second)});
    return causality.check(arrows);
}

// Every arrow the view draws between two of its nodes, once, sorted; the arrows to nodes
// it does not view are counted in *offView.
std::vector<ArrowEnds> MemberSurvey::drawnArrows(const ViewRoot& root, const std::vector<Node*>& nodes,
                                                 const std::vector<int>& view, qint64* offView)
{
    // The row's own node is found by pointer, but an arrow names its target by node id, hence the
    // two maps.
    QHash<const Node*, int> indexOfNode;
    QHash<int, int> viewedById;
    for (int i : view) {
        indexOfNode.insert(nodes[i], i);
        viewedById.insert(nodes[i]->id, i);
    }
    std::vector<ArrowEnds> drawn;
    for (int row = 0; row < root.childCount(); ++row) {
        const ViewNode& viewNode = *root.viewNode(row);
        const int own = indexOfNode.value(viewNode.node, -1);
        for (int index = 0; index < viewNode.node->eventCount(); ++index) {
            const TraceEvent record = viewNode.node->record(index);
            if (!PacketTruth::isPacketType(record.type))
                continue;
            for (const PacketArrow& arrow : root.arrowsOf(viewNode, index, record)) {
                const int target = viewedById.value(arrow.target.nodeId, -1);
                // Counted at each find and not freed of repeats, unlike the arrows kept below.
                if (target < 0)
                    ++*offView;
                else
                    drawn.push_back(ArrowEnds::between(ArrowEnds::end(own, index),
                                                       ArrowEnds::end(target, arrow.target.eventIndex)));
            }
        }
    }
    // An arrow can be found from each of its two ends. Sorting brings equal entries together,
    // which unique needs to drop repeats, and gives ofView the order it relies on.
    std::sort(drawn.begin(), drawn.end());
    drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
    return drawn;
}
