/*
 * Turns a tick count into the counters an event carries and back into a reading. The factories set
 * the frequencies that the other methods divide by, and a form never changes afterwards. Whole
 * seconds or wraps that countersAt drops are not restored by rawReading.
 */
#include "timetruth/CounterForm.h"

CounterForm::CounterForm(Kind kind, quint32 lowHz, quint32 highHz, quint32 constantHigh)
    : formKind(kind)
    , lowHz(lowHz)
    , highHz(highHz)
    , constantHigh(constantHigh)
{
}

CounterForm CounterForm::oneCounter(quint32 hz)
{
    return CounterForm(OneCounter, 0, hz, 0);
}

CounterForm CounterForm::freeRunning(quint32 lowHz, quint32 high)
{
    // A high frequency of 1 makes lowHz / highHz equal lowHz, so rawReading weighs the high
    // counter in whole seconds.
    return CounterForm(FreeRunning, lowHz, 1, high);
}

CounterForm CounterForm::twoCounters(quint32 lowHz, quint32 highHz)
{
    Q_ASSERT(lowHz % highHz == 0);
    return CounterForm(TwoCounters, lowHz, highHz, 0);
}

static QString frequency(quint32 hz)
{
    // The largest unit that divides evenly wins: 1500000 Hz becomes 1500 kHz.
    if (hz % 1000000000 == 0)
        return QString("%1 GHz").arg(hz / 1000000000);
    if (hz % 1000000 == 0)
        return QString("%1 MHz").arg(hz / 1000000);
    if (hz % 1000 == 0)
        return QString("%1 kHz").arg(hz / 1000);
    return QString("%1 Hz").arg(hz);
}

QString CounterForm::name() const
{
    switch (formKind) {
    case OneCounter:
        return "one counter " + frequency(highHz);
    case FreeRunning:
        return "free-running " + frequency(lowHz) + (constantHigh != 0 ? QString(" high %1").arg(constantHigh) : QString());
    case TwoCounters:
        break;
    }
    return "two counters " + frequency(lowHz) + " / " + frequency(highHz);
}

quint64 CounterForm::rollTicks() const
{
    switch (formKind) {
    case OneCounter:
        return highHz;
    case FreeRunning:
        return quint64(1) << 32;
    case TwoCounters:
        break;
    }
    return lowHz / highHz;
}

Counters CounterForm::countersAt(quint64 ticks) const
{
    switch (formKind) {
    case OneCounter:
        return {0, static_cast<quint32>(ticks % highHz)};
    case FreeRunning:
        return {static_cast<quint32>(ticks), constantHigh};
    case TwoCounters:
        break;
    }
    // At 1000000 Hz over 1000 Hz a step is 1000 ticks, so 2500 ticks give low 500 and high 2.
    const quint64 step = lowHz / highHz;
    return {static_cast<quint32>(ticks % step), static_cast<quint32>(ticks / step)};
}

qint64 CounterForm::rawReading(Counters counters) const
{
    // lowHz is 0 here, so the formula below would lose the high counter.
    if (formKind == OneCounter)
        return counters.high;
    return static_cast<qint64>(counters.high) * static_cast<qint64>(lowHz / highHz) + counters.low;
}

quint64 CounterForm::nanoseconds(qint64 reading) const
{
    // The product can outgrow 64 bits after about 9.2 billion ticks.
    return static_cast<quint64>(static_cast<__int128>(reading) * 1000000000 / static_cast<__int128>(tickHz()));
}
