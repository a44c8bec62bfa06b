#pragma once

#include "packettruth/ArrowTally.h"
#include "packettruth/PacketSystem.h"

#include <QString>
#include <QTreeWidgetItem>

#include <vector>

class Node;
class PacketTruth;
class Tracer;
class ViewRoot;
class ViewerPrompt;
struct ArrowEnds;

// One member of a packet family through the viewer: its traces written into a folder of
// their own, opened by the viewer core as one project, each of its views built as a node
// view builds it, and every packet event of the viewed nodes asked for its arrows
// (ViewRoot::arrowsOf); the arrows drawn are held against the truth.
class MemberSurvey
{
public:
    MemberSurvey(Tracer& tracer, ViewerPrompt& prompt);

    // The member's tally over its views. A member whose traces cannot be written or
    // opened, or whose records are not the events written, counts nothing and is told
    // in *fault.
    ArrowTally run(const PacketSystem& system, const QString& folder, QString* fault);

private:
    std::vector<Node*> open(const QStringList& paths, QString* fault);
    static QString checkRecords(const std::vector<Node*>& nodes, const PacketTruth& truth);
    ArrowTally surveyView(const std::vector<Node*>& nodes, const std::vector<int>& view,
                          const PacketTruth& truth) const;
    static std::vector<ArrowEnds> drawnArrows(const ViewRoot& root, const std::vector<Node*>& nodes,
                                              const std::vector<int>& view, qint64* offView);

    Tracer& tracer;
    ViewerPrompt& prompt;
    QTreeWidgetItem projectsRoot;
};
