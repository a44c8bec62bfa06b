#include "widgets/view/ClockAlignment.h"

#include "model/Node.h"
#include "model/TraceTables.h"

#include <optional>

namespace {

// Signed 64-bit arithmetic that wraps instead of overflowing: the estimate adds up
// differences of times that traces give, which nothing bounds.
qint64 plus(qint64 a, qint64 b)
{
    return static_cast<qint64>(static_cast<quint64>(a) + static_cast<quint64>(b));
}

qint64 minus(qint64 a, qint64 b)
{
    return static_cast<qint64>(static_cast<quint64>(a) - static_cast<quint64>(b));
}

qint64 times(int sign, qint64 value)
{
    return sign < 0 ? minus(0, value) : value;
}

int sign(qint64 value)
{
    return value < 0 ? -1 : 1;
}

// The running estimate of one pair: the first shared packet fixes the direction and the
// raw delay, later ones correct the estimate of the transfer time.
class PairEstimate
{
public:
    void add(const PacketTimes::Packet& a, const PacketTimes::Packet& b)
    {
        // The sender logs the smaller positive type; on equal types it is b.
        const bool aSends = a.positiveType < b.positiveType;
        const PacketTimes::Packet& sender = aSends ? a : b;
        const PacketTimes::Packet& receiver = aSends ? b : a;
        const qint64 sendSpan = minus(sender.negativeTime, sender.positiveTime);
        const qint64 receiveSpan = minus(receiver.negativeTime, receiver.positiveTime);
        const qint64 delta = minus(receiver.positiveTime, sender.positiveTime);
        if (first) {
            estimate = minus(sendSpan, receiveSpan) / 2;
            firstDelta = delta;
            deltaSign = sign(delta);
            orderSign = sign(minus(a.positiveTime, b.positiveTime));
            first = false;
            return;
        }
        const int direction = (aSends ? -orderSign : orderSign) * deltaSign;
        const qint64 corrected = plus(delta, times(direction, minus(estimate, firstDelta)));
        if (corrected < 0)
            estimate = plus(estimate, corrected);
        if (sendSpan < plus(corrected, receiveSpan))
            estimate = plus(estimate, minus(sendSpan, plus(corrected, receiveSpan)));
    }

    qint64 result() const { return first ? 0 : times(deltaSign * orderSign, minus(firstDelta, estimate)); }

private:
    bool first = true;
    qint64 estimate = 0;
    qint64 firstDelta = 0;
    int deltaSign = 1;
    int orderSign = 1;
};

} // namespace

PacketTimes::PacketTimes(const Node* node)
{
    if (!node)
        return;
    // The slots of the key being walked; a key's events come newest first, so the oldest
    // event of each sign is the one that stays.
    bool started = false;
    quint32 key = 0;
    bool marked = false;
    std::optional<PacketEventRef> positive;
    std::optional<PacketEventRef> negative;
    const auto finishKey = [&] {
        if (started && !marked && positive && negative)
            list.push_back({key, positive->type, node->relTs(positive->eventIndex), node->relTs(negative->eventIndex)});
    };
    node->packetIndex.forEach([&](quint32 refKey, const PacketEventRef& ref) {
        if (!started || refKey != key) {
            finishKey();
            started = true;
            key = refKey;
            marked = false;
            positive.reset();
            negative.reset();
        }
        if (ref.type == SYNC_MARKER)
            marked = true;
        else if (ref.type > 0)
            positive = ref;
        else if (ref.type < 0)
            negative = ref;
    });
    finishKey();
}

qint64 ClockAlignment::pairDisplacement(const PacketTimes& a, const PacketTimes& b)
{
    PairEstimate estimate;
    auto pa = a.packets().begin();
    auto pb = b.packets().begin();
    while (pa != a.packets().end() && pb != b.packets().end()) {
        if (pa->key < pb->key) {
            ++pa;
        } else if (pb->key < pa->key) {
            ++pb;
        } else {
            estimate.add(*pa, *pb);
            ++pa;
            ++pb;
        }
    }
    return estimate.result();
}

QVector<qint64> ClockAlignment::displacements(QVector<QVector<qint64>> matrix)
{
    const int n = matrix.size();
    int reference = 0;
    qint64 best = 0;
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            if (matrix[row][column] > best) {
                best = matrix[row][column];
                reference = row;
            }
        }
    }
    // Each pass reaches the nodes one more link away from the reference.
    for (int pass = 1; pass < n; ++pass) {
        for (int a = 0; a < n; ++a) {
            if (a == reference || matrix[reference][a] != 0)
                continue;
            for (int j = 0; j < n; ++j) {
                if (matrix[a][j] != 0 && matrix[j][reference] != 0) {
                    matrix[a][reference] = plus(matrix[a][j], matrix[j][reference]);
                    matrix[reference][a] = minus(0, matrix[a][reference]);
                }
            }
        }
    }
    QVector<qint64> result;
    for (int column = 0; column < n; ++column)
        result.append(n > 0 ? matrix[reference][column] : 0);
    return result;
}
