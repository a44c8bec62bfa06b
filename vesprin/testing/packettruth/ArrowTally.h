#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

class PacketTruth;
struct ArrowEnds;

// What views drew against what they had to draw, summed over views and members. An
// arrow counts once however many of its ends the view was asked about. Arrows between
// events (sending, routing, receiving) and arrows between their notifications are
// counted apart.
struct ArrowTally {
    qint64 members = 0;
    qint64 views = 0;
    qint64 trueArrows = 0;             // event arrows the views had to draw
    qint64 trueNotificationArrows = 0; // notification arrows the views had to draw
    qint64 drawn = 0;                  // distinct arrows drawn between viewed nodes
    qint64 wrongPacket = 0;            // drawn, joining events of two packets (or an event of none)
    qint64 roundsApart = 0;            // of those, one sender's packets of one number, rounds apart
    qint64 offView = 0;                // drawn to a node that is not viewed
    qint64 sameNode = 0;               // drawn with both ends on one node
    qint64 otherSamePacket = 0;        // drawn between two nodes, joining events of one packet that do not follow each other
    qint64 unclear = 0;                // true event arrows whose ends the nodes' own times put a quarter of their sender's round apart or more
    qint64 missing = 0;                // true event arrows not drawn
    qint64 missingUnclear = 0;         // of those, the unclear ones
    qint64 missingNotifications = 0;   // true notification arrows not drawn
    qint64 missingUntimed = 0;         // of the missing arrows of both kinds, those with an end that its trace holds before its first timed record
    qint64 membersWrong = 0;           // members with an arrow joining two packets, or off the view
    qint64 membersMissing = 0;         // members missing a true event arrow
    qint64 membersOther = 0;           // members missing a notification arrow or drawing one of the other arrows

    // The tally of one view: the arrows it drew between its nodes and the ones it had to
    // draw, both sorted and without repeats, which of these are unclear, and which have an
    // end without a time of its own.
    static ArrowTally ofView(const std::vector<ArrowEnds>& drawn, const std::vector<ArrowEnds>& expected,
                             const PacketTruth& truth, const std::function<bool(const ArrowEnds&)>& unclear,
                             const std::function<bool(const ArrowEnds&)>& untimed);

    void add(const ArrowTally& other);
    // Counts the views summed here as one member.
    void closeMember();
    // No arrow joins two packets or leaves the view, and none of the event arrows is missing.
    bool right() const { return wrongPacket == 0 && offView == 0 && missing == 0; }
    // Arrows drawn that join two packets, leave the view, or join events of one packet
    // that do not follow each other (passing a viewed router by).
    qint64 wrongArrows() const { return wrongPacket + offView + otherSamePacket; }
    // True arrows of both kinds not drawn.
    qint64 missingArrows() const { return missing + missingNotifications; }
    QString summary() const;
};
