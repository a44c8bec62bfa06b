// Draws healthy multi-node systems whose traces know every record's true time and every
// packet's true events (PlacementFamily), opens each one's traces as a project through
// the viewer core, builds its views as a node view does, and counts per family: the
// nodes placed off their true offsets (and by how much), the nodes whose own times read
// wrong, the arrows joining the wrong events and the true arrows missing, and beside
// them what the views' arrows contradict of the views themselves (ArrowCausality).
// Families: the topology (chain, star, ring, mesh) with whether the traces hold
// notifications, the fixed sets, and the shape families (PlacementShapes) on request.
// One line per member and view can go to a file; two such files compare.
#include "model/Tracer.h"
#include "packettruth/ArrowTally.h"
#include "packettruth/MemberSurvey.h"
#include "packettruth/PlacementFamily.h"
#include "packettruth/PlacementShapes.h"
#include "packettruth/QuietPrompt.h"
#include "packettruth/ViewOutcome.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <map>

namespace {

// Shared by every function that prints here. It buffers its text while errors go straight to
// stderr, so main flushes it after each surveyed member; what follows the last flush goes out when
// the stream is destroyed at exit.
QTextStream out(stdout);

// What the views of a family's members did.
struct FamilyTally {
    // Members count once each, however many views they have; the right counts can never exceed the
    // counts beside them.
    int members = 0;
    int membersRight = 0;
    int views = 0;
    int viewsRight = 0;
    qint64 related = 0;
    qint64 off = 0;
    // The one field that is a maximum and not a sum, in milliseconds; both add() overloads have to
    // treat it so.
    double worstMs = 0.0;
    qint64 unrelated = 0;
    qint64 ownTimesWrong = 0;
    ArrowTally arrows;
    int viewsCausal = 0;
    ArrowCausality::Counts causality;

    // Takes all the views of one member in a single call, since each call counts one member. A
    // member of three views, two of them right, adds 3 to views, 2 to viewsRight, 1 to members and
    // nothing to membersRight. An empty list adds no views and counts the member as right.
    void add(const std::vector<ViewSurvey>& surveys)
    {
        bool right = true;
        for (const ViewSurvey& survey : surveys) {
            ++views;
            // Counted beside the truth's verdict: it does not enter the member's rightness
            // computed here, which reads survey.right() alone.
            viewsCausal += survey.causality.right() ? 1 : 0;
            causality.add(survey.causality);
            viewsRight += survey.right() ? 1 : 0;
            right = right && survey.right();
            related += survey.placement.relatedCount();
            off += survey.placement.offCount();
            worstMs = std::max(worstMs, survey.placement.worstOffNs() / 1e6);
            // The size is made signed before the subtraction, so the difference is taken in
            // qint64. A view of five nodes with three related ones adds 2.
            unrelated += static_cast<qint64>(survey.view.size()) - survey.placement.relatedCount();
            ownTimesWrong += survey.placement.ownTimesWrongCount();
            arrows.add(survey.arrows);
        }
        ++members;
        membersRight += right ? 1 : 0;
    }
    // Merges a finished tally: main tallies each member by itself and merges it into its family,
    // and printTable merges the families into the total. A counter added to the struct must be
    // added here too, or it stays zero in every row of the table.
    void add(const FamilyTally& other)
    {
        members += other.members;
        membersRight += other.membersRight;
        views += other.views;
        viewsRight += other.viewsRight;
        related += other.related;
        off += other.off;
        worstMs = std::max(worstMs, other.worstMs);
        unrelated += other.unrelated;
        ownTimesWrong += other.ownTimesWrong;
        arrows.add(other.arrows);
        viewsCausal += other.viewsCausal;
        causality.add(other.causality);
    }
};

// The order and widths of the columns are tied to the headings in printTable: the name in 52, six
// counts in 9 each, the distance in 11, then seven and six counts in 10 each. The negative width
// aligns the name left; a longer name is not cut and pushes its row to the right.
void printRow(const QString& name, const FamilyTally& t)
{
    out << QString("%1").arg(name, -52);
    // The int counters are cast because a braced list in a range-for needs elements of one type.
    for (qint64 count : {qint64(t.members), qint64(t.membersRight), qint64(t.views), qint64(t.viewsRight), t.related, t.off})
        out << QString("%1").arg(count, 9);
    out << QString("%1").arg(t.worstMs, 11, 'f', 3);
    // The third column adds the arrows between packet events and those between notifications, as
    // the legend below the table says.
    for (qint64 count : {t.unrelated, t.ownTimesWrong, t.arrows.trueArrows + t.arrows.trueNotificationArrows,
                         t.arrows.wrongArrows(), t.arrows.otherSamePacket, t.arrows.missingArrows(), t.arrows.missingUntimed})
        out << QString("%1").arg(count, 10);
    const ArrowCausality::Counts& c = t.causality;
    for (qint64 count : {qint64(t.viewsCausal), c.backwards, c.tooLong, c.twoPackets, c.skipping, c.missing})
        out << QString("%1").arg(count, 10);
    out << "\n";
}

// The map hands over the families sorted by name. Without any, the table is its headings and a row
// "all" of zeros.
void printTable(const std::map<QString, FamilyTally>& families)
{
    out << QString("%1").arg("family", -52);
    for (const char* column : {"members", "m.right", "views", "v.right", "nodes", "off"})
        out << QString("%1").arg(column, 9);
    out << QString("%1").arg("worst ms", 11);
    for (const char* column : {"unrelated", "own wrong", "true arr.", "wrong arr", "skipping", "missing", "m.untimed",
                               "v.causal", "backwards", "too long", "2 packets", "skip.view", "miss.hops"})
        out << QString("%1").arg(column, 10);
    out << "\n";
    // Summed from the very rows printed, so the last row agrees with those above it; its worst
    // distance is the largest of theirs.
    FamilyTally all;
    for (const auto& family : families) {
        printRow(family.first, family.second);
        all.add(family.second);
    }
    printRow("all", all);
    out << "nodes: viewed nodes related to another viewed node by packets whose times both traces know; off: of "
           "those, placed off their true offsets by more than allowed (worst ms: the largest distance).\n"
           "unrelated: viewed nodes related to none (not judged); own wrong: viewed nodes whose own times read "
           "more than a tick off.\n"
           "true arr.: arrows between consecutive events (and between notifications) of one packet on the viewed "
           "nodes; wrong arr: drawn arrows joining two packets, leaving the view, or joining events of one packet "
           "that do not follow each other (skipping: those, such as an arrow past a viewed router).\n"
           "missing: true arrows not drawn (m.untimed: of those, with an end that its trace holds before its first "
           "timed record).\n"
           "A member is right when every view of it is: no node off, no own time wrong, no arrow wrong or missing.\n"
           "Against the views themselves, without the truth (ArrowCausality; a hop takes at most 1 ms, or the "
           "member's slowest hop; two nodes' ticks and what their drift apart leaves over the time both trace "
           "allowed): v.causal: views none of whose arrows contradicts them; backwards: arrows from a later hop "
           "drawn earlier; too long: longer than the bound per hop; 2 packets: joining two packet keys, an event "
           "and a notification or one hop twice; skip.view: passing a viewed node that logged the packet between; "
           "miss.hops: timed records whose packet the view shows at a later hop within the bound, without their "
           "arrow there.\n";
}

// The label's prefix decides the row a member counts in, so the labels made in main and
// memberNamed must keep "shape " and "set ". A fixed set's label is its row, giving each set its
// own; a "seed 7" member shares the row of its topology and notification form. The word "shape" in
// the key keeps shape members out of the rows of random ones.
QString familyOf(const QString& label, const PacketSystem& system)
{
    if (label.startsWith("shape "))
        return "shape " + system.family + " / " + system.notificationForm();
    return label.startsWith("set ") ? label : system.family + " / " + system.notificationForm();
}

// Both memberNamed and main label through this, so a member drawn in a run of many carries the
// same label when it is surveyed alone: seed 3 of a shape NAME is "shape NAME seed 3", and --show
// NAME:3 draws it again.
QString shapeLabel(const QString& shape, quint64 seed)
{
    return QString("shape %1 seed %2").arg(shape).arg(seed);
}

// The member a --show or --write argument names: a seed, a shape family's member as
// SHAPE:SEED, or a fixed set's family name.
bool memberNamed(const QString& name, std::pair<QString, PacketSystem>* member)
{
    // The conversion succeeds only if the whole text is a number, so "12" is a seed and "NAME:12"
    // goes on to the next form.
    bool isSeed = false;
    const quint64 seed = name.toULongLong(&isSeed);
    if (isSeed) {
        *member = {QString("seed %1").arg(seed), PlacementFamily::draw(seed)};
        return true;
    }
    // The shape is what stands before the first colon and the seed all that follows it. Without a
    // colon the second part is empty and no number, and "NAME:3:4" leaves "3:4", no number either;
    // both are then looked up as fixed sets.
    const QString shape = name.section(':', 0, 0);
    const quint64 shapeSeed = name.section(':', 1).toULongLong(&isSeed);
    if (isSeed && PlacementShapes::contains(shape)) {
        *member = {shapeLabel(shape, shapeSeed), PlacementShapes::draw(shape, shapeSeed)};
        return true;
    }
    const PacketSystem set = PlacementFamily::fixedSet(name);
    *member = {"set " + name, set};
    // A name that no fixed set has shows as a system without nodes. *member is filled by then, so
    // callers must go by the returned value.
    return !set.nodes.empty();
}

void showMember(const PacketSystem& system, const std::vector<ViewSurvey>& surveys)
{
    out << "  " << system.description << "\n";
    // Views are numbered from 1, as in the outcomes main collects.
    for (size_t v = 0; v < surveys.size(); ++v) {
        const ViewSurvey& survey = surveys[v];
        out << QString("  view %1 %2: %3; arrows: %4\n    against the view: %5\n")
                   .arg(v + 1)
                   .arg(survey.right() ? "right" : "WRONG", survey.placement.summary(), survey.arrows.summary(),
                        survey.causality.summary());
        // The details come as one text of several lines, split so that each gets the indent.
        for (const QString& line : survey.placement.details(system).split('\n'))
            out << "    " << line << "\n";
        for (const QString& line : survey.placement.transits)
            out << "    " << line << "\n";
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin when constructed. A
    // platform set from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Points Qt's standard locations at test folders, so that a run neither reads nor changes the
    // user's own settings there.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Node placement and packet arrows of drawn healthy multi-node systems against their truth, and the "
        "arrows against the views themselves.\nFixed sets: " + PlacementFamily::fixedSetNames().join("; ")
        + "\nShape families: " + PlacementShapes::names().join(", "));
    parser.addHelpOption();
    parser.addOption({"seeds", "Random members to draw (default 100).", "N", "100"});
    parser.addOption({"first", "Seed of the first random member (default 1).", "S", "1"});
    parser.addOption({"no-named", "Leave out the fixed sets."});
    parser.addOption({"named-only", "Only the fixed sets."});
    parser.addOption({"shape", "Draw the members of this shape family for the seeds, in place of the placement "
                               "family's (repeatable).", "NAME"});
    parser.addOption({"shapes", "Draw the members of every shape family for the seeds."});
    parser.addOption({"show", "Survey only the member S (a seed, SHAPE:SEED or a fixed set's name) and tell each "
                              "view's placement.", "S"});
    parser.addOption({"write", "Write the traces of member S into the folder given after the options, and survey it.", "S"});
    parser.addOption({"outcomes", "Write one line per member and view with its outcome to this file.", "file"});
    parser.addOption({"compare", "Compare two outcome files given after the options (before, after): every member "
                                 "right in the first and wrong in the second, and the counts both ways; exit code 1 "
                                 "when a view right in the first is wrong in the second."});
    parser.addPositionalArgument("paths", "The folder of --write, or the two files of --compare.");
    parser.process(app);
    const QStringList paths = parser.positionalArguments();

    // Needs no member and no tracer, so it is settled before either is made. showHelp ends the
    // program, so the two paths exist below it.
    if (parser.isSet("compare")) {
        if (paths.size() != 2)
            parser.showHelp(2);
        return OutcomeComparison::compareFiles(paths[0], paths[1], out);
    }

    std::vector<std::pair<QString, PacketSystem>> members;
    const bool single = parser.isSet("show") || parser.isSet("write");
    if (single) {
        std::pair<QString, PacketSystem> member;
        // With both options given, --write wins and the name after --show is not read.
        const QString name = parser.value(parser.isSet("write") ? "write" : "show");
        if (!memberNamed(name, &member) || (parser.isSet("write") && paths.size() != 1)) {
            std::fprintf(stderr, "no member %s (a seed or one of: %s), or no folder to write to\n", qPrintable(name),
                         qPrintable(PlacementFamily::fixedSetNames().join("; ")));
            return 2;
        }
        members.push_back(member);
    } else {
        // --shapes takes the place of any --shape given with it. All names are checked before the
        // first member is drawn, so a misspelt one ends the run at once.
        const QStringList shapes = parser.isSet("shapes") ? PlacementShapes::names() : parser.values("shape");
        for (const QString& shape : shapes) {
            if (!PlacementShapes::contains(shape)) {
                std::fprintf(stderr, "no shape family %s (one of: %s)\n", qPrintable(shape),
                             qPrintable(PlacementShapes::names().join(", ")));
                return 2;
            }
        }
        const quint64 first = parser.value("first").toULongLong();
        // With --first 5 and --seeds 3 the seeds are 5, 6 and 7. Text that is no number reads as
        // 0.
        const quint64 seeds = parser.value("seeds").toULongLong();
        for (const QString& shape : shapes) {
            for (quint64 seed = first; seed < first + seeds; ++seed)
                members.emplace_back(shapeLabel(shape, seed), PlacementShapes::draw(shape, seed));
        }
        // Asking for shapes leaves out both the random members and the fixed sets, whatever the
        // two options below say.
        if (shapes.isEmpty() && !parser.isSet("named-only")) {
            for (quint64 seed = first; seed < first + seeds; ++seed)
                members.emplace_back(QString("seed %1").arg(seed), PlacementFamily::draw(seed));
        }
        if (shapes.isEmpty() && !parser.isSet("no-named")) {
            for (const PacketSystem& set : PlacementFamily::fixedSets())
                members.emplace_back("set " + set.family, set);
        }
    }

    QuietPrompt prompt;
    Tracer tracer(prompt);
    tracer.buildTables();
    // Declared after the tracer and the prompt it is given, so it is destroyed before them.
    MemberSurvey survey(tracer, prompt);
    QTemporaryDir scratch;
    std::map<QString, FamilyTally> families;
    std::vector<ViewOutcome> outcomes;
    int faults = 0;
    for (size_t m = 0; m < members.size(); ++m) {
        const QString& label = members[m].first;
        const PacketSystem& system = members[m].second;
        const QString folder = parser.isSet("write") ? paths[0] : QDir(scratch.path()).filePath(QString("member-%1").arg(m + 1));
        QDir().mkpath(folder);
        QElapsedTimer timer;
        timer.start();
        QString fault;
        const std::vector<ViewSurvey> surveys = survey.surveyViews(system, folder, &fault);
        // Done before the fault is looked at, so the traces of a failed member go as well and they
        // do not pile up over a long run. The folder of --write is the user's and stays.
        if (!parser.isSet("write"))
            QDir(folder).removeRecursively();
        const QString family = familyOf(label, system);
        out << QString("%1 [%2] %3 packets, %4 s: ").arg(label, family).arg(system.packetCount()).arg(timer.elapsed() / 1000.0, 0, 'f', 1);
        // A member with a fault enters neither the table nor the outcomes; it shows only in its
        // own line, the closing count and the exit code.
        if (!fault.isEmpty()) {
            ++faults;
            out << "FAULT " << fault << "\n";
            continue;
        }
        FamilyTally tally;
        // Holds this one member, so membersRight is 0 or 1 and serves as its verdict.
        tally.add(surveys);
        out << (tally.membersRight == 1 ? "right" : "WRONG")
            << QString(": %1 of %2 views right, %3 of %4 related nodes off").arg(tally.viewsRight).arg(tally.views).arg(tally.off).arg(tally.related);
        if (tally.off > 0)
            out << QString(" (worst %1 ms)").arg(tally.worstMs, 0, 'f', 3);
        out << QString(", %1 own times wrong, %2 wrong arrows, %3 missing; %4 of %5 views causal\n")
                   .arg(tally.ownTimesWrong)
                   .arg(tally.arrows.wrongArrows())
                   .arg(tally.arrows.missingArrows())
                   .arg(tally.viewsCausal)
                   .arg(tally.views);
        if (single)
            showMember(system, surveys);
        out.flush();
        // The first member of a family creates its tally, all zeros, before the merge.
        families[family].add(tally);
        for (size_t v = 0; v < surveys.size(); ++v)
            outcomes.push_back(ViewOutcome::of(label, system, static_cast<int>(v) + 1, surveys[v]));
    }
    out << "\n";
    printTable(families);
    // Comes after the table, so a file that cannot be written does not cost the printed results.
    // Its exit code 2 takes precedence over the 1 for faults.
    if (parser.isSet("outcomes") && !OutcomeComparison::write(parser.value("outcomes"), outcomes)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(parser.value("outcomes")));
        return 2;
    }
    if (faults > 0)
        out << faults << " members could not be surveyed\n";
    // Only faults count here: a run whose members are surveyed but come out WRONG still ends with
    // 0. To fail on a view that got worse, compare two outcome files with --compare.
    return faults > 0 ? 1 : 0;
}
