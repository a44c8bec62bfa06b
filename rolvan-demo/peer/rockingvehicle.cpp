/*
 * Computes one state of a simulated vehicle as 24 bytes: six little-endian 32-bit integers, five
 * in units of 1/256 and the time in whole milliseconds.
 */
#include "peer/rockingvehicle.h"

#include <QtEndian>

#include <cmath>

namespace {

// Rounds to the nearest 1/256: 0.25 gives 64 and 1.2 gives 307.
qint32 fixedPoint(double value)
{
    return qint32(std::lround(value * 256));
}

} // namespace

QByteArray rockingVehicleState(int i, int intervalMs)
{
    const qint32 timeMs = i * intervalMs;
    const double seconds = timeMs / 1000.0;
    const double speed = 3.6 + 2 * std::sin(seconds);     // km/h
    // The integral of speed / 3.6, shifted so that state 0 has distance 0.
    const double distance = 1.0 * seconds - 2 * std::cos(seconds) / 3.6 + 2 / 3.6; // metres
    const qint32 fields[6] = {fixedPoint(10 * std::sin(2 * seconds)), fixedPoint(distance),
                              fixedPoint(speed), fixedPoint(0.25), fixedPoint(1.2), timeMs};
    QByteArray packet(sizeof fields, '\0');
    for (int f = 0; f < 6; ++f)
        qToLittleEndian<qint32>(fields[f], packet.data() + 4 * f);
    return packet;
}
