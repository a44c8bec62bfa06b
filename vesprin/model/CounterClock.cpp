/*
 * Converts the two counter values of an event into nanoseconds, either with precomputed 64-bit
 * steps or with a 128-bit fraction. setFrequencies must run first, because the steps it stores
 * decide which path nanoseconds() takes.
 */
#include "model/CounterClock.h"

namespace {
constexpr quint64 nanosecondsPerSecond = 1000000000u;

// How many nanoseconds a counter at `hz` takes to pass 2^32; 0 for none.
quint64 periodOf(quint32 hz)
{
    return hz != 0 ? static_cast<quint64>(((unsigned __int128)1 << 32) * nanosecondsPerSecond / hz) : 0;
}
} // namespace

void CounterClock::setFrequencies(quint32 lowHz, quint32 highHz)
{
    lowCounterHz = lowHz;
    highCounterHz = highHz;
    // 10 MHz gives 100 ns per count; 3 Hz does not divide 10^9 and gives 0, which leads
    // nanoseconds() to the fraction.
    const auto step = [](quint32 hz) { return hz != 0 && nanosecondsPerSecond % hz == 0 ? nanosecondsPerSecond / hz : 0; };
    highStep = step(highHz);
    lowStep = step(lowHz);
}

quint64 CounterClock::nanoseconds(quint32 lowCounter, quint32 highCounter) const
{
    if (highStep != 0 && (lowCounterHz == 0 || lowStep != 0)) {
        // Whole nanoseconds per count: the sum is exact, and below 2^64.
        return highCounter * highStep + (lowCounterHz == 0 ? 0 : lowCounter * lowStep);
    }
    using Wide = unsigned __int128;
    const Wide high = Wide(highCounter) * nanosecondsPerSecond;
    if (lowCounterHz == 0)
        return static_cast<quint64>(high / highCounterHz);
    const Wide low = Wide(lowCounter) * nanosecondsPerSecond;
    // Both terms share one denominator, so truncation happens once. At 3 Hz each, counts 2 and 1
    // give exactly 10^9, where two separate divisions would give 999999999.
    const Wide numerator = high * lowCounterHz + low * highCounterHz;
    return static_cast<quint64>(numerator / (Wide(highCounterHz) * lowCounterHz));
}

quint64 CounterClock::lowCounterPeriod() const
{
    return periodOf(lowCounterHz);
}

quint64 CounterClock::highCounterPeriod() const
{
    return periodOf(highCounterHz);
}

double CounterClock::tickNanoseconds() const
{
    const quint32 finest = lowCounterHz != 0 ? lowCounterHz : highCounterHz;
    return finest != 0 ? double(nanosecondsPerSecond) / finest : 0;
}
