// Draws multi-node systems whose traces know every packet's true events, opens each one's
// traces as a project through the viewer core, builds views of some of its nodes as a
// node view does, asks each view for the arrows of every packet event and counts, per
// family: arrows joining events of two different packets (there must be none) and true
// arrows missing, and beside them what the arrows contradict of the views themselves
// (ArrowCausality). Families: the topology (chain, star, ring, mesh) with whether the
// traces hold notifications (with, without, mixed), and the fixed sets. One line per
// member and view can go to a file; two such files compare.
#include "model/Tracer.h"
#include "packettruth/ArrowTally.h"
#include "packettruth/MemberSurvey.h"
#include "packettruth/PacketSystem.h"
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

// Text gathers in this stream's buffer until it is flushed, so a long run needs the explicit flush
// in main to show its progress.
QTextStream out(stdout);

// What the views of a family's members drew: against the truth, and against themselves.
struct FamilyTally {
    ArrowTally arrows;
    qint64 views = 0;
    // Views whose own causality counts came out right, so at most as many as views.
    qint64 viewsCausal = 0;
    // Either 0 or 1 in the tally of a single member; only adding tallies makes it a number of
    // members.
    qint64 membersCausal = 0;
    ArrowCausality::Counts causality;

    // Used at two levels, for a member into its family and a family into the "all" row. Both are
    // plain sums, so a field added to the struct has to be added here too or it stays zero in the
    // table.
    void add(const FamilyTally& other)
    {
        arrows.add(other.arrows);
        views += other.views;
        viewsCausal += other.viewsCausal;
        membersCausal += other.membersCausal;
        causality.add(other.causality);
    }
};

// Folds the views of one member into one tally, which main then prints and adds to the family.
FamilyTally tallyOf(const std::vector<ViewSurvey>& surveys)
{
    FamilyTally tally;
    for (const ViewSurvey& survey : surveys) {
        tally.arrows.add(survey.arrows);
        ++tally.views;
        tally.viewsCausal += survey.causality.right() ? 1 : 0;
        tally.causality.add(survey.causality);
    }
    // Closed once, after the last view's arrows are in, and not again when tallies are added up,
    // so that a member with several views is closed as one member.
    tally.arrows.closeMember();
    // One view that is not causal is enough to spoil the member: with 2 of 3 views causal this
    // gives 0. A member without views would compare 0 with 0 and count as causal.
    tally.membersCausal = tally.viewsCausal == tally.views ? 1 : 0;
    return tally;
}

// The name is padded on the right to 34 characters and each count on the left to 11. These are
// minimum widths: longer text is not cut but pushes the rest of its row out of line.
void printRow(const QString& name, const std::vector<qint64>& counts)
{
    out << QString("%1").arg(name, -34);
    for (qint64 count : counts)
        out << QString("%1").arg(count, 11);
    out << "\n";
}

// The column titles here and the list of counts in the row lambda are matched by position alone,
// 21 of each. A column has to be inserted at the same place in both, as nothing checks that they
// agree.
void printTable(const std::map<QString, FamilyTally>& families)
{
    out << QString("%1").arg("family", -34);
    for (const char* column : {"members", "true", "unclear", "true n.", "drawn", "2 packets", "rounds", "missing",
                               "miss.uncl", "missing n.", "other", "m.wrong", "m.missing", "m.other", "m.causal",
                               "v.causal", "backwards", "too long", "c.2 pack.", "skip.view", "miss.hops"})
        out << QString("%1").arg(column, 11);
    out << "\n";
    FamilyTally sum;
    const auto row = [](const QString& name, const FamilyTally& f) {
        const ArrowTally& t = f.arrows;
        const ArrowCausality::Counts& c = f.causality;
        // The "2 packets" column adds arrows to nodes not viewed to those joining two packets: 3
        // and 2 print as 5. The legend below gives the first kind again on its own, over all
        // families.
        printRow(name, {t.members, t.trueArrows, t.unclear, t.trueNotificationArrows, t.drawn, t.wrongPacket + t.offView,
                        t.roundsApart, t.missing, t.missingUnclear, t.missingNotifications, t.otherSamePacket,
                        t.membersWrong, t.membersMissing, t.membersOther, f.membersCausal, f.viewsCausal, c.backwards,
                        c.tooLong, c.twoPackets, c.skipping, c.missing});
    };
    // The map is sorted by key, so families come out in alphabetical order whatever order the
    // members ran in.
    for (const auto& family : families) {
        row(family.first, family.second);
        sum.add(family.second);
    }
    row("all", sum);
    const ArrowTally& all = sum.arrows;
    out << "true, missing: arrows between events (sending, routing, receiving); n.: between their notifications.\n"
           "unclear: true arrows whose ends the nodes' own times put a quarter of their sender's round apart or more "
           "(miss.uncl: of the missing).\n"
           "2 packets: drawn arrows joining events of two packets, or drawn to a node not viewed ("
        << all.offView << "); rounds: of those, one sender's packets of one number.\n"
           "other: drawn between two nodes, joining events of one packet that do not follow each other.\n"
           "m.wrong, m.missing, m.other: members with any 2 packets, missing, missing n. or other.\n"
        << all.sameNode << " arrows drawn with both ends on one node, each joining events of one packet unless counted "
                           "in 2 packets.\n"
           "Against the views themselves, without the truth (ArrowCausality; a hop takes at most 1 ms, or the "
           "member's slowest hop; two nodes' ticks and what their drift apart leaves over the time both trace "
           "allowed): m.causal, v.causal: members and views none of whose arrows contradicts them; backwards: "
           "arrows from a later hop drawn earlier; too long: longer than the bound per hop; c.2 pack.: joining two "
           "packet keys, an event and a notification or one hop twice; skip.view: passing a viewed node that "
           "logged the packet between; miss.hops: timed records whose packet the view shows at a later hop within "
           "the bound, without their arrow there.\n";
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform plugin while it is
    // constructed. A platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Sends the standard writable locations to Qt's test folders, so that a run does not touch the
    // user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Packet arrows of drawn multi-node systems against their true packets.");
    parser.addHelpOption();
    parser.addOption({"seeds", "Random members to draw (default 120).", "N", "120"});
    parser.addOption({"first", "Seed of the first random member (default 1).", "S", "1"});
    parser.addOption({"no-named", "Leave out the fixed sets."});
    parser.addOption({"named-only", "Only the fixed sets."});
    parser.addOption({"show", "Survey only the member drawn by this seed, and print what was drawn.", "S"});
    parser.addOption({"keep", "Keep each member's traces in a folder under this one.", "folder"});
    parser.addOption({"outcomes", "Write one line per member and view with its outcome to this file.", "file"});
    parser.addOption({"compare", "Compare two outcome files given after the options (before, after): every member "
                                 "right (or causal) in the first and wrong (or not) in the second, and the counts "
                                 "both ways; exit code 1 when a view right or causal in the first is not in the second."});
    parser.addPositionalArgument("paths", "The two files of --compare.");
    parser.process(app);
    // Comparing needs no tracer and draws no members, so it leaves main before those are set up,
    // with the comparison's result as exit code.
    if (parser.isSet("compare")) {
        // showHelp ends the process with code 2, so the two paths can be indexed below without
        // another check.
        if (parser.positionalArguments().size() != 2)
            parser.showHelp(2);
        return OutcomeComparison::compareFiles(parser.positionalArguments()[0], parser.positionalArguments()[1], out);
    }

    QuietPrompt prompt;
    Tracer tracer(prompt);
    tracer.buildTables();
    MemberSurvey survey(tracer, prompt);
    // Deletes itself with its contents when main returns; with --keep it is created but stays
    // unused.
    QTemporaryDir scratch;
    const QString base = parser.isSet("keep") ? parser.value("keep") : scratch.path();

    std::vector<std::pair<QString, PacketSystem>> members;
    // This option wins over the other choices of members: --seeds, --first, --no-named and
    // --named-only then have no effect.
    if (parser.isSet("show")) {
        members.emplace_back("seed " + parser.value("show"), PacketSystem::draw(parser.value("show").toULongLong()));
    } else {
        if (!parser.isSet("named-only")) {
            const quint64 first = parser.value("first").toULongLong();
            // The end is exclusive: --first 5 with --seeds 3 draws 5, 6 and 7. The label carries
            // the seed, which is the number to give to --show to survey that member alone.
            for (quint64 seed = first; seed < first + parser.value("seeds").toULongLong(); ++seed)
                members.emplace_back(QString("seed %1").arg(seed), PacketSystem::draw(seed));
        }
        if (!parser.isSet("no-named")) {
            for (const PacketSystem& set : PacketSystem::fixedSets())
                members.emplace_back("set " + set.family, set);
        }
    }

    std::map<QString, FamilyTally> families;
    std::vector<ViewOutcome> outcomes;
    int faults = 0;
    for (size_t m = 0; m < members.size(); ++m) {
        const QString& label = members[m].first;
        const PacketSystem& system = members[m].second;
        // Each fixed set is a family of its own, recognised by the "set " prefix given to its
        // label above. Random members share a family when both their topology and their
        // notification form agree.
        const QString family = label.startsWith("set ") ? label : system.family + " / " + system.notificationForm();
        // Numbered by position in this run, not by seed: with --first 50 the traces of seed 50 lie
        // in member-1.
        const QString folder = QDir(base).filePath(QString("member-%1").arg(m + 1));
        QDir().mkpath(folder);
        QElapsedTimer timer;
        timer.start();
        QString fault;
        const std::vector<ViewSurvey> surveys = survey.surveyViews(system, folder, &fault);
        // Done before the fault is looked at, so a member that failed leaves no traces behind
        // either, and the disk holds those of one member at a time.
        if (!parser.isSet("keep"))
            QDir(folder).removeRecursively();
        out << QString("%1 [%2] %3 packets, %4 s: ").arg(label, family).arg(system.packetCount()).arg(timer.elapsed() / 1000.0, 0, 'f', 1);
        // A member with a fault enters neither the table nor the outcome file; it shows only in
        // this line, in the closing count and in the exit code.
        if (!fault.isEmpty()) {
            ++faults;
            out << "FAULT " << fault << "\n";
            continue;
        }
        const FamilyTally tally = tallyOf(surveys);
        // The verdict rests on the comparison with the true packets alone. Views that are not
        // causal are reported beside it and do not turn it to WRONG.
        out << (tally.arrows.right() ? "right" : "WRONG") << ": " << tally.arrows.summary() << "; "
            << tally.viewsCausal << " of " << tally.views << " views causal: " << tally.causality.summary() << "\n";
        if (parser.isSet("show"))
            out << "  " << system.description << "\n";
        out.flush();
        families[family].add(tally);
        // Views are numbered from 1 in the order the survey returned them.
        for (size_t v = 0; v < surveys.size(); ++v)
            outcomes.push_back(ViewOutcome::of(label, system, static_cast<int>(v) + 1, surveys[v]));
    }
    out << "\n";
    printTable(families);
    // Written after the table is printed, so a file that cannot be written costs the outcomes but
    // not the results on screen.
    if (parser.isSet("outcomes") && !OutcomeComparison::write(parser.value("outcomes"), outcomes)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(parser.value("outcomes")));
        return 2;
    }
    if (faults > 0)
        out << faults << " members could not be surveyed\n";
    // The code tells whether every member could be surveyed, not whether its arrows were right: a
    // run with WRONG members and no faults still returns 0. An outcome file that could not be
    // written has already returned 2, even if there were faults.
    return faults > 0 ? 1 : 0;
}
