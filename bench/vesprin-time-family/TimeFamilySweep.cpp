// Draws members of the time families by seed, reads each through the viewer's trace
// reader and counts, per family and class, the members read exactly, the records read
// wrong and the warnings that name the right line.

#include "timetruth/TimeFamilies.h"
#include "timetruth/TruthCheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

namespace {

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
        if ((!outcome.exact() || !outcome.warningRight()) && missed.size() < 6)
            missed << seed;
    }
};

struct Options {
    int members = 200;
    quint64 first = 1;
    int largest = 100000;
    QStringList families;
};

void usage()
{
    std::fprintf(stderr,
                 "usage: vesprin_time_family [--members N] [--first S] [--largest N] [--family NAME ...]\n"
                 "       vesprin_time_family --show FAMILY SEED [--largest N]\n"
                 "       vesprin_time_family --write FAMILY SEED FILE [--largest N]\n"
                 "families: %s\n",
                 qPrintable(TimeFamilies::names().join(' ')));
}

void printRow(const QString& family, const QString& memberClass, const Tally& tally)
{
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
    std::printf("%-30s %-10s %7d %7d %7d %11lld %11lld %9s%s\n", qPrintable(family), qPrintable(memberClass),
                tally.members, tally.exact, tally.members - tally.exact, static_cast<long long>(tally.wrong),
                static_cast<long long>(tally.checked), qPrintable(warnings), qPrintable(notes));
    std::fflush(stdout);
}

int sweep(const Options& options)
{
    QTemporaryDir folder;
    const TruthCheck check(folder.path());
    std::printf("%-30s %-10s %7s %7s %7s %11s %11s %9s\n", "family", "class", "members", "exact", "wrong",
                "records-off", "checked", "warnings");
    std::map<int, Tally> groups; // healthy, faulty, once misread
    qint64 events = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QString& family : options.families) {
        std::map<MemberClass, Tally> byClass;
        for (int i = 0; i < options.members; ++i) {
            const quint64 seed = options.first + static_cast<quint64>(i);
            const FamilyMember member = TimeFamilies::draw(family, seed, options.largest);
            const MemberOutcome outcome = check.check(member);
            byClass[member.memberClass].add(seed, outcome);
            const int group = family.startsWith("healthy") ? 0 : family.startsWith("faulty") ? 1 : 2;
            groups[group * 10 + static_cast<int>(member.memberClass)].add(seed, outcome);
            events += static_cast<qint64>(member.trace.events.size());
        }
        for (const auto& [memberClass, tally] : byClass)
            printRow(family, className(memberClass), tally);
    }
    const char* const groupNames[] = {"all healthy", "all faulty", "all misread"};
    for (const auto& [key, tally] : groups) {
        Tally total = tally;
        total.missed.clear();
        printRow(groupNames[key / 10], className(static_cast<MemberClass>(key % 10)), total);
    }
    std::printf("%lld events in %.1f s\n", static_cast<long long>(events), timer.elapsed() / 1000.0);
    return 0;
}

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    Options options;
    QString showFamily;
    QString writePath;
    quint64 showSeed = 0;
    bool ok = true;
    for (int i = 0; i < arguments.size() && ok; ++i) {
        const QString& argument = arguments[i];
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
        } else if (argument == "--family") {
            options.families << value(1);
            ok = TimeFamilies::contains(value(1));
            ++i;
        } else if (argument == "--show" || argument == "--write") {
            showFamily = value(1);
            showSeed = value(2).toULongLong(&ok);
            ok = ok && TimeFamilies::contains(showFamily);
            if (argument == "--write") {
                writePath = value(3);
                ok = ok && !writePath.isEmpty();
                ++i;
            }
            i += 2;
        } else {
            ok = false;
        }
    }
    if (!ok || options.members < 1 || options.largest < 10) {
        usage();
        return 1;
    }
    if (!writePath.isEmpty())
        return write(showFamily, showSeed, options.largest, writePath);
    if (!showFamily.isEmpty())
        return show(showFamily, showSeed, options.largest);
    if (options.families.isEmpty())
        options.families = TimeFamilies::names();
    return sweep(options);
}
