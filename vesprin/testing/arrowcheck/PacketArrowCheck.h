#pragma once

#include "model/PacketRoute.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

#include <vector>

class ClockedChain;
class ViewRoot;

// Checks the packet arrows of a view of a generated trace set against the packets the
// generator made: for every packet event of every viewed node it takes the arrows the
// chart draws (ViewRoot::arrowsOf) and the arrows of the packet's true route over the
// viewed nodes (its events, wherever the generator logged them), and counts where they
// differ.
class PacketArrowCheck
{
public:
    struct Counts {
        qint64 events = 0;      // packet events checked
        qint64 drawn = 0;       // arrows the chart draws
        qint64 expected = 0;    // arrows of the true routes
        qint64 otherPacket = 0; // drawn arrows that join events of two different packets
        qint64 wrongHop = 0;    // drawn arrows that join one packet's events its route does not join
        qint64 missing = 0;     // arrows of the true routes that are not drawn
        bool matched = true;    // false when the view's records are not the events written

        bool right() const { return matched && otherPacket == 0 && wrongHop == 0 && missing == 0; }
        Counts& operator+=(const Counts& other);
        QString text() const;
    };

    // The view must hold the set's nodes in their order, node i + 1 at row i.
    static Counts check(const ClockedChain& chain, const ViewRoot& root);
    // A view of some of the set's nodes: at each row the node of the set (0-based) given.
    static Counts check(const ClockedChain& chain, const ViewRoot& root, const QVector<int>& chainNodes);

    // The arrows of the true routes, per viewed row and event (none for events that are
    // not packet events); empty when the view's records are not the events written.
    using TrueArrows = std::vector<std::vector<QVector<PacketArrow>>>;
    static TrueArrows trueArrows(const ClockedChain& chain, const ViewRoot& root, const QVector<int>& chainNodes);
};
