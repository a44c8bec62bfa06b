#pragma once

#include "widgets/view/PacketTimes.h"

#include <QHash>
#include <QVector>
#include <QtGlobal>

// How the clocks of the nodes of one view are put on one time line.
namespace ClockAlignment {

struct PairAlignment {
    // The amount in nanoseconds to add to b's times to put them on a's time line, at the
    // middle of the time the shared packets span; 0 when they share none.
    qint64 displacement = 0;
    // Per sender whose packets both hold: a packet of round r in b is the packet of the
    // same number in round r + shift in a (see RoundMatch).
    QHash<quint32, qint32> roundShifts;
};

// Aligns b's time line with a's from the packets that passed both: the packets are
// matched round by round, and pairs whose bounds still contradict the others are left
// out.
PairAlignment alignPair(const PacketTimes& a, const PacketTimes& b);
// The displacement of alignPair alone.
qint64 pairDisplacement(const PacketTimes& a, const PacketTimes& b);

// One displacement per node from the matrix of pair displacements (entry [i][k] puts
// node k on node i's time line, 0 for no relation): the row of the largest entry is the
// reference, and nodes related to it only through others are reached through them. A
// node that several ways reach (its pair with the reference, and through each other node
// placed) is put where most of them agree within a millisecond (the weighted median of
// those), so that pairs whose packets were paired a round off do not place it.
QVector<qint64> displacements(QVector<QVector<qint64>> matrix);

// a + b, held at the nearest end of the 64-bit range instead of overflowing.
qint64 saturatedSum(qint64 a, qint64 b);
// a - b, held at the nearest end of the 64-bit range instead of overflowing.
qint64 saturatedDifference(qint64 a, qint64 b);

} // namespace ClockAlignment
