/*
 * Generates the trace of one node from known true times, read through one of three counter forms,
 * and measures how far a reader's times stray from them. A Member, from draw or of, holds all
 * parameters; the constructor turns it into event times, counter readings, runs of bad values and
 * finally the XML text. It also keeps each event's true time and whether its reading was bad,
 * which excessError later compares with the reader's result. longestGapNs and tickNs set the scale
 * for both the generation and the check.
 */
#include "tracegen/CounterForms.h"

#include "tracegen/TraceRandom.h"
#include "tracegen/TraceText.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr qint64 nanosecondsPerSecond = 1000000000;
constexpr int formTaskCount = 3;
constexpr int longestBadRun = 8;
// The times of a trace stay well within 2^63 ns.
constexpr double longestSpanNs = 4e18;

struct FormCounters {
    quint64 low;
    quint64 high;
};

// Time for 2^32 counts: about 4.29 s at 1 GHz, 131,072 s at 32,768 Hz.
double lowCounterPeriodNs(quint32 hz)
{
    return 4294967296e9 / double(hz);
}

} // namespace

CounterForms::Member CounterForms::draw(quint32 seed)
{
    // The seed is also stored in the member, because the constructor starts a generator of its own
    // from it. The order of the draws below decides which member a seed stands for.
    TraceRandom random(seed * 2246822519u + 3266489917u);
    Member member;
    member.seed = seed;
    // The moduli used with these tables must equal their lengths, 5 and 6.
    const quint32 freeRates[] = {32768, 1000000, 100000000, 1000000000, 2000000000};
    const quint32 twoRates[] = {32768, 1000000, 33333333, 100000000, 1000000000, 2000000000};
    member.form = Form(random.next() % 3);
    if (member.form == OneCounter) {
        member.lowCounterHz = 0;
        member.highCounterHz = 1000;
    } else if (member.form == FreeRunning) {
        member.lowCounterHz = freeRates[random.next() % 5];
    } else {
        member.lowCounterHz = twoRates[random.next() % 6];
    }
    // 10 to 100,000 events, about evenly on a logarithmic scale.
    member.events = int(10.0 * std::pow(10000.0, double(random.between(0, 1000)) / 1000.0));
    // Gaps from 0.2 % to 98 % of the longest, the range's ends evenly on a logarithmic
    // scale.
    const double a = 0.002 * std::pow(490.0, double(random.between(0, 1000)) / 1000.0);
    const double b = 0.002 * std::pow(490.0, double(random.between(0, 1000)) / 1000.0);
    // Two independent draws are put in order here, since the constructor needs a range whose lower
    // end comes first. A draw of 500 gives about 4.4 % of the longest gap.
    member.shortestGap = std::min(a, b);
    member.longestGap = std::max(a, b);
    member.largestBurst = random.next() % 2 == 0 ? 1 : int(random.between(1, 50));
    member.badRuns = random.next() % 2 == 0 ? 0 : int(random.between(1, 3));
    return member;
}

// For one counter the given rate is ignored and stored as 0. The seed keeps its default, so equal
// arguments give equal traces.
CounterForms::Member CounterForms::of(Form form, quint32 lowCounterHz, int events, double shortestGap,
                                      double longestGap, int largestBurst)
{
    Member member;
    member.form = form;
    member.lowCounterHz = form == OneCounter ? 0 : lowCounterHz;
    member.highCounterHz = form == OneCounter ? 1000 : 1;
    member.events = events;
    member.shortestGap = shortestGap;
    member.longestGap = longestGap;
    member.largestBurst = largestBurst;
    return member;
}

QString CounterForms::describe(const Member& member)
{
    const QString form = member.form == OneCounter ? QString("one counter at 1 kHz")
        : member.form == FreeRunning               ? QString("free-running low counter at %1 Hz").arg(member.lowCounterHz)
                                                   : QString("two counters, low at %1 Hz").arg(member.lowCounterHz);
    // Each arg call fills the lowest-numbered place left, so the calls must stay in the order of
    // the numbers.
    return QString("%1, %2 events, gaps %3-%4 % of the longest, bursts of up to %5, %6 runs of bad values")
        .arg(form)
        .arg(member.events)
        .arg(member.shortestGap * 100, 0, 'f', 2)
        .arg(member.longestGap * 100, 0, 'f', 2)
        .arg(member.largestBurst)
        .arg(member.badRuns);
}

// Half the period is 2,147,483,648 ns at 1 GHz. Forms other than OneCounter need a low rate above
// 0, here and in tickNs.
qint64 CounterForms::longestGapNs() const
{
    return member.form == OneCounter ? nanosecondsPerSecond : qint64(lowCounterPeriodNs(member.lowCounterHz) / 2);
}

qint64 CounterForms::tickNs() const
{
    const quint32 finest = member.form == OneCounter ? member.highCounterHz : member.lowCounterHz;
    // Rounding up keeps the tick from being too short: 33,333,333 Hz gives 31 ns, and 2 GHz gives
    // 1 rather than 0.
    return (nanosecondsPerSecond + finest - 1) / finest;
}

CounterForms::CounterForms(const Member& drawn)
    : member(drawn)
{
    TraceRandom random(member.seed * 2654435761u + 7u);
    const qint64 longest = longestGapNs();
    const qint64 tick = tickNs();
    // Long gaps at a slow rate would overrun the time range, so the number of events is cut: at
    // 32,768 Hz with gaps of 98 % of the longest, about 62,000 events fit.
    const double meanGap = (member.shortestGap + member.longestGap) / 2 * double(longest);
    const int count = int(std::min(double(member.events), longestSpanNs / meanGap));

    // True times: bursts of 1 to largestBurst events, 1/20 to 2 ticks apart, with gaps
    // between them drawn from the member's range.
    std::vector<qint64> times;
    times.reserve(size_t(count));
    qint64 at = 0;
    while (int(times.size()) < count) {
        const int burst = int(random.between(1, member.largestBurst));
        for (int i = 0; i < burst && int(times.size()) < count; ++i) {
            times.push_back(at);
            at += random.between(std::max<qint64>(1, tick / 20), 2 * tick);
        }
        // Counts the gap from the last event of the burst, dropping the step already added after
        // it. Otherwise a gap near the limit could exceed the longest one the form can tell.
        at = times.back()
            + random.between(qint64(member.shortestGap * double(longest)), qint64(member.longestGap * double(longest)));
    }

    // The clock's reading at true time 0, and the counters of each event.
    const double period = member.form == FreeRunning ? lowCounterPeriodNs(member.lowCounterHz) : 0;
    // A free-running counter starts anywhere in its period, so it may wrap early in the trace. Two
    // counters start on a whole second, with a low reading of 0.
    const qint64 boot = member.form == FreeRunning ? random.between(0, qint64(period) - 1)
        : member.form == OneCounter                ? random.between(0, 10 * nanosecondsPerSecond)
                                                   : random.between(0, 1000) * nanosecondsPerSecond;
    const quint64 constantHigh = quint64(random.between(0, 100));
    // A local time of 4.3 s reads 300 ms with one counter, low 5,032,704 when running free at 1
    // GHz, and high 4 with low 300,000 for two counters at 1 MHz. The free-running product needs
    // 128 bits, as long traces at high rates overflow 64.
    const auto countersAt = [&](qint64 trueNs) -> FormCounters {
        const quint64 local = quint64(boot + trueNs);
        if (member.form == OneCounter)
            return {0xFFFFFFFFu, local / 1000000 % 1000};
        if (member.form == FreeRunning)
            return {quint64((unsigned __int128)local * member.lowCounterHz / nanosecondsPerSecond % (quint64(1) << 32)), constantHigh};
        return {(local % nanosecondsPerSecond) * member.lowCounterHz / nanosecondsPerSecond, local / nanosecondsPerSecond};
    };
    // Turns counters back into nanoseconds, just to tell how far a bad reading lies from the true
    // one.
    const auto readingNs = [&](const FormCounters& counters) {
        if (member.form == OneCounter)
            return double(counters.high) * 1e6;
        return double(counters.high) * 1e9 + double(counters.low) * 1e9 / double(member.lowCounterHz);
    };
    std::vector<FormCounters> readings;
    readings.reserve(times.size());
    for (const qint64 t : times)
        readings.push_back(countersAt(t));

    // Runs of bad values, more than the longest run's instants apart, each where the good
    // events on both sides of it lie less than the longest gap apart (beyond it, no
    // reading can tell where the events after it lie).
    std::vector<int> instantOf(readings.size(), 0);
    // Neighbouring events with equal counters share an instant: readings A, A, B get 0, 0, 1.
    // Events less than a tick apart can look alike in this way.
    for (size_t i = 1; i < readings.size(); ++i) {
        const bool alike = readings[i].low == readings[i - 1].low && readings[i].high == readings[i - 1].high;
        instantOf[i] = instantOf[i - 1] + (alike ? 0 : 1);
    }
    std::vector<int> badKind(readings.size(), -1);
    // A run that finds no fitting place is dropped, not drawn again, so a trace may hold fewer
    // runs than badRuns.
    for (int run = 0; run < member.badRuns; ++run) {
        const int length = int(random.between(1, longestBadRun));
        const int kind = int(random.next() % badKinds);
        // Starting at 1 or later keeps the first event good, which excessError needs as its zero.
        // With a single event the run comes out empty and is skipped.
        const int first = int(random.between(1, std::max<qint64>(1, qint64(readings.size()) - 1)));
        const int end = std::min(first + length, int(readings.size()));
        if (first >= end)
            continue;
        // A run that reaches the last event has no good event behind it, so no distance is
        // checked.
        const bool spansTooLong = end < int(readings.size()) && times[size_t(end)] - times[size_t(first - 1)] >= longest;
        bool near = false;
        // With a longest run of 8, a new run at instants 20 to 22 is dropped if a bad event lies
        // anywhere from instant 11 to 31.
        for (size_t i = 0; i < readings.size() && !near; ++i) {
            near = badKind[i] >= 0 && instantOf[i] >= instantOf[size_t(first)] - longestBadRun - 1
                && instantOf[i] <= instantOf[size_t(end - 1)] + longestBadRun + 1;
        }
        if (spansTooLong || near)
            continue;
        for (int i = first; i < end; ++i)
            badKind[size_t(i)] = kind;
    }
    // One offset serves the whole trace, so the high values of a RisingHigh run still advance with
    // the true ones.
    const quint64 riseBy = 2 + random.next() % 100000;
    // Draws random numbers on some paths, so it must be called once per bad event, in file order,
    // for the same member to give the same bytes.
    const auto badReading = [&](FormCounters truth, int kind) {
        FormCounters bad = truth;
        switch (BadKind(kind)) {
        case AllOnesHigh:
            bad.high = 0xFFFFFFFFu;
            break;
        case RandomHigh:
            bad.high = random.next();
            break;
        case RandomLow:
            // With one counter the low value is constant and carries no time, so the high one is
            // replaced, within its range of 0 to 999.
            if (member.form == OneCounter)
                bad.high = random.next() % 1000;
            else
                bad.low = random.next();
            break;
        case RandomBoth:
            bad.high = random.next();
            bad.low = random.next();
            break;
        case RisingHigh:
            bad.high = truth.high + riseBy;
            break;
        default:
            bad = {member.form == OneCounter ? 0xFFFFFFFFu : 0, 0};
            break;
        }
        // Keeps the low value within the ticks of one second, as a true reading is.
        if (member.form == TwoCounters)
            bad.low %= std::min<quint64>(member.lowCounterHz, quint64(1) << 32);
        bad.low &= 0xFFFFFFFFu;
        bad.high &= 0xFFFFFFFFu;
        // At least half a nanosecondsPerSecond (a quarter of a free-running counter's period) off.
        double off = std::abs(readingNs(bad) - readingNs(truth));
        // Under the same high value the distance goes round the wrap: at 1 GHz, low values 100 and
        // 4,294,967,000 are only 396 ns apart.
        if (member.form == FreeRunning && bad.high == truth.high)
            off = std::min(off, period - off);
        // The period is 0 for the other forms, which then use half a second. With one counter, a
        // true 400 and a drawn 600 are only 200 ms apart, so 1600 is written.
        if (off < std::min(5e8, period / 4 > 0 ? period / 4 : 5e8))
            bad.high = (bad.high + 1000) & 0xFFFFFFFFu;
        return bad;
    };

    std::string text;
    TraceText::append(text,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nodeTrace>\n  <node id=\"1\" name=\"counters\"/>\n"
                      "  <tasks>\n");
    for (int task = 1; task <= formTaskCount; ++task)
        TraceText::append(text, "    <task id=\"%d\" name=\"Task %d\"/>\n", task, task);
    TraceText::append(text, "  </tasks>\n  <trace lowCounterHz=\"%u\" highCounterHz=\"%u\"/>\n  <events>\n",
                      member.lowCounterHz, member.highCounterHz);
    events.reserve(int(times.size()));
    for (size_t i = 0; i < times.size(); ++i) {
        const bool isBad = badKind[i] >= 0;
        const FormCounters counters = isBad ? badReading(readings[i], badKind[i]) : readings[i];
        events.append({times[i], isBad});
        // The low counter is written as a signed 32-bit number, so 0xFFFFFFFF appears as -1, while
        // the high one stays unsigned. Tasks take turns: 1, 2, 3, 1.
        TraceText::append(text,
                          "    <event type=\"0\" lowCounter=\"%lld\" highCounter=\"%llu\" param1=\"1\" param2=\"%d\"/>\n",
                          static_cast<long long>(qint32(quint32(counters.low))),
                          static_cast<unsigned long long>(counters.high), 1 + int(i % formTaskCount));
    }
    text += "  </events>\n</nodeTrace>\n";
    bytes = QByteArray(text.data(), int(text.size()));
}

// Expects times relative to the first event. One tick, plus 1 ns for rounding, is forgiven: with a
// tick of 31 ns, an error of 40 gives 8. Smaller errors give 0, so -1 can only mean a mismatch in
// number.
qint64 CounterForms::excessError(const QVector<qint64>& relTs) const
{
    if (relTs.size() != events.size())
        return -1;
    qint64 worst = 0;
    for (int i = 0; i < events.size(); ++i) {
        if (events[i].bad)
            continue;
        const qint64 error = std::abs(relTs[i] - (events[i].trueNs - events[0].trueNs));
        worst = std::max(worst, error - tickNs() - 1);
    }
    return worst;
}
