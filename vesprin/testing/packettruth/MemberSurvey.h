#pragma once

#include "arrowcheck/ArrowCausality.h"
#include "packettruth/ArrowTally.h"
#include "packettruth/PacketSystem.h"
#include "packettruth/PlacementTruth.h"

#include <QString>
#include <QTreeWidgetItem>

#include <memory>
#include <vector>

class Node;
class PacketTruth;
class Tracer;
class ViewRoot;
class ViewerPrompt;
struct ArrowEnds;

// What one view of a member drew: its arrows against the true ones, where it placed its
// nodes against where they belong, and its arrows against what the view itself shows
// (ArrowCausality: the bound of a hop the larger of 1 ms and the member's slowest hop,
// and two nodes' arrows given what their clocks' drift apart leaves over the time both
// trace).
struct ViewSurvey {
    std::vector<int> view; // node indices in view order
    ArrowTally arrows;
    ViewPlacement placement;
    ArrowCausality::Counts causality;

    // Every related node in line, every node's own times right, no arrow wrong and none
    // missing.
    bool right() const
    {
        return placement.right() && arrows.wrongArrows() == 0 && arrows.missingArrows() == 0;
    }
};

// One member of a packet family through the viewer: its traces written into a folder of
// their own, opened by the viewer core as one project, each of its views built as a node
// view builds it, every packet event of the viewed nodes asked for its arrows
// (ViewRoot::arrowsOf) and every node's displacement read; the arrows drawn and the
// placement are held against the truth.
class MemberSurvey
{
public:
    MemberSurvey(Tracer& tracer, ViewerPrompt& prompt);

    // The member's arrow tally over its views. A member whose traces cannot be written or
    // opened, or whose records are not the events written, counts nothing and is told
    // in *fault.
    ArrowTally run(const PacketSystem& system, const QString& folder, QString* fault);
    // Each view's survey, in the order of the member's views; none with *fault as above.
    std::vector<ViewSurvey> surveyViews(const PacketSystem& system, const QString& folder, QString* fault);

private:
    struct Truth;
    std::vector<Node*> open(const QStringList& paths, QString* fault);
    static QString checkRecords(const PacketSystem& system, const std::vector<Node*>& nodes, const PacketTruth& truth);
    ViewSurvey surveyView(const PacketSystem& system, const std::vector<Node*>& nodes, const std::vector<int>& view,
                          const Truth& truth, const std::vector<NodePlacement>& ownTimes) const;
    static ArrowCausality::Counts causalityOf(const PacketSystem& system, const std::vector<Node*>& nodes,
                                              const std::vector<int>& view, const std::vector<qint64>& displacements,
                                              const std::vector<ArrowEnds>& drawn);
    static std::vector<ArrowEnds> drawnArrows(const ViewRoot& root, const std::vector<Node*>& nodes,
                                              const std::vector<int>& view, qint64* offView);

    Tracer& tracer;
    ViewerPrompt& prompt;
    QTreeWidgetItem projectsRoot;
};
