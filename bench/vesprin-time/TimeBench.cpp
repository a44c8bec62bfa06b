// How the trace reader places the times of one node's events, against the true times
// the generator knows, over the counter forms a node may have:
//
//   vesprin-time-bench [--seeds N] [--first S]
//
// The sweep (default 2,000 seeds from 1): random members of CounterForms (one counter at
// 1 kHz; a low counter running free through 2^32 at 32,768 Hz to 2 GHz; two counters),
// 10 to 100,000 events, gaps from 0.1 % to 49 % of a wrapping counter's period (0.2 % to
// 98 % of a second for one counter), evenly or in bursts of up to 50 events, half of
// them with runs of 1 to 8 bad values. A member is read exactly when every event that is
// not bad lies within one tick of its true time; the members that are not are printed
// with their form and how far off they are.
//
//   vesprin-time-bench --families [--seeds N] [--first S]
//
// The side-by-side sweep (default 100 seeds from 1 per family): the families of
// CounterForms::drawOf, healthy (even, exponential and heavy-tailed gaps, bursts, idle
// stretches of one to three periods in gaps under the limit, gaps near the limit, a start
// near a wrap) and faulty (runs of 1 to 8 bad values of each kind, beside a wrap, at the
// first or the last event, runs of 8). One line per member (family, seed, events written,
// bad values, "exact", "off <ms>", "refused" or "mismatch", and the form), then the count per family; two
// builds' lines can be compared member by member.
//
//   vesprin-time-bench --truth-families [--seeds N] [--first S]
//
// The same, member by member, for the families of vesprin/testing/timetruth (TimeFamilies, read and
// checked by TruthCheck against what each member's class says it must read): one line per
// member (family, seed, class, "exact" or "wrong", and whether the warning is right,
// "warning-right", "warning-wrong" or "warning-unchecked").
//
//   vesprin-time-bench --show S | --write S <file> | --show-family F S | --write-family F S <file>
//
// The events around a member's first wrong one, or its trace.
//
//   vesprin-time-bench --cost
//
// The processor time per event of reading traces of each kind (the best of 5 loads):
// dense counters at 1 GHz running free, one counter with events 0.1 to 0.2 s apart,
// bursts, sparse events, traces of 200,000 and 2,000,000 events whose counters all read
// random values, a dense trace whose every 10th event reads random counters, and two
// counters at 1 GHz in bursts with idle gaps of 3 to 30 s between them, which only the high
// counter tells, also with runs of high counters that rise by up to a day among them.
#include "ThreadClock.h"
#include "model/Node.h"
#include "model/TraceTables.h"
#include "tracegen/CounterForms.h"
#include "tracegen/SyntheticTrace.h"
#include "timetruth/TruthCheck.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int costRuns = 5;

std::unique_ptr<Node> load(const QString& path, const TraceTables& tables, QString* refusal)
{
    try {
        return std::make_unique<Node>(path, nullptr, FROM_TRACER, tables);
    } catch (const QString& message) {
        *refusal = message;
        return nullptr;
    }
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Tally {
    int members = 0;
    int exact = 0;
    qint64 events = 0;
};

// How the reader placed a member's events: the excess error beyond a tick (-1: the
// records do not match), or the refusal.
struct Reading {
    qint64 excess = -1;
    QString refusal;
    bool refused = false;
};

Reading readMember(const CounterForms& trace, const QString& path, const TraceTables& tables)
{
    Reading result;
    if (!writeFile(path, trace.document())) {
        result.refused = true;
        result.refusal = "cannot write " + path;
        return result;
    }
    const auto node = load(path, tables, &result.refusal);
    result.refused = !node;
    QVector<qint64> relTs;
    for (int i = 0; node && i < node->eventCount(); ++i)
        relTs.append(node->record(i).relTs);
    result.excess = node ? trace.excessError(relTs) : -1;
    return result;
}

int familySweep(int first, int count, const TraceTables& tables)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("node.trace");
    Tally tallies[CounterForms::families];
    for (int f = 0; f < CounterForms::families; ++f) {
        const auto family = CounterForms::Family(f);
        for (int seed = first; seed < first + count; ++seed) {
            const CounterForms trace(CounterForms::drawOf(family, quint32(seed)));
            const Reading read = readMember(trace, path, tables);
            Tally& tally = tallies[f];
            ++tally.members;
            tally.events += trace.logged().size();
            tally.exact += read.excess == 0 ? 1 : 0;
            const QString result = read.refused ? "refused"
                : read.excess < 0             ? "mismatch"
                : read.excess == 0            ? "exact"
                                              : QString("off %1").arg(read.excess / 1e6, 0, 'f', 3);
            int bad = 0;
            for (const CounterForms::Logged& event : trace.logged())
                bad += event.bad ? 1 : 0;
            const CounterForms::Member& member = trace.drawn();
            const QString form = member.form == CounterForms::OneCounter ? QString("one counter")
                : member.form == CounterForms::FreeRunning ? QString("free-running %1 Hz").arg(member.lowCounterHz)
                                                           : QString("two counters %1 Hz").arg(member.lowCounterHz);
            std::printf("%d %s\t%d\t%d\tbad %d\t%s\t%s\n", f, CounterForms::familyName(family), seed,
                        trace.logged().size(), bad, qPrintable(result), qPrintable(form));
        }
        std::fflush(stdout);
    }
    for (int f = 0; f < CounterForms::families; ++f) {
        std::printf("%-20s %s: %d members, %lld events, %d read exactly\n",
                    CounterForms::familyName(CounterForms::Family(f)),
                    CounterForms::isHealthy(CounterForms::Family(f)) ? "healthy" : "faulty ", tallies[f].members,
                    static_cast<long long>(tallies[f].events), tallies[f].exact);
    }
    return 0;
}

int sweep(int first, int count, const TraceTables& tables)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("node.trace");
    Tally clean;
    Tally withBad;
    qint64 events = 0;
    for (int seed = first; seed < first + count; ++seed) {
        const CounterForms::Member member = CounterForms::draw(quint32(seed));
        const CounterForms trace(member);
        const Reading read = readMember(trace, path, tables);
        const qint64 excess = read.excess;
        bool hasBad = false;
        for (const CounterForms::Logged& event : trace.logged())
            hasBad = hasBad || event.bad;
        Tally& tally = hasBad ? withBad : clean;
        ++tally.members;
        events += trace.logged().size();
        if (excess == 0) {
            ++tally.exact;
            continue;
        }
        std::printf("#%d %s (%d events written, bad values: %s): %s\n", seed, qPrintable(CounterForms::describe(member)),
                    trace.logged().size(), hasBad ? "yes" : "no",
                    read.refused ? qPrintable("refused: " + read.refusal)
                          : excess < 0 ? "records do not match"
                                       : qPrintable(QString("worst event %1 ms beyond a tick").arg(excess / 1e6, 0, 'f', 3)));
    }
    std::printf("seeds %d to %d, %lld events: without bad values %d of %d members read exactly, with bad values %d "
                "of %d\n",
                first, first + count - 1, static_cast<long long>(events), clean.exact, clean.members, withBad.exact,
                withBad.members);
    return 0;
}

int truthSweep(int first, int count)
{
    QTemporaryDir folder;
    const TruthCheck check(folder.path());
    for (const QString& family : TimeFamilies::names()) {
        for (int seed = first; seed < first + count; ++seed) {
            const FamilyMember member = TimeFamilies::draw(family, quint64(seed));
            const MemberOutcome outcome = check.check(member);
            const char* warning = !outcome.warningChecked() ? "warning-unchecked"
                : outcome.warningRight()                   ? "warning-right"
                                                           : "warning-wrong";
            std::printf("%s\t%d\t%s\t%s\t%s\t%d\n", qPrintable(family), seed,
                        qPrintable(className(member.memberClass)), outcome.exact() ? "exact" : "wrong", warning,
                        int(member.trace.events.size()));
        }
        std::fflush(stdout);
    }
    return 0;
}

// The events around the first one of a member that is read wrong: true and read times.
int show(const CounterForms::Member& member, const TraceTables& tables)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("node.trace");
    const CounterForms trace(member);
    QString refusal;
    const auto node = writeFile(path, trace.document()) ? load(path, tables, &refusal) : nullptr;
    if (!node) {
        std::printf("%s\n", qPrintable(refusal));
        return 1;
    }
    std::printf("%s\n", qPrintable(CounterForms::describe(member)));
    const QVector<CounterForms::Logged>& logged = trace.logged();
    int origin = 0;
    while (origin < logged.size() && logged[origin].bad)
        ++origin;
    const auto error = [&](int i) {
        return node->record(i).relTs - node->record(origin).relTs - (logged[i].trueNs - logged[origin].trueNs);
    };
    int first = -1;
    for (int i = origin; i < node->eventCount() && first < 0; ++i) {
        if (!logged[i].bad && std::abs(error(i)) > trace.tickNs() + 1)
            first = i;
    }
    const QList<QByteArray> lines = trace.document().split('\n');
    const int firstEventLine = lines.indexOf("  <events>") + 1;
    for (int i = std::max(0, first - 30); first >= 0 && i < std::min(node->eventCount(), first + 10); ++i) {
        std::printf("%6d %s true %16.6f ms read %16.6f ms %s\n", i, logged[i].bad ? "BAD" : "   ",
                    (logged[i].trueNs - logged[origin].trueNs) / 1e6,
                    (node->record(i).relTs - node->record(origin).relTs) / 1e6,
                    lines.value(firstEventLine + i).simplified().constData());
    }
    return 0;
}

double costPerEvent(const QString& path, const TraceTables& tables, int* eventCount)
{
    double best = 0;
    for (int run = 0; run < costRuns; ++run) {
        QString refusal;
        const double started = threadMilliseconds();
        const auto node = load(path, tables, &refusal);
        const double ms = threadMilliseconds() - started;
        if (!node) {
            std::fprintf(stderr, "%s\n", qPrintable(refusal));
            return -1;
        }
        *eventCount = node->eventCount();
        best = run == 0 ? ms : std::min(best, ms);
    }
    return best * 1e6 / *eventCount;
}

QByteArray synthetic(qint64 events, bool randomCounters, qint64 randomEvery)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SyntheticTrace::Options options;
    options.eventCount = events;
    options.randomCounters = randomCounters;
    options.randomEvery = randomEvery;
    SyntheticTrace::write(buffer, options);
    return buffer.data();
}

int cost(const TraceTables& tables)
{
    QTemporaryDir folder;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const auto member = [](CounterForms::Form form, quint32 lowHz, int events, double shortest, double longest,
                           int burst) { return CounterForms(CounterForms::of(form, lowHz, events, shortest, longest, burst)).document(); };
    // Bursts of up to 50 events a tick or two apart, idle gaps of 3 to 30 s between them.
    const auto idleGaps = [](int events, int risingRuns) {
        CounterForms::Member gaps = CounterForms::of(CounterForms::TwoCounters, 1000000000, events, 1.4, 14.0, 50);
        gaps.badRuns = risingRuns;
        gaps.badKind = CounterForms::RisingHigh;
        return CounterForms(gaps).document();
    };
    const Case cases[] = {
        {"1 GHz free-running, 1,000,000 events 2-4 us apart", member(CounterForms::FreeRunning, 1000000000, 1000000,
                                                                    0.000001, 0.000002, 1)},
        {"one counter, 300,000 events 0.1-0.2 s apart", member(CounterForms::OneCounter, 0, 300000, 0.1, 0.2, 1)},
        {"two counters at 1 MHz, 1,000,000 events in bursts", member(CounterForms::TwoCounters, 1000000, 1000000,
                                                                    0.000001, 0.0001, 50)},
        {"100 MHz free-running, 300,000 events, gaps up to 49 %", member(CounterForms::FreeRunning, 100000000,
                                                                        300000, 0.002, 0.98, 1)},
        {"random counters, 200,000 events", synthetic(200000, true, 0)},
        {"random counters, 2,000,000 events", synthetic(2000000, true, 0)},
        {"every 10th event random, 2,000,000 events", synthetic(2000000, false, 10)},
        {"two counters at 1 GHz, bursts, gaps of 3-30 s, 1,000,000 events", idleGaps(1000000, 0)},
        {"the same, 100,000 events, 1,000 runs of rising high counters", idleGaps(100000, 1000)},
    };
    std::printf("processor time per event of reading, the best of %d loads\n", costRuns);
    for (const Case& c : cases) {
        const QString path = folder.filePath("cost.trace");
        if (!writeFile(path, c.bytes))
            return 1;
        int events = 0;
        const double ns = costPerEvent(path, tables, &events);
        if (ns < 0)
            return 1;
        std::printf("%-58s %8d events: %7.1f ns per event\n", c.name, events, ns);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    int first = 1;
    int count = -1;
    bool measureCost = false;
    bool families = false;
    bool truthFamilies = false;
    int shown = 0;
    int shownFamily = -1;
    const QStringList arguments = application.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--seeds" && i + 1 < arguments.size())
            count = arguments[++i].toInt();
        else if (arguments[i] == "--first" && i + 1 < arguments.size())
            first = arguments[++i].toInt();
        else if (arguments[i] == "--cost")
            measureCost = true;
        else if (arguments[i] == "--families")
            families = true;
        else if (arguments[i] == "--truth-families")
            truthFamilies = true;
        else if (arguments[i] == "--show" && i + 1 < arguments.size())
            shown = arguments[++i].toInt();
        else if (arguments[i] == "--show-family" && i + 2 < arguments.size()) {
            shownFamily = arguments[++i].toInt();
            shown = arguments[++i].toInt();
        } else if (arguments[i] == "--write" && i + 2 < arguments.size()) {
            const int seed = arguments[++i].toInt();
            return writeFile(arguments[++i], CounterForms(CounterForms::draw(quint32(seed))).document()) ? 0 : 1;
        } else if (arguments[i] == "--write-family" && i + 3 < arguments.size()) {
            const auto family = CounterForms::Family(arguments[++i].toInt());
            const int seed = arguments[++i].toInt();
            return writeFile(arguments[++i], CounterForms(CounterForms::drawOf(family, quint32(seed))).document()) ? 0
                                                                                                                  : 1;
        }
    }
    const TraceTables tables = TraceTables::builtIn();
    if (shown > 0) {
        return show(shownFamily < 0 ? CounterForms::draw(quint32(shown))
                                    : CounterForms::drawOf(CounterForms::Family(shownFamily), quint32(shown)),
                    tables);
    }
    if (measureCost)
        return cost(tables);
    if (truthFamilies)
        return truthSweep(first, count < 0 ? 100 : count);
    return families ? familySweep(first, count < 0 ? 100 : count, tables) : sweep(first, count < 0 ? 2000 : count, tables);
}
