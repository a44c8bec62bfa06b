/*
 * Generates a one-node trace whose true event times are known, in one of three layouts of its low
 * and high counters, and scores how well a reader recovers those times. A Member, drawn from a
 * seed, drawn for a family of hard cases or set by hand, fixes the layout, the gaps, the bursts
 * and the runs of bad values. The constructor turns it into true times, a boot reading, true
 * counter readings, places for the bad runs and at last the XML text, and keeps each event's true
 * time beside it. These steps share one random stream, so moving or adding a draw changes the
 * traces that existing seeds give.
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
// Both the greatest length of a bad run and the distance, in distinct readings, that placeRuns
// keeps between two runs.
constexpr int longestBadRun = 8;
// The times of a trace stay well within 2^63 ns.
constexpr double longestSpanNs = 4e18;

double lowCounterPeriodNs(quint32 hz)
{
    return 4294967296e9 / double(hz);
}

} // namespace

// The same seed gives the same member. The draws depend on each other by their order, and the form
// decides whether a rate is drawn at all, so a new draw belongs at the end if existing seeds are
// to keep their members.
CounterForms::Member CounterForms::draw(quint32 seed)
{
    TraceRandom random(seed * 2246822519u + 3266489917u);
    Member member;
    member.seed = seed;
    const quint32 freeRates[] = {32768, 1000000, 100000000, 1000000000, 2000000000};
    const quint32 twoRates[] = {32768, 1000000, 33333333, 100000000, 1000000000, 2000000000};
    member.form = Form(random.next() % 3);
    if (member.form == OneCounter) {
        // A rate of 0 says that there is no low counter; the high one then counts milliseconds.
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
    // Two independent draws, sorted below, make the range. A draw of 500 gives 0.002 * 490^0.5,
    // about 4.4 % of the longest gap.
    const double b = 0.002 * std::pow(490.0, double(random.between(0, 1000)) / 1000.0);
    member.shortestGap = std::min(a, b);
    member.longestGap = std::max(a, b);
    // Half of the members have no bursts at all, and half, drawn apart from that, no bad values.
    member.largestBurst = random.next() % 2 == 0 ? 1 : int(random.between(1, 50));
    member.badRuns = random.next() % 2 == 0 ? 0 : int(random.between(1, 3));
    return member;
}

// A member set by hand. What is not a parameter, the seed and the bad runs among them, keeps the
// defaults of Member; the rate given is ignored for the one-counter form.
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

const char* CounterForms::familyName(Family family)
{
    // Indexed by the Family value, so the names must stand in the order of the enumeration.
    static const char* const names[] = {"even gaps", "exponential gaps", "heavy-tailed gaps", "bursts",
                                        "idle stretches", "gaps near the limit", "start near a wrap", "all ones",
                                        "random high", "random low", "random both", "rising high", "zero",
                                        "stuck", "going back", "beside a wrap", "at the first event",
                                        "at the last event", "runs of 8"};
    return family >= 0 && family < families ? names[family] : "";
}

// Starts from a general member and then overrides what makes the family. Form, rate and event
// count stay as drawn, and so do the gaps where the family sets none. The family's own choices
// come from a second random stream, so they do not disturb those of draw().
CounterForms::Member CounterForms::drawOf(Family family, quint32 seed)
{
    // Each family draws its forms and sizes of its own.
    Member member = draw(seed * quint32(families) + quint32(family) + 100000u);
    // Multiplying by the number of families before adding the family gives each pair of seed and
    // family a number of its own, as long as the product stays within 32 bits.
    member.seed = seed * quint32(families) + quint32(family) + 100000u;
    // Drops the runs that draw() may have chosen, so that a family without bad values has none;
    // the families that need them set the count again below.
    member.badRuns = 0;
    TraceRandom random(seed * 1103515245u + 12345u + quint32(family) * 2654435761u);
    const auto oneOf = [&](int count) { return int(random.next() % quint32(count)); };
    const auto bursts = [&] { return oneOf(2) == 0 ? 1 : int(random.between(2, 50)); };
    member.largestBurst = 1;
    switch (family) {
    case EvenFamily:
        break;
    case ExponentialFamily:
        member.gapShape = ExponentialGaps;
        break;
    case HeavyTailedFamily:
        member.gapShape = HeavyTailedGaps;
        // Heavy-tailed gaps start from the shortest one, so it is kept at 5 % of the longest or
        // less to leave the tail room to spread.
        member.shortestGap = std::min(member.shortestGap, 0.05);
        break;
    case BurstFamily:
        member.largestBurst = int(random.between(2, 50));
        break;
    case IdleFamily:
        // The shortest gap is 0.001 % to 0.1 % of the limit and the longest at most ten times
        // that, 1 %. Events therefore stand dense between the idle stretches, whose own gaps are
        // far longer.
        member.shortestGap = 0.00001 * double(random.between(1, 100));
        member.longestGap = member.shortestGap * double(random.between(1, 10));
        member.idlePeriods = int(random.between(1, 3));
        member.largestBurst = bursts();
        break;
    case NearTheLimitFamily:
        // From 90 % to 99 %, with the upper end at 99.8 %: close to the limit but still below it,
        // since times further apart could not be told from the counters.
        member.shortestGap = 0.9 + 0.001 * double(random.between(0, 90));
        member.longestGap = 0.998;
        member.largestBurst = bursts();
        break;
    case NearAWrapFamily:
        member.startNearWrap = true;
        member.largestBurst = bursts();
        break;
    default:
        member.largestBurst = bursts();
        member.badRuns = int(random.between(1, 3));
        // The families from all ones to going back each stand for one bad kind and are mapped to
        // it by position, so both enumerations must keep the same order. The families after them
        // draw any kind and differ in where the run stands or how long it is.
        if (family <= GoingBackFamily)
            member.badKind = family - AllOnesFamily;
        else
            member.badKind = oneOf(badKinds);
        if (family == BesideAWrapFamily)
            member.runPlace = BesideWrap;
        else if (family == AtTheFirstEventFamily)
            member.runPlace = AtFirstEvent;
        else if (family == AtTheLastEventFamily)
            member.runPlace = AtLastEvent;
        else if (family == LongestRunsFamily)
            member.shortestRun = 8;
        // There is one first and one last event, and placeRuns would drop a second run at the same
        // place as too near.
        if (member.runPlace == AtFirstEvent || member.runPlace == AtLastEvent)
            member.badRuns = 1;
        break;
    }
    return member;
}

// The text names the optional features only where the member has them, so that a failing case can
// be recognised from its description.
QString CounterForms::describe(const Member& member)
{
    const QString form = member.form == OneCounter ? QString("one counter at 1 kHz")
        : member.form == FreeRunning               ? QString("free-running low counter at %1 Hz").arg(member.lowCounterHz)
                                                   : QString("two counters, low at %1 Hz").arg(member.lowCounterHz);
    // Indexed by the gap shape, and the next table by the place of the runs: both follow the order
    // of their enumerations, with the default first and empty.
    static const char* const shapes[] = {"", " exponential", " heavy-tailed"};
    static const char* const places[] = {"", " beside a wrap", " at the first event", " at the last event"};
    QString text = QString("%1, %2 events,%3 gaps %4-%5 % of the longest, bursts of up to %6, %7 runs of bad values")
                       .arg(form)
                       .arg(member.events)
                       .arg(shapes[member.gapShape])
                       .arg(member.shortestGap * 100, 0, 'f', 3)
                       .arg(member.longestGap * 100, 0, 'f', 3)
                       .arg(member.largestBurst)
                       .arg(member.badRuns);
    if (member.idlePeriods > 0)
        text += QString(", idle stretches of %1 periods").arg(member.idlePeriods);
    if (member.startNearWrap)
        text += ", starting near a wrap";
    if (member.badRuns > 0 && member.badKind >= 0)
        text += QString(", bad kind %1%2").arg(member.badKind).arg(places[member.runPlace]);
    if (member.shortestRun > 1)
        text += QString(", runs of %1 or more").arg(member.shortestRun);
    return text;
}

// The gap that must not be reached between neighbouring good events if their counters are to tell
// how far apart they are. One counter comes round after 1,000 ms, so it is a full second.
// Otherwise it is half the low counter's period, 2,147,483,648 ns at 1 GHz, which leaves a step
// forward distinct from a step back.
qint64 CounterForms::longestGapNs() const
{
    return member.form == OneCounter ? nanosecondsPerSecond : qint64(lowCounterPeriodNs(member.lowCounterHz) / 2);
}

// The finest step the counters can show, rounded up to whole nanoseconds: 30,518 for 32,768 Hz,
// 1,000,000 for the one-counter form and 1 for 2 GHz. Rounding down would give 0 at 2 GHz.
qint64 CounterForms::tickNs() const
{
    const quint32 finest = member.form == OneCounter ? member.highCounterHz : member.lowCounterHz;
    return (nanosecondsPerSecond + finest - 1) / finest;
}

// True times: bursts of 1 to largestBurst events, 1/20 to 2 ticks apart, with gaps
// between them drawn from the member's range, and idle stretches where it has them.
std::vector<qint64> CounterForms::trueTimes(TraceRandom& random) const
{
    const qint64 longest = longestGapNs();
    const qint64 tick = tickNs();
    const double meanGap = (member.shortestGap + member.longestGap) / 2 * double(longest);
    // Slow counters have long gaps, so the event count gives way to the span. At 32,768 Hz the
    // longest gap is 65,536 s; with gaps of 98 % of it, about 62,280 events fill 4e18 ns, and
    // 100,000 would not fit.
    const int count = int(std::min(double(member.events), longestSpanNs / meanGap));
    const qint64 shortestNs = qint64(member.shortestGap * double(longest));
    const qint64 longestNs = qint64(member.longestGap * double(longest));
    const auto gap = [&]() -> qint64 {
        switch (member.gapShape) {
        case ExponentialGaps:
            return std::min(longestNs, shortestNs + random.exponential((longestNs - shortestNs) / 4));
        case HeavyTailedGaps: {
            // Adding 1 keeps the value above 0, which would make the division below infinite. A
            // value of 0.125 gives a gap of four times the shortest, and small values are cut off
            // at the longest.
            const double uniform = (double(random.next()) + 1.0) / 4294967296.0;
            return std::min(double(longestNs), double(std::max<qint64>(shortestNs, 1)) / std::pow(uniform, 1 / 1.5));
        }
        default:
            return random.between(shortestNs, longestNs);
        }
    };
    const bool idles = member.idlePeriods > 0;
    // The time after which the reading comes round once: a second for one counter, else the low
    // counter's full period, which is twice the longest gap.
    const qint64 wrapNs = member.form == OneCounter ? nanosecondsPerSecond : 2 * longest;
    int denseLeft = idles ? int(random.between(5, 200)) : 0;

    std::vector<qint64> times;
    times.reserve(size_t(count));
    qint64 at = 0;
    // The count was derived from the mean gap alone, which leaves the idle stretches out, so
    // members with idle stretches are also stopped by the span.
    while (int(times.size()) < count && (!idles || double(at) < longestSpanNs)) {
        const int burst = int(random.between(1, member.largestBurst));
        for (int i = 0; i < burst && int(times.size()) < count; ++i) {
            times.push_back(at);
            at += random.between(std::max<qint64>(1, tick / 20), 2 * tick);
        }
        // Counts from the last event written, not from where the burst loop left off, so the step
        // added after that event does not lengthen the gap past its limit.
        at = times.back() + gap();
        denseLeft -= burst;
        if (!idles || denseLeft > 0)
            continue;
        // An idle stretch lasts one or more whole counter periods but is not empty: sparse events,
        // 20 % to 98 % of the longest gap apart, carry the reader across it. Without them the
        // wraps inside the stretch could not be counted.
        const qint64 idleEnd = at + qint64(member.idlePeriods) * wrapNs;
        while (at < idleEnd && int(times.size()) < count) {
            times.push_back(at);
            at += random.between(longest / 5, longest * 98 / 100);
        }
        denseLeft = int(random.between(5, 200));
    }
    return times;
}

// The clock's reading at true time 0.
qint64 CounterForms::bootNs(TraceRandom& random) const
{
    const double period = member.form == FreeRunning ? lowCounterPeriodNs(member.lowCounterHz) : 0;
    // With two counters the boot reading is a whole number of seconds, so the low counter stands
    // at 0 at the first event.
    if (!member.startNearWrap) {
        return member.form == FreeRunning ? random.between(0, qint64(period) - 1)
            : member.form == OneCounter  ? random.between(0, 10 * nanosecondsPerSecond)
                                         : random.between(0, 1000) * nanosecondsPerSecond;
    }
    // A few mean gaps before the low counter passes 2^32 (or a second ends).
    const qint64 wrapNs = member.form == FreeRunning ? qint64(period) : nanosecondsPerSecond;
    const double meanGap = (member.shortestGap + member.longestGap) / 2 * double(longestGapNs());
    // The wrap comes within about three mean gaps of the first event. The bound of one less than a
    // wrap keeps the boot reading above 0 even where only one wrap is subtracted from.
    const qint64 before = random.between(1, std::min<qint64>(wrapNs - 1, qint64(3 * meanGap) + 1));
    const qint64 wraps = member.form == FreeRunning ? 1 : random.between(1, member.form == OneCounter ? 10 : 1000);
    return wraps * wrapNs - before;
}

// Per event, the kind of bad value it reads (-1: none), and the first event of its run.
// Runs stay more than the longest run's instants apart, each where the good events on
// both sides of it lie less than the longest gap apart (beyond it, no reading can tell
// where the events after it lie).
void CounterForms::placeRuns(TraceRandom& random, const std::vector<qint64>& times,
                             const std::vector<FormCounters>& readings, std::vector<int>* badKind,
                             std::vector<int>* runStart) const
{
    const qint64 longest = longestGapNs();
    // Numbers the distinct readings. Events of a burst can fall into the same tick and read alike;
    // they then share a number, so that distances between runs count readings and not events.
    std::vector<int> instantOf(readings.size(), 0);
    std::vector<int> wrapsAt;
    for (size_t i = 1; i < readings.size(); ++i) {
        const bool alike = readings[i].low == readings[i - 1].low && readings[i].high == readings[i - 1].high;
        instantOf[i] = instantOf[i - 1] + (alike ? 0 : 1);
        // A counter that reads less than at the event before has come round. With two counters
        // this happens where a new second starts, since the low one begins again there.
        const bool wraps = member.form == OneCounter ? readings[i].high < readings[i - 1].high
                                                     : readings[i].low < readings[i - 1].low;
        if (wraps)
            wrapsAt.push_back(int(i));
    }
    const int size = int(readings.size());
    // A run that finds no fitting place is dropped, not tried again, so a trace may hold fewer
    // runs than the member asks for.
    for (int run = 0; run < member.badRuns; ++run) {
        const int length = int(random.between(member.shortestRun, longestBadRun));
        // Drawn even when the member's own kind replaces it, so that fixing the kind does not
        // shift the draws that follow.
        int kind = int(random.next() % mixedBadKinds);
        int first = int(random.between(1, std::max<qint64>(1, qint64(size) - 1)));
        kind = member.badKind >= 0 ? member.badKind : kind;
        if (member.runPlace == AtFirstEvent)
            first = 0;
        else if (member.runPlace == AtLastEvent)
            first = size - length;
        else if (member.runPlace == BesideWrap && !wrapsAt.empty()) {
            // The run either ends just before the wrap or begins with it: for a wrap at event 40
            // and a length of 5, events 35 to 39 or 40 to 44.
            const int wrap = wrapsAt[size_t(random.next() % quint32(wrapsAt.size()))];
            first = wrap - (random.next() % 2 == 0 ? length : 0);
        } else if (member.runPlace == BesideWrap)
            continue;
        if (member.runPlace != Anywhere)
            first = std::max(0, std::min(first, size - length));
        // A run placed anywhere may start near the end and is cut short there; the other places
        // were moved so that the run fits if the trace is long enough.
        const int end = std::min(first + length, size);
        if (first >= end)
            continue;
        // Applies only where good events stand on both sides; a run at either end of the trace has
        // nothing to bridge.
        const bool spansTooLong = first > 0 && end < size && times[size_t(end)] - times[size_t(first - 1)] >= longest;
        bool near = false;
        for (size_t i = 0; i < readings.size() && !near; ++i) {
            near = (*badKind)[i] >= 0 && instantOf[i] >= instantOf[size_t(first)] - longestBadRun - 1
                && instantOf[i] <= instantOf[size_t(end - 1)] + longestBadRun + 1;
        }
        if (spansTooLong || near)
            continue;
        for (int i = first; i < end; ++i) {
            (*badKind)[size_t(i)] = kind;
            (*runStart)[size_t(i)] = first;
        }
    }
}

// Builds the whole trace at once. The true readings are computed for all events first, because
// placing runs and the stuck kind need readings of neighbouring events.
CounterForms::CounterForms(const Member& drawn)
    : member(drawn)
{
    TraceRandom random(member.seed * 2654435761u + 7u);
    const std::vector<qint64> times = trueTimes(random);

    // The counters of each event.
    const double period = member.form == FreeRunning ? lowCounterPeriodNs(member.lowCounterHz) : 0;
    const qint64 boot = bootNs(random);
    const quint64 constantHigh = quint64(random.between(0, 100));
    const auto countersAt = [&](qint64 trueNs) -> FormCounters {
        // A reading that goes back may ask for a time before the clock started, which is held at 0
        // instead of wrapping to a huge unsigned value.
        const quint64 local = quint64(std::max<qint64>(0, boot + trueNs));
        if (member.form == OneCounter)
            return {0xFFFFFFFFu, local / 1000000 % 1000};
        // The product needs 128 bits: 4e18 ns times 2e9 Hz is far beyond 2^64. The high counter
        // carries no time here and stays at one value.
        if (member.form == FreeRunning)
            return {quint64((unsigned __int128)local * member.lowCounterHz / nanosecondsPerSecond % (quint64(1) << 32)), constantHigh};
        // Counts within the second, so the product stays below 2^63 for these rates. At 33,333,333
        // Hz a clock at 2.5 s reads 16,666,666 low and 2 high.
        return {(local % nanosecondsPerSecond) * member.lowCounterHz / nanosecondsPerSecond, local / nanosecondsPerSecond};
    };
    const auto readingNs = [&](const FormCounters& counters) {
        if (member.form == OneCounter)
            return double(counters.high) * 1e6;
        return double(counters.high) * 1e9 + double(counters.low) * 1e9 / double(member.lowCounterHz);
    };
    std::vector<FormCounters> readings;
    readings.reserve(times.size());
    for (const qint64 t : times)
        readings.push_back(countersAt(t));

    std::vector<int> badKind(readings.size(), -1);
    std::vector<int> runStart(readings.size(), -1);
    placeRuns(random, times, readings, &badKind, &runStart);
    const quint64 riseBy = 2 + random.next() % 100000;
    const qint64 longest = longestGapNs();
    qint64 runGoesBack = 0;
    // Must be called once per bad event and in trace order: it draws from the shared stream, and a
    // run that goes back sets its distance at its first event for the rest to use.
    const auto badReading = [&](size_t event, int kind) {
        const FormCounters truth = readings[event];
        FormCounters bad = truth;
        switch (BadKind(kind)) {
        case AllOnesHigh:
            bad.high = 0xFFFFFFFFu;
            break;
        case RandomHigh:
            bad.high = random.next();
            break;
        case RandomLow:
            // Without a low counter the random value goes to the high one, within the 0 to 999 it
            // can truly read.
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
        // Repeats the last good reading before the run, or the first good one after it when the
        // run opens the trace. It returns at once, past the minimum distance below, since a stuck
        // value may lie very close to the truth.
        case Stuck: {
            const int first = runStart[event];
            const int end = int(std::find(badKind.begin() + first, badKind.end(), -1) - badKind.begin());
            return first > 0 ? readings[size_t(first - 1)] : readings[size_t(std::min(end, int(readings.size()) - 1))];
        }
        case GoingBack:
            // The whole run reads the time of one moment back.
            if (qint64(event) == runStart[event])
                runGoesBack = random.between(longest / 2, longest * 3 / 2);
            bad = countersAt(times[event] - runGoesBack);
            break;
        default:
            // The one-counter form keeps its low counter at all ones, as in its good events, so
            // only the high one becomes 0.
            bad = {member.form == OneCounter ? 0xFFFFFFFFu : 0, 0};
            break;
        }
        // Keeps a random low value below one second's worth of counts, as a counter that restarts
        // each second would read.
        if (member.form == TwoCounters)
            bad.low %= std::min<quint64>(member.lowCounterHz, quint64(1) << 32);
        bad.low &= 0xFFFFFFFFu;
        bad.high &= 0xFFFFFFFFu;
        // At least half a second (a quarter of a free-running counter's period) off.
        double off = std::abs(readingNs(bad) - readingNs(truth));
        // Measured the shorter way round the wrap: at 1 GHz, readings of 0.1 s and 4.2 s are 4.1 s
        // apart directly but only about 0.19 s across it.
        if (member.form == FreeRunning && bad.high == truth.high)
            off = std::min(off, period - off);
        // The 1,000 counts add a second where the high counter runs at 1 kHz and 1,000 s
        // elsewhere, enough to pass the limit either way.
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
    // Each event enters the record and the text together, so position i means the same event in
    // both, which excessError relies on.
    for (size_t i = 0; i < times.size(); ++i) {
        const bool isBad = badKind[i] >= 0;
        const FormCounters counters = isBad ? badReading(i, badKind[i]) : readings[i];
        events.append({times[i], isBad});
        // The low counter is written as a signed 32-bit number: 0xFFFFFFFF appears as -1 and
        // 3,000,000,000 as -1,294,967,296. The events switch to tasks 1, 2 and 3 in turn.
        TraceText::append(text,
                          "    <event type=\"0\" lowCounter=\"%lld\" highCounter=\"%llu\" param1=\"1\" param2=\"%d\"/>\n",
                          static_cast<long long>(qint32(quint32(counters.low))),
                          static_cast<unsigned long long>(counters.high), 1 + int(i % formTaskCount));
    }
    text += "  </events>\n</nodeTrace>\n";
    bytes = QByteArray(text.data(), int(text.size()));
}

// The largest error of a good event beyond what the counters' resolution excuses, in nanoseconds;
// 0 if all are within it or no event is good, and -1 if the number of times differs from the
// events written.
qint64 CounterForms::excessError(const QVector<qint64>& relTs) const
{
    if (relTs.size() != events.size())
        return -1;
    // Both time lines are counted from the first good event, so a constant offset in the reader's
    // times does not matter and a bad opening run cannot shift the result.
    int origin = 0;
    while (origin < events.size() && events[origin].bad)
        ++origin;
    qint64 worst = 0;
    for (int i = origin; i < events.size(); ++i) {
        if (events[i].bad)
            continue;
        const qint64 error = std::abs(relTs[i] - relTs[origin] - (events[i].trueNs - events[origin].trueNs));
        // One tick and one nanosecond of rounding are free: with a tick of 30,518 ns, an event
        // 30,600 ns off counts as 81.
        worst = std::max(worst, error - tickNs() - 1);
    }
    return worst;
}
