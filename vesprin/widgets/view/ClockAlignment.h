#pragma once

#include <QVector>
#include <QtGlobal>

#include <vector>

class Node;

// The packets of one node that can align its clock with another's: for every packet key
// whose events on the node include a positive and a negative (notification) event and
// no SYNC_MARKER, the type and hop of the positive event and the times of both (of the
// oldest one of each sign). Ordered by key, so two nodes meet in one merging pass.
class PacketTimes
{
public:
    struct Packet {
        quint32 key;
        qint32 positiveType;
        quint16 positiveHop;
        qint64 positiveTime;
        qint64 negativeTime;
    };

    explicit PacketTimes(const Node* node);

    const std::vector<Packet>& packets() const { return list; }

private:
    std::vector<Packet> list;
};

// How the clocks of the nodes of one view are put on one time line.
namespace ClockAlignment {

// The displacement in nanoseconds of b's time line against a's, estimated from the
// packets that passed both (0 when they share none): the amount to add to b's times to
// put them on a's time line, at the middle of the time the shared packets span.
qint64 pairDisplacement(const PacketTimes& a, const PacketTimes& b);

// One displacement per node from the matrix of pair displacements (entry [i][k] puts
// node k on node i's time line, 0 for no relation): the row of the largest entry is the
// reference, and nodes related to it only through others are reached through them.
QVector<qint64> displacements(QVector<QVector<qint64>> matrix);

// a + b, held at the nearest end of the 64-bit range instead of overflowing.
qint64 saturatedSum(qint64 a, qint64 b);
// a - b, held at the nearest end of the 64-bit range instead of overflowing.
qint64 saturatedDifference(qint64 a, qint64 b);

} // namespace ClockAlignment
