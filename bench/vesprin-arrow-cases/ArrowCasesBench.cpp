// The packet arrows of reported trace sets against the truth written beside them
// (VesprinCaseFolder): per view, the true arrows drawn and missing, the arrows that join
// two packets or pass a viewed router, and, from where the view draws each record, the
// arrows running backwards or longer than a hop takes (1 ms per hop spanned plus the two
// nodes' ticks and what their drift apart leaves over the time both trace). A true arrow
// joins two events of one packet that follow each other on its way among the viewed
// nodes (events among themselves, notifications among themselves).
#include "VesprinCaseFolder.h"

#include "arrowcheck/ArrowCausality.h"
#include "model/Node.h"
#include "model/Tracer.h"
#include "packettruth/QuietPrompt.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace {

// Takes case folders from the command line and prints one table row per chosen view. For each
// view, main builds a CaseView, which puts the view's nodes into an offscreen ViewRoot, then calls
// count() and placement() on it. count() builds two sets of arrows, one from the truth records and
// one from what ViewRoot::arrowsOf returns, and compares them. Both sets name an end by row and
// record and order the two ends alike, so plain set lookup tells drawn, missing and wrong arrows
// apart. Direction in time is not part of an arrow and is worked out from the truth positions
// where it is needed.
QTextStream out(stdout);

constexpr double hopBoundNs = 1e6;

// One end of an arrow: the row in the view and the record.
using End = std::pair<int, int>;
using Arrow = std::pair<End, End>;

// Puts the lower end first, by row and then record, so an arrow found from either end is one set
// element: between({2, 5}, {0, 9}) gives {{0, 9}, {2, 5}}. The first end is therefore not
// necessarily the earlier one.
Arrow between(End a, End b)
{
    return a < b ? Arrow{a, b} : Arrow{b, a};
}

// drawnTrue and missing add up to trueArrows, while twoPackets, skipping and otherKind split the
// drawn arrows that are not true. backwards and tooLong cut across these: they exclude each other,
// but a true, skipping or otherKind arrow can be counted there as well.
struct ViewCounts {
    qint64 trueArrows = 0;
    qint64 drawnTrue = 0;
    qint64 missing = 0;
    qint64 missingUntimed = 0; // of those, with an end before its trace's first timed record
    qint64 twoPackets = 0;
    qint64 skipping = 0;       // one packet's events with a viewed one of the same kind between
    qint64 otherKind = 0;      // one packet's event joined with a notification
    qint64 backwards = 0;
    qint64 tooLong = 0;
    // Per two node ids in the packet's direction and kind (notifications or not): the
    // true times (s) of the missing arrows' earlier ends.
    std::map<std::tuple<int, int, bool>, std::vector<double>> missingAt;
};

// Keeps references to the set and the view, so both must outlive it. The code takes row r of root
// to be the node at view.nodes[r], which is why the nodes are added in that order.
class CaseView
{
public:
    CaseView(const VesprinCaseFolder& set, const VesprinCaseFolder::View& view, ViewerPrompt& prompt)
        : set(set)
        , view(view)
        , root(prompt)
    {
        // Lives until the constructor ends, so it spans all the addNode calls.
        const ViewRoot::ReportHold oneReport(root);
        for (int index : view.nodes)
            root.addNode(set.nodes()[size_t(index)].node);
    }
    // Runs before root itself is destroyed. The node pointers come from set, and later views of
    // the same set can be given the same ones.
    ~CaseView() { root.releaseNodes(); }

    ViewCounts count() const
    {
        ViewCounts counts;
        const std::set<Arrow> expected = trueArrows();
        const std::set<Arrow> drawn = drawnArrows();
        counts.trueArrows = qint64(expected.size());
        for (const Arrow& arrow : expected) {
            if (drawn.count(arrow)) {
                ++counts.drawnTrue;
                continue;
            }
            ++counts.missing;
            const Node& a = *nodeAt(arrow.first.first);
            const Node& b = *nodeAt(arrow.second.first);
            if (!a.onTimeLine(arrow.first.second) || !b.onTimeLine(arrow.second.second))
                ++counts.missingUntimed;
            // Neither pointer can be null here, since trueArrows() takes in only records that have
            // a truth. It also groups by kind, so the type of one end speaks for both.
            const auto* ta = truthAt(arrow.first);
            const auto* tb = truthAt(arrow.second);
            const bool notification = ta->type < 0;
            // Positions grow along the packet's way, but notifications run against them, so the
            // comparison is flipped for those. With positions 2 and 3, an event pair is keyed from
            // the node at 2 to the node at 3, a notification pair from the node at 3 to the node
            // at 2.
            const bool aFirst = (ta->position < tb->position) != notification;
            counts.missingAt[{aFirst ? a.id : b.id, aFirst ? b.id : a.id, notification}].push_back(
                std::min(ta->trueNs, tb->trueNs) / 1e9);
        }
        // judgeWrong() calls judgeTiming() itself for arrows within one packet, so no arrow is
        // timed twice.
        for (const Arrow& arrow : drawn) {
            if (expected.count(arrow))
                judgeTiming(arrow, &counts);
            else
                judgeWrong(arrow, &counts);
        }
        return counts;
    }

    // The view's displacement of each node less the one its true start asks, against the
    // first node's (ms).
    QString placement() const
    {
        QStringList parts;
        double reference = 0;
        for (int row = 0; row < root.childCount(); ++row) {
            const VesprinCaseFolder::CaseNode& node = set.nodes()[size_t(view.nodes[row])];
            // Taking the first row's value off the others cancels a shift common to all nodes.
            // Displacements of 5,000,000 and 7,500,000 ns with true starts of 1,000,000 and
            // 3,000,000 leave 4,000,000 and 4,500,000, printed as 0.000 and 0.500 ms.
            const double off = double(root.viewNode(row)->displacement) - node.t0Ns;
            if (row == 0)
                reference = off;
            parts << QString("n%1 %2").arg(node.id).arg((off - reference) / 1e6, 0, 'f', 3);
        }
        return parts.join(", ");
    }

private:
    // A row indexes view.nodes, which in turn holds an index into set.nodes(); neither is the
    // node's id.
    const Node* nodeAt(int row) const { return set.nodes()[size_t(view.nodes[row])].node; }
    // Gives null for a record without a truth, so callers must check unless they know the record
    // has one.
    const VesprinCaseFolder::TruthEvent* truthAt(End end) const { return set.truthOf(view.nodes[end.first], end.second); }

    // Joins neighbours in position order. A node outside the view leaves no gap: if positions 1
    // and 3 are viewed and 2 is not, 1 and 3 are joined.
    std::set<Arrow> trueArrows() const
    {
        // Per packet and kind, its viewed events by position.
        std::map<std::pair<qint64, bool>, std::vector<std::pair<int, End>>> byPacket;
        for (int row = 0; row < root.childCount(); ++row) {
            for (int record = 0; record < nodeAt(row)->eventCount(); ++record) {
                if (const auto* truth = truthAt({row, record}))
                    byPacket[{truth->serial, truth->type < 0}].push_back({truth->position, {row, record}});
            }
        }
        std::set<Arrow> arrows;
        for (auto& packet : byPacket) {
            std::sort(packet.second.begin(), packet.second.end());
            for (size_t i = 1; i < packet.second.size(); ++i) {
                // Neighbours on the same node make no arrow and are not bridged. Positions 1 and 2
                // on row 0 and 3 on row 1 give just the arrow from 2 to 3.
                if (packet.second[i].second.first != packet.second[i - 1].second.first)
                    arrows.insert(between(packet.second[i - 1].second, packet.second[i].second));
            }
        }
        return arrows;
    }

    // Asks root for the arrows of each packet record in the view. The same arrow may be reported
    // from both of its ends; between() and the set reduce that to one.
    std::set<Arrow> drawnArrows() const
    {
        QHash<int, int> rowById;
        for (int row = 0; row < root.childCount(); ++row)
            rowById.insert(nodeAt(row)->id, row);
        std::set<Arrow> drawn;
        for (int row = 0; row < root.childCount(); ++row) {
            const ViewNode& viewNode = *root.viewNode(row);
            for (int record = 0; record < viewNode.node->eventCount(); ++record) {
                const TraceEvent event = viewNode.node->record(record);
                if (!isPacketEvent(event.type))
                    continue;
                for (const PacketArrow& arrow : root.arrowsOf(viewNode, record, event)) {
                    // Arrow targets carry node ids while ends carry rows. An id outside the view
                    // maps to -1 and is dropped below, as is a target on the record's own row.
                    const int target = rowById.value(arrow.target.nodeId, -1);
                    if (target >= 0 && target != row)
                        drawn.insert(between({row, record}, {target, arrow.target.eventIndex}));
                }
            }
        }
        return drawn;
    }

    void judgeWrong(const Arrow& arrow, ViewCounts* counts) const
    {
        const auto* ta = truthAt(arrow.first);
        const auto* tb = truthAt(arrow.second);
        // The null tests must come first. An arrow with an end that has no truth is counted here
        // too, because it cannot be tied to a single packet.
        if (!ta || !tb || ta->serial != tb->serial)
            ++counts->twoPackets;
        else if ((ta->type < 0) != (tb->type < 0))
            ++counts->otherKind;
        else
            ++counts->skipping;
        // judgeTiming() reads both truths unchecked and measures by the gap between their
        // positions, which means something only within one packet.
        if (ta && tb && ta->serial == tb->serial)
            judgeTiming(arrow, counts);
    }

    // Where the view draws a record (ns).
    double drawnAt(End end) const
    {
        return double(root.viewNode(end.first)->displacement) + double(nodeAt(end.first)->relTs(end.second));
    }

    // Needs a truth at both ends and one packet for the two. An arrow with an untimed end is left
    // out of both timing counts.
    void judgeTiming(const Arrow& arrow, ViewCounts* counts) const
    {
        const Node& a = *nodeAt(arrow.first.first);
        const Node& b = *nodeAt(arrow.second.first);
        if (!a.onTimeLine(arrow.first.second) || !b.onTimeLine(arrow.second.second))
            return;
        const auto* ta = truthAt(arrow.first);
        const auto* tb = truthAt(arrow.second);
        // Notifications travel back from the receiver.
        const bool aFirst = (ta->position < tb->position) != (ta->type < 0);
        const End early = aFirst ? arrow.first : arrow.second;
        const End late = aFirst ? arrow.second : arrow.first;
        const auto& na = set.nodes()[size_t(view.nodes[arrow.first.first])];
        const auto& nb = set.nodes()[size_t(view.nodes[arrow.second.first])];
        // The time during which both nodes trace, held at 0 when their spans do not overlap. Spans
        // of 0 to 10 s and 4 to 12 s give 6e9 ns; a difference of 5 ppm then adds 30,000 ns to the
        // tolerance.
        const double both = std::max(0.0, std::min(na.toNs, nb.toNs) - std::max(na.fromNs, nb.fromNs));
        const double ticks = na.tickNs + nb.tickNs + std::abs(na.ppm - nb.ppm) * 1e-6 * both;
        const double took = drawnAt(late) - drawnAt(early);
        // The tolerance works in both directions. With ticks at 30,000 ns and positions 2 and 4,
        // anything from -30,000 to 2,030,000 ns passes.
        if (took < -ticks)
            ++counts->backwards;
        else if (took > hopBoundNs * std::abs(ta->position - tb->position) + ticks)
            ++counts->tooLong;
    }

    const VesprinCaseFolder& set;
    const VesprinCaseFolder::View& view;
    ViewRoot root;
};

} // namespace

// Exits with 0 when all folders opened, 1 when at least one did not, and 2 when none was named.
// Wrong or missing arrows do not change the exit code.
int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin.
    // A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Points Qt's standard writable locations at test directories, so lookups there miss the
    // user's own files.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Packet arrows of reported trace sets (decompressed folders with meta.json, "
                                     "nID.trace and nID.truth) against their truth, view by view.");
    parser.addHelpOption();
    parser.addOption({"view", "Only the views of this name (repeatable).", "NAME"});
    parser.addOption({"pairs", "Tell the missing arrows per pair of nodes, with their true times."});
    parser.addPositionalArgument("folders", "The decompressed case folders.");
    parser.process(app);
    // showHelp() ends the process, so there is at least one folder from here on.
    if (parser.positionalArguments().isEmpty())
        parser.showHelp(2);

    QuietPrompt prompt;
    Tracer tracer(prompt);
    tracer.buildTables();
    // The field widths must match those of the rows printed below: 36 to the left, eight columns
    // of 8, then one of 9.
    out << QString("%1%2%3%4%5%6%7%8%9%10%11\n")
               .arg("case / view", -36)
               .arg("true", 8)
               .arg("drawn", 8)
               .arg("missing", 8)
               .arg("untimed", 8)
               .arg("2 pack.", 8)
               .arg("skip", 8)
               .arg("ev/note", 8)
               .arg("backw.", 8)
               .arg("too long", 9)
               .arg("  placement (ms against the first node)");
    int faults = 0;
    for (const QString& folder : parser.positionalArguments()) {
        VesprinCaseFolder set(tracer);
        QString fault;
        if (!set.open(folder, &fault)) {
            out << folder << ": " << fault << "\n";
            // A folder that fails to open is reported and counted, and the run goes on with the
            // next one.
            ++faults;
            continue;
        }
        for (const VesprinCaseFolder::View& view : set.views()) {
            // Without the option all views pass; otherwise the name must equal one of the given
            // values exactly.
            if (parser.isSet("view") && !parser.values("view").contains(view.name))
                continue;
            const CaseView caseView(set, view, prompt);
            const ViewCounts c = caseView.count();
            QStringList ids;
            for (int index : view.nodes)
                ids << QString::number(set.nodes()[size_t(index)].id);
            // Passing the three strings in one arg() call fills them in together, so a percent
            // sign in a folder name is not taken for a placeholder. A name longer than 36
            // characters is not cut and pushes its row to the right.
            const QString name = QString("%1 %2 (%3)").arg(QDir(folder).dirName(), view.name, ids.join(","));
            out << QString("%1").arg(name, -36);
            for (qint64 n : {c.trueArrows, c.drawnTrue, c.missing, c.missingUntimed, c.twoPackets, c.skipping, c.otherKind,
                             c.backwards})
                out << QString("%1").arg(n, 8);
            out << QString("%1").arg(c.tooLong, 9) << "  " << caseView.placement() << "\n";
            if (parser.isSet("pairs")) {
                // Copied because c is const and the times get sorted. A key comes into being with
                // its first time, so front() and back() have a value. For an even count the median
                // is the upper of the middle two, such as the third of four.
                for (auto pair : c.missingAt) {
                    std::vector<double>& at = pair.second;
                    std::sort(at.begin(), at.end());
                    out << QString("    missing n%1->n%2%3: %4, true %5 s, %6 s, %7 s (first, median, last)\n")
                               .arg(std::get<0>(pair.first))
                               .arg(std::get<1>(pair.first))
                               .arg(std::get<2>(pair.first) ? " notifications" : "")
                               .arg(at.size())
                               .arg(at.front(), 0, 'f', 4)
                               .arg(at[at.size() / 2], 0, 'f', 4)
                               .arg(at.back(), 0, 'f', 4);
                }
            }
            // Sends out this view's lines before the next view is worked on.
            out.flush();
        }
    }
    out << "true: arrows between consecutive viewed events (or notifications) of one packet; drawn: of those, "
           "drawn; untimed: missing ones with an end before its trace's first timed record; 2 pack.: drawn arrows "
           "joining two packets; skip: joining one packet's events past a viewed one of the same kind; ev/note: "
           "joining an event and a notification; backw., too long: drawn arrows of one packet, both ends timed, "
           "the later hop drawn earlier, or later by more than 1 ms a hop plus the ticks and drift.\n";
    return faults > 0 ? 1 : 0;
}
