#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QtGlobal>

// One state of the vehicle as the peer sends it on the input port: six 32-bit
// little-endian integers, five of them fixed-point numbers with 8 fractional bits.
struct VehicleState {
    static constexpr int packetSize = 24;

    double angle = 0;           // degrees
    double distance = 0;        // metres
    double speed = 0;           // km/h
    double radius = 0;          // wheel radius, metres
    double pendulumLength = 0;  // metres
    qint32 timeMs = 0;          // milliseconds

    // Decodes one packet of exactly packetSize bytes.
    static VehicleState fromPacket(const QByteArray &packet);
};

Q_DECLARE_METATYPE(VehicleState)

// The steering packet sent on the output port: the slider value minus its centre.
QByteArray steeringPacket(int sliderValue);
