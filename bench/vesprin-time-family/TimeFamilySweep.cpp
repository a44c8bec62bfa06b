// Draws members of the time families by seed, reads each through the viewer's trace
// reader and counts, per family and class, the members read exactly, the records read
// wrong and the warnings that name the right line. One line per member can go to a file;
// two such files compare.

#include "timetruth/TimeFamilies.h"
#include "timetruth/TruthCheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

namespace {

// The outcome of one member, as one line of an outcome file:
//   family <TAB> seed <TAB> class <TAB> as-expected|MISSED <TAB> wrong N <TAB> warning right|WRONG|-
struct MemberLine {
    QString family;
    quint64 seed = 0;
    QString memberClass;
    bool asExpected = false;
    int wrong = 0;
    QString warning;

    // Folds an outcome into the fields that go to file. A member is as expected only if both its
    // records and its warning hold, so an exact read with a wrong warning is still written as
    // MISSED. The warning has three states, and "-" keeps an unchecked one apart from right and
    // WRONG.
    static MemberLine of(const FamilyMember& member, const MemberOutcome& outcome)
    {
        return {member.family, member.seed, className(member.memberClass), outcome.exact() && outcome.warningRight(),
                outcome.wrong, !outcome.warningChecked() ? "-" : outcome.warningRight() ? "right" : "WRONG"};
    }
    QString line() const
    {
        return QStringList{family, QString::number(seed), memberClass, asExpected ? "as-expected" : "MISSED",
                           QString("wrong %1").arg(wrong), "warning " + warning}
            .join('\t');
    }
    // The inverse of line(); the two must change together, since the field order and the fixed
    // words are matched literally. Returns false on any mismatch, and *line may then be partly
    // filled, so callers must drop it.
    static bool parse(const QString& text, MemberLine* line)
    {
        const QStringList fields = text.split('\t');
        // The size test comes first because the && chain stops there, which keeps the indexing
        // below within the list. Splitting keeps empty fields, so they count towards the six.
        bool ok = fields.size() == 6 && (fields[3] == "as-expected" || fields[3] == "MISSED")
            && fields[4].startsWith("wrong ") && fields[5].startsWith("warning ");
        if (!ok)
            return false;
        line->family = fields[0];
        line->seed = fields[1].toULongLong(&ok);
        line->memberClass = fields[2];
        line->asExpected = fields[3] == "as-expected";
        bool converted = false;
        // Skips the six characters of "wrong ", so "wrong 12" gives 12; likewise mid(8) below
        // turns "warning right" into "right". The number has its own flag because reusing ok would
        // overwrite the result of the seed conversion.
        line->wrong = fields[4].mid(6).toInt(&converted);
        line->warning = fields[5].mid(8);
        return ok && converted;
    }
    // Identifies a member across two files by family and seed alone. The size limit given to the
    // draw is not part of the line, so files to be compared should come from sweeps with the same
    // --largest.
    QString key() const { return family + " " + QString::number(seed); }
};

// Fills the map by member key and stops at the first malformed line, leaving the entries read so
// far in the map. When a key occurs twice, the later line replaces the earlier one.
bool readLines(const QString& path, std::map<QString, MemberLine>* lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    int number = 0;
    while (!file.atEnd()) {
        const QString text = QString::fromUtf8(file.readLine()).trimmed();
        // Counted before blank lines are skipped, so the number in the error message matches the
        // line in the file.
        ++number;
        MemberLine line;
        if (text.isEmpty())
            continue;
        if (!MemberLine::parse(text, &line)) {
            std::fprintf(stderr, "%s:%d: not a line of an outcome file\n", qPrintable(path), number);
            return false;
        }
        (*lines)[line.key()] = line;
    }
    return true;
}

// Prints the members read as expected in the first file and not in the second, and per
// family the counts both ways; exit code 1 when there is such a member.
int compare(const QString& before, const QString& after)
{
    std::map<QString, MemberLine> first;
    std::map<QString, MemberLine> second;
    // Exit code 2 keeps an unreadable file apart from 1, which means that members got worse.
    if (!readLines(before, &first) || !readLines(after, &second))
        return 2;
    // Each member lands in exactly one of these six counts: the first four need it in both files,
    // the last two hold members found in only one.
    struct Counts {
        int both = 0, neither = 0, worse = 0, better = 0, onlyFirst = 0, onlySecond = 0;
    };
    std::map<QString, Counts> families;
    QStringList worse;
    for (const auto& [key, was] : first) {
        Counts& counts = families[was.family];
        const auto now = second.find(key);
        if (now == second.end()) {
            // A member missing from the second file is counted but is not treated as worse, so
            // files covering different seeds can still give exit code 0.
            ++counts.onlyFirst;
            continue;
        }
        if (was.asExpected && now->second.asExpected)
            ++counts.both;
        else if (!was.asExpected && !now->second.asExpected)
            ++counts.neither;
        else if (was.asExpected)
            ++counts.worse;
        else
            ++counts.better;
        if (was.asExpected && !now->second.asExpected)
            worse << QString("  %1 (class %2): %3 records wrong, warning %4")
                         .arg(key, now->second.memberClass)
                         .arg(now->second.wrong)
                         .arg(now->second.warning);
    }
    // The first loop walks only the first file's members, so those found only in the second need
    // this pass. It can also add a family that the first file does not have.
    for (const auto& [key, now] : second) {
        if (first.count(key) == 0)
            ++families[now.family].onlySecond;
    }
    std::printf("Members read as expected in the first and not in the second (%d):\n", static_cast<int>(worse.size()));
    for (const QString& line : worse)
        std::printf("%s\n", qPrintable(line));
    std::printf("%-36s %9s %9s %9s %9s %9s %9s\n", "family", "both", "neither", "worse", "better", "1st only", "2nd only");
    for (const auto& [family, c] : families)
        std::printf("%-36s %9d %9d %9d %9d %9d %9d\n", qPrintable(family), c.both, c.neither, c.worse, c.better,
                    c.onlyFirst, c.onlySecond);
    return worse.isEmpty() ? 0 : 1;
}

// Sums the outcomes of a set of members. The sweep uses it both for one class of one family and
// for one class over a whole group of families.
struct Tally {
    int members = 0;
    int exact = 0;
    qint64 records = 0;
    qint64 checked = 0;
    qint64 wrong = 0;
    int warningsChecked = 0;
    int warningsRight = 0;
    int refusals = 0;
    int countsOff = 0;
    int generatorFaults = 0;
    QList<quint64> missed; // the first seeds that read wrong or warned wrong

    // The counters are independent, not a partition: one outcome can raise refusals, countsOff and
    // generatorFaults together.
    void add(quint64 seed, const MemberOutcome& outcome)
    {
        ++members;
        records += outcome.records;
        checked += outcome.checked;
        wrong += outcome.wrong;
        exact += outcome.exact() ? 1 : 0;
        refusals += outcome.refusal.isEmpty() ? 0 : 1;
        countsOff += outcome.recordsAsExpected ? 0 : 1;
        generatorFaults += outcome.generatorFault ? 1 : 0;
        if (outcome.warningChecked()) {
            ++warningsChecked;
            warningsRight += outcome.warningRight() ? 1 : 0;
        }
        // The limit of six applies only to the seeds listed in the row; the counters above still
        // include every member added.
        if ((!outcome.exact() || !outcome.warningRight()) && missed.size() < 6)
            missed << seed;
    }
};

struct Options {
    int members = 200;
    quint64 first = 1;
    int largest = 100000;
    // When this stays empty, main fills in all family names before the sweep.
    QStringList families;
    QString outcomes; // the file to write one line per member to; none when empty
};

void usage()
{
    std::fprintf(stderr,
                 "usage: vesprin-time-family-bench [--members N] [--first S] [--largest N] [--family NAME ...] [--outcomes FILE]\n"
                 "       vesprin-time-family-bench --compare BEFORE AFTER\n"
                 "       vesprin-time-family-bench --show FAMILY SEED [--largest N]\n"
                 "       vesprin-time-family-bench --write FAMILY SEED FILE [--largest N]\n"
                 "families: %s\n",
                 qPrintable(TimeFamilies::names().join(' ')));
}

// Prints one table row; its column widths must match the header printed by sweep. Notes appear
// only for counts above zero.
void printRow(const QString& family, const QString& memberClass, const Tally& tally)
{
    // A dash means that no warning was checked, which "0/0" would blur with a real score; 3 right
    // of 5 checked prints as "3/5".
    const QString warnings = tally.warningsChecked > 0
        ? QString("%1/%2").arg(tally.warningsRight).arg(tally.warningsChecked)
        : QString("-");
    QString notes;
    if (tally.refusals > 0)
        notes += QString(" refused %1").arg(tally.refusals);
    if (tally.countsOff > 0)
        notes += QString(" record-count-off %1").arg(tally.countsOff);
    if (tally.generatorFaults > 0)
        notes += QString(" GENERATOR-FAULT %1").arg(tally.generatorFaults);
    if (!tally.missed.isEmpty()) {
        QStringList seeds;
        for (quint64 seed : tally.missed)
            seeds << QString::number(seed);
        notes += " seeds " + seeds.join(',');
    }
    // The wrong column is members minus exact, so a member whose only failing is its warning
    // counts as exact here, though its seed is still listed.
    std::printf("%-30s %-10s %7d %7d %7d %11lld %11lld %9s%s\n", qPrintable(family), qPrintable(memberClass),
                tally.members, tally.exact, tally.members - tally.exact, static_cast<long long>(tally.wrong),
                static_cast<long long>(tally.checked), qPrintable(warnings), qPrintable(notes));
    // Flushed per row so that finished families show up during a long sweep even when the output
    // goes to a pipe or file.
    std::fflush(stdout);
}

// Draws and checks each member in turn, adding its outcome to the family's tally and to the
// group's. Misread members do not change the exit code; only an outcome file that cannot be
// written does.
int sweep(const Options& options)
{
    // Declared before check, and so destroyed after it, because check is given this folder's path.
    QTemporaryDir folder;
    const TruthCheck check(folder.path());
    std::printf("%-30s %-10s %7s %7s %7s %11s %11s %9s\n", "family", "class", "members", "exact", "wrong",
                "records-off", "checked", "warnings");
    std::map<int, Tally> groups; // healthy, faulty, once misread
    std::vector<MemberLine> lines;
    qint64 events = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QString& family : options.families) {
        std::map<MemberClass, Tally> byClass;
        for (int i = 0; i < options.members; ++i) {
            // Seeds run on from the first one: --first 50 with --members 3 gives 50, 51 and 52 for
            // each family.
            const quint64 seed = options.first + static_cast<quint64>(i);
            const FamilyMember member = TimeFamilies::draw(family, seed, options.largest);
            const MemberOutcome outcome = check.check(member);
            byClass[member.memberClass].add(seed, outcome);
            lines.push_back(MemberLine::of(member, outcome));
            // The group comes from the prefix of the family name; a name with neither prefix falls
            // into the third group, so naming a new family also decides where it is summed.
            const int group = family.startsWith("healthy") ? 0 : family.startsWith("faulty") ? 1 : 2;
            // Packs group and class into one sortable key, which needs class values from 0 to 9. A
            // faulty family with class value 2 gives 12, and below 12 / 10 = 1 picks "all faulty"
            // while 12 % 10 = 2 restores the class.
            groups[group * 10 + static_cast<int>(member.memberClass)].add(seed, outcome);
            events += static_cast<qint64>(member.trace.events.size());
        }
        for (const auto& [memberClass, tally] : byClass)
            printRow(family, className(memberClass), tally);
    }
    const char* const groupNames[] = {"all healthy", "all faulty", "all misread"};
    for (const auto& [key, tally] : groups) {
        Tally total = tally;
        // A bare seed does not identify a member once several families are summed, so the group
        // rows drop the list.
        total.missed.clear();
        printRow(groupNames[key / 10], className(static_cast<MemberClass>(key % 10)), total);
    }
    std::printf("%lld events in %.1f s\n", static_cast<long long>(events), timer.elapsed() / 1000.0);
    if (options.outcomes.isEmpty())
        return 0;
    QSaveFile file(options.outcomes);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        for (const MemberLine& line : lines)
            file.write((line.line() + "\n").toUtf8());
    }
    // commit() also fails when open() or a write failed, so this one test covers all three. Until
    // it succeeds, an existing file of that name keeps its old content.
    if (!file.commit()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(options.outcomes));
        return 2;
    }
    return 0;
}

// Draws one member again and prints its outcome. The draw also takes the size limit, so repeating
// a member of a sweep needs the same --largest. The exit code is 0 even when the outcome is not as
// expected.
int show(const QString& family, quint64 seed, int largest)
{
    const FamilyMember member = TimeFamilies::draw(family, seed, largest);
    QTemporaryDir folder;
    const MemberOutcome outcome = TruthCheck(folder.path()).check(member);
    std::printf("%s seed %llu: %s\nclass %s, %s%s\n", qPrintable(family), static_cast<unsigned long long>(seed),
                qPrintable(member.description), qPrintable(className(member.memberClass)),
                outcome.exact() && outcome.warningRight() ? "as expected: " : "NOT as expected: ",
                qPrintable(outcome.summary()));
    return 0;
}

int write(const QString& family, quint64 seed, int largest, const QString& path)
{
    const FamilyMember member = TimeFamilies::draw(family, seed, largest);
    if (!TruthCheck::write(member, path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\nclass %s\n", qPrintable(member.description), qPrintable(className(member.memberClass)));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Must run before QApplication is constructed, which is when the platform plugin is chosen.
    // Without a display the offscreen plugin lets the bench start; a platform set by the user is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    Options options;
    QString showFamily;
    QString writePath;
    quint64 showSeed = 0;
    bool ok = true;
    // Handled ahead of the option loop, which does not know --compare; with any other number of
    // arguments it ends in the usage text.
    if (arguments.size() == 3 && arguments[0] == "--compare")
        return compare(arguments[1], arguments[2]);
    for (int i = 0; i < arguments.size() && ok; ++i) {
        const QString& argument = arguments[i];
        // Yields an empty string past the end of the arguments, so a missing number fails its
        // conversion and clears ok instead of indexing out of range.
        const auto value = [&](int ahead) { return i + ahead < arguments.size() ? arguments[i + ahead] : QString(); };
        if (argument == "--members") {
            options.members = value(1).toInt(&ok);
            ++i;
        } else if (argument == "--first") {
            options.first = value(1).toULongLong(&ok);
            ++i;
        } else if (argument == "--largest") {
            options.largest = value(1).toInt(&ok);
            ++i;
        } else if (argument == "--outcomes") {
            options.outcomes = value(1);
            ok = !options.outcomes.isEmpty();
            ++i;
        } else if (argument == "--family") {
            options.families << value(1);
            ok = TimeFamilies::contains(value(1));
            ++i;
        } else if (argument == "--show" || argument == "--write") {
            showFamily = value(1);
            showSeed = value(2).toULongLong(&ok);
            // Keeps the result of the seed conversion, which a plain assignment would overwrite.
            ok = ok && TimeFamilies::contains(showFamily);
            if (argument == "--write") {
                writePath = value(3);
                ok = ok && !writePath.isEmpty();
                ++i;
            }
            // Skips the family and the seed; --write has already stepped once more for its file.
            // The work waits until after the loop, so --largest may also follow these options.
            i += 2;
        } else {
            ok = false;
        }
    }
    if (!ok || options.members < 1 || options.largest < 10) {
        usage();
        return 1;
    }
    // Tested before showFamily because --write sets both.
    if (!writePath.isEmpty())
        return write(showFamily, showSeed, options.largest, writePath);
    if (!showFamily.isEmpty())
        return show(showFamily, showSeed, options.largest);
    if (options.families.isEmpty())
        options.families = TimeFamilies::names();
    return sweep(options);
}
