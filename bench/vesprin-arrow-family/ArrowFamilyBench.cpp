// Draws multi-node systems whose traces know every packet's true events, opens each one's
// traces as a project through the viewer core, builds views of some of its nodes as a
// node view does, asks each view for the arrows of every packet event and counts, per
// family: arrows joining events of two different packets (there must be none) and true
// arrows missing. Families: the topology (chain, star, ring, mesh) with whether the
// traces hold notifications (with, without, mixed), and the fixed sets.
#include "model/Tracer.h"
#include "packettruth/ArrowTally.h"
#include "packettruth/MemberSurvey.h"
#include "packettruth/PacketSystem.h"
#include "packettruth/QuietPrompt.h"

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

QTextStream out(stdout);

void printRow(const QString& name, const std::vector<qint64>& counts)
{
    out << QString("%1").arg(name, -34);
    for (qint64 count : counts)
        out << QString("%1").arg(count, 11);
    out << "\n";
}

void printTable(const std::map<QString, ArrowTally>& families)
{
    out << QString("%1").arg("family", -34);
    for (const char* column : {"members", "true", "unclear", "true n.", "drawn", "2 packets", "rounds", "missing",
                               "miss.uncl", "missing n.", "other", "m.wrong", "m.missing", "m.other"})
        out << QString("%1").arg(column, 11);
    out << "\n";
    ArrowTally all;
    const auto row = [](const QString& name, const ArrowTally& t) {
        printRow(name, {t.members, t.trueArrows, t.unclear, t.trueNotificationArrows, t.drawn, t.wrongPacket + t.offView,
                        t.roundsApart, t.missing, t.missingUnclear, t.missingNotifications, t.otherSamePacket,
                        t.membersWrong, t.membersMissing, t.membersOther});
    };
    for (const auto& family : families) {
        row(family.first, family.second);
        all.add(family.second);
    }
    row("all", all);
    out << "true, missing: arrows between events (sending, routing, receiving); n.: between their notifications.\n"
           "unclear: true arrows whose ends the nodes' own times put a quarter of their sender's round apart or more "
           "(miss.uncl: of the missing).\n"
           "2 packets: drawn arrows joining events of two packets, or drawn to a node not viewed ("
        << all.offView << "); rounds: of those, one sender's packets of one number.\n"
           "other: drawn between two nodes, joining events of one packet that do not follow each other.\n"
           "m.wrong, m.missing, m.other: members with any 2 packets, missing, missing n. or other.\n"
        << all.sameNode << " arrows drawn with both ends on one node, each joining events of one packet unless counted "
                           "in 2 packets.\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
    parser.process(app);

    QuietPrompt prompt;
    Tracer tracer(prompt);
    tracer.buildTables();
    MemberSurvey survey(tracer, prompt);
    QTemporaryDir scratch;
    const QString base = parser.isSet("keep") ? parser.value("keep") : scratch.path();

    std::vector<std::pair<QString, PacketSystem>> members;
    if (parser.isSet("show")) {
        members.emplace_back("seed " + parser.value("show"), PacketSystem::draw(parser.value("show").toULongLong()));
    } else {
        if (!parser.isSet("named-only")) {
            const quint64 first = parser.value("first").toULongLong();
            for (quint64 seed = first; seed < first + parser.value("seeds").toULongLong(); ++seed)
                members.emplace_back(QString("seed %1").arg(seed), PacketSystem::draw(seed));
        }
        if (!parser.isSet("no-named")) {
            for (const PacketSystem& set : PacketSystem::fixedSets())
                members.emplace_back("set", set);
        }
    }

    std::map<QString, ArrowTally> families;
    int faults = 0;
    for (size_t m = 0; m < members.size(); ++m) {
        const QString& label = members[m].first;
        const PacketSystem& system = members[m].second;
        const QString family = label == "set" ? "set " + system.family : system.family + " / " + system.notificationForm();
        const QString folder = QDir(base).filePath(QString("member-%1").arg(m + 1));
        QDir().mkpath(folder);
        QElapsedTimer timer;
        timer.start();
        QString fault;
        const ArrowTally tally = survey.run(system, folder, &fault);
        if (!parser.isSet("keep"))
            QDir(folder).removeRecursively();
        out << QString("%1 [%2] %3 packets, %4 s: ").arg(label, family).arg(system.packetCount()).arg(timer.elapsed() / 1000.0, 0, 'f', 1);
        if (!fault.isEmpty()) {
            ++faults;
            out << "FAULT " << fault << "\n";
            continue;
        }
        out << (tally.right() ? "right" : "WRONG") << ": " << tally.summary() << "\n";
        if (parser.isSet("show"))
            out << "  " << system.description << "\n";
        out.flush();
        families[family].add(tally);
    }
    out << "\n";
    printTable(families);
    if (faults > 0)
        out << faults << " members could not be surveyed\n";
    return faults > 0 ? 1 : 0;
}
