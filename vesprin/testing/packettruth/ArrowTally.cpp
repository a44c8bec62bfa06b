/*
 * Judges a view's drawn arrows against the true ones and keeps the result as counts that can be
 * summed. ofView counts one view and leaves offView at 0 for the caller to fill in. add then sums
 * the views of a member, and closeMember turns the sums into one verdict for that member. It must
 * run after the last view is added and before the tally joins those of other members.
 */
#include "packettruth/ArrowTally.h"

#include "packettruth/PacketTruth.h"

#include <algorithm>
#include <iterator>

// Both lists must be sorted and free of repeats, because the binary search and the set difference
// below rely on it.
ArrowTally ArrowTally::ofView(const std::vector<ArrowEnds>& drawn, const std::vector<ArrowEnds>& expected,
                              const PacketTruth& truth, const std::function<bool(const ArrowEnds&)>& unclear,
                              const std::function<bool(const ArrowEnds&)>& untimed)
{
    ArrowTally tally;
    tally.views = 1;
    // The first end alone decides the kind of an arrow.
    const auto joinsNotifications = [&truth](const ArrowEnds& arrow) {
        return truth.isNotificationAt(ArrowEnds::nodeOf(arrow.first), ArrowEnds::recordOf(arrow.first));
    };
    for (const ArrowEnds& arrow : expected) {
        const bool notifications = joinsNotifications(arrow);
        // The conditional yields the field itself, so the increment lands in just one of the two
        // counts.
        ++(notifications ? tally.trueNotificationArrows : tally.trueArrows);
        tally.unclear += !notifications && unclear(arrow) ? 1 : 0;
    }
    tally.drawn = static_cast<qint64>(drawn.size());
    for (const ArrowEnds& arrow : drawn) {
        const int nodeA = ArrowEnds::nodeOf(arrow.first);
        const int nodeB = ArrowEnds::nodeOf(arrow.second);
        const qint32 a = truth.packetAt(nodeA, ArrowEnds::recordOf(arrow.first));
        const qint32 b = truth.packetAt(nodeB, ArrowEnds::recordOf(arrow.second));
        tally.sameNode += nodeA == nodeB ? 1 : 0;
        // Two ends that belong to no packet could compare equal, so the negative values are tested
        // apart from a != b.
        if (a < 0 || b < 0 || a != b) {
            ++tally.wrongPacket;
            // Two different packets can share sender and number because numbers repeat: counting
            // by one, packet 0 and packet 65536 of a sender carry the same number.
            const bool oneNumber = a >= 0 && b >= 0 && truth.packet(a).sender == truth.packet(b).sender
                && truth.packet(a).number == truth.packet(b).number;
            tally.roundsApart += oneNumber ? 1 : 0;
        } else if (nodeA != nodeB && !std::binary_search(expected.begin(), expected.end(), arrow)) {
            ++tally.otherSamePacket;
        }
    }
    std::vector<ArrowEnds> missing;
    std::set_difference(expected.begin(), expected.end(), drawn.begin(), drawn.end(), std::back_inserter(missing));
    for (const ArrowEnds& arrow : missing) {
        const bool notifications = joinsNotifications(arrow);
        ++(notifications ? tally.missingNotifications : tally.missing);
        tally.missingUnclear += !notifications && unclear(arrow) ? 1 : 0;
        // Counts both kinds of arrow, unlike missingUnclear just above.
        tally.missingUntimed += untimed(arrow) ? 1 : 0;
    }
    return tally;
}

// A new field must be summed here too, or it is lost as soon as views are added up.
void ArrowTally::add(const ArrowTally& other)
{
    members += other.members;
    views += other.views;
    trueArrows += other.trueArrows;
    trueNotificationArrows += other.trueNotificationArrows;
    drawn += other.drawn;
    wrongPacket += other.wrongPacket;
    roundsApart += other.roundsApart;
    offView += other.offView;
    sameNode += other.sameNode;
    otherSamePacket += other.otherSamePacket;
    unclear += other.unclear;
    missing += other.missing;
    missingUnclear += other.missingUnclear;
    missingNotifications += other.missingNotifications;
    missingUntimed += other.missingUntimed;
    membersWrong += other.membersWrong;
    membersMissing += other.membersMissing;
    membersOther += other.membersOther;
}

// Overwrites the member counts rather than adding to them: a wrongPacket of 3 and an offView of 1
// give a membersWrong of 1.
void ArrowTally::closeMember()
{
    members = 1;
    membersWrong = wrongPacket + offView > 0 ? 1 : 0;
    membersMissing = missing > 0 ? 1 : 0;
    membersOther = missingNotifications + otherSamePacket > 0 ? 1 : 0;
}

QString ArrowTally::summary() const
{
    // Each arg fills the lowest marker left, so the calls must follow the order of the numbers in
    // the text.
    return QString("%1 + %2 true arrows (events + notifications; %3 unclear), %4 drawn: %5 joining two packets "
                   "(%6 rounds apart), %7 off the view; missing %8 (%9 unclear) + %10; %11 on one node, %12 other "
                   "of one packet")
        .arg(trueArrows)
        .arg(trueNotificationArrows)
        .arg(unclear)
        .arg(drawn)
        .arg(wrongPacket)
        .arg(roundsApart)
        .arg(offView)
        .arg(missing)
        .arg(missingUnclear)
        .arg(missingNotifications)
        .arg(sameNode)
        .arg(otherSamePacket);
}
