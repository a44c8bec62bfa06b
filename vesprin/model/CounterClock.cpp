#include "model/CounterClock.h"

namespace {
constexpr quint64 nanosecondsPerSecond = 1000000000u;
}

void CounterClock::setFrequencies(quint32 lowHz, quint32 highHz)
{
    lowCounterHz = lowHz;
    highCounterHz = highHz;
}

quint64 CounterClock::nanoseconds(quint32 lowCounter, quint32 highCounter)
{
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

quint64 CounterClock::corrected(quint64 timestamp, quint64 earlier) const
{
    const quint64 period = lowCounterHz != 0
        ? static_cast<quint64>(((unsigned __int128)1 << 32) * nanosecondsPerSecond / lowCounterHz)
        : nanosecondsPerSecond;
    const quint64 moved = timestamp + period;
    return moved < earlier ? earlier : moved;
}
