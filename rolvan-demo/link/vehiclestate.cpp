/*
 * Translates between the link's little-endian 32-bit integers and the program's values, in both
 * directions.
 */
#include "link/vehiclestate.h"

#include <QtEndian>

namespace {

constexpr double fixedPointScale = 256.0;
constexpr int steeringCentre = 25;

// Fields are numbered from 0, so index 5 starts at byte 20, the last that fits in a packet.
qint32 fieldAt(const QByteArray &packet, int index)
{
    return qFromLittleEndian<qint32>(packet.constData() + index * 4);
}

} // namespace

VehicleState VehicleState::fromPacket(const QByteArray &packet)
{
    Q_ASSERT(packet.size() == packetSize);
    VehicleState state;
    // A raw 384 becomes 1.5; timeMs below is taken unscaled.
    state.angle = fieldAt(packet, 0) / fixedPointScale;
    state.distance = fieldAt(packet, 1) / fixedPointScale;
    state.speed = fieldAt(packet, 2) / fixedPointScale;
    state.radius = fieldAt(packet, 3) / fixedPointScale;
    state.pendulumLength = fieldAt(packet, 4) / fixedPointScale;
    state.timeMs = fieldAt(packet, 5);
    return state;
}

QByteArray steeringPacket(int sliderValue)
{
    // Slider value 0 is sent as -25, and 25 as 0.
    QByteArray packet(4, '\0');
    qToLittleEndian<qint32>(sliderValue - steeringCentre, packet.data());
    return packet;
}
