#pragma once

#include <QByteArray>

// The states of a vehicle that rocks back and forth while it rolls ahead, as a peer
// sends them to the demo's state port: state number i is taken i * intervalMs
// milliseconds after the first.
QByteArray rockingVehicleState(int i, int intervalMs);
