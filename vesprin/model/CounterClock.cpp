#include "model/CounterClock.h"

#include <algorithm>

namespace {
constexpr quint64 nanosecondsPerSecond = 1000000000u;
}

void CounterClock::setFrequencies(quint32 lowHz, quint32 highHz)
{
    lowCounterHz = lowHz;
    highCounterHz = highHz;
    const auto step = [](quint32 hz) { return hz != 0 && nanosecondsPerSecond % hz == 0 ? nanosecondsPerSecond / hz : 0; };
    highStep = step(highHz);
    lowStep = step(lowHz);
}

bool CounterClock::nanoseconds(quint32 lowCounter, quint32 highCounter, quint64* timestamp)
{
    const quint64 counted = countedNanoseconds(lowCounter, highCounter);
    if (counted > ~carried)
        return false;
    *timestamp = counted + carried;
    return true;
}

quint64 CounterClock::countedNanoseconds(quint32 lowCounter, quint32 highCounter)
{
    if (highStep != 0 && (lowCounterHz == 0 || lowStep != 0)) {
        // Whole nanoseconds per count: the sum is exact, and below 2^64.
        if (lowCounterHz == 0) {
            wraps += highCounter < lastHighCounter ? 1 : 0;
            lastHighCounter = highCounter;
            return highCounter * highStep + quint64(wraps) * nanosecondsPerSecond;
        }
        return highCounter * highStep + lowCounter * lowStep;
    }
    using Wide = unsigned __int128;
    const Wide high = Wide(highCounter) * nanosecondsPerSecond;
    if (lowCounterHz == 0) {
        if (highCounter < lastHighCounter)
            ++wraps;
        lastHighCounter = highCounter;
        return static_cast<quint64>(high / highCounterHz) + quint64(wraps) * nanosecondsPerSecond;
    }
    const Wide low = Wide(lowCounter) * nanosecondsPerSecond;
    const Wide numerator = high * lowCounterHz + low * highCounterHz;
    return static_cast<quint64>(numerator / (Wide(highCounterHz) * lowCounterHz));
}

quint64 CounterClock::corrected(quint64 timestamp, quint64 earlier)
{
    const quint64 period = lowCounterHz != 0
        ? static_cast<quint64>(((unsigned __int128)1 << 32) * nanosecondsPerSecond / lowCounterHz)
        : nanosecondsPerSecond;
    // A time past 64 bits is past any trace's range: the reader refuses it.
    const quint64 wrapped = period <= ~timestamp ? timestamp + period : ~quint64(0);
    const quint64 moved = std::max(wrapped, earlier);
    carried += moved - timestamp;
    return moved;
}
