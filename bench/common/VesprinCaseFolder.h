#pragma once

#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>
#include <QVector>
#include <QtGlobal>

#include <vector>

class Node;
class Tracer;

// A folder of reported trace sets with the truth their generator wrote beside them,
// decompressed: `meta.json` (per node its id, tick, drift, the true time of its record 0
// and its traced window; the views opened together) and per node `nID.trace` with
// `nID.truth`, one line per packet event of the trace in file order:
//   serial type hop true-ns position path-length
// Opens the traces as one project, as the viewer opens the files of one folder.
class VesprinCaseFolder
{
public:
    struct CaseNode {
        int id = 0;
        double tickNs = 1.0;
        double ppm = 0.0;
        double t0Ns = 0.0;     // true time of record 0
        double fromNs = 0.0;   // the traced window
        double toNs = 0.0;
        Node* node = nullptr;
        // Per record of the trace, its truth line (-1 for a record that is no packet event).
        std::vector<qint32> truthOfRecord;
    };
    struct TruthEvent {
        qint64 serial = 0;
        int type = 0;
        int hop = 0;
        qint64 trueNs = 0;
        int position = 0;
        int pathLength = 0;
    };
    struct View {
        QString name;
        QVector<int> nodes; // indices into nodes(), in view order
    };

    explicit VesprinCaseFolder(Tracer& tracer);
    ~VesprinCaseFolder();
    VesprinCaseFolder(const VesprinCaseFolder&) = delete;
    VesprinCaseFolder& operator=(const VesprinCaseFolder&) = delete;

    // Reads the folder; false with *fault when a file is missing or malformed, or the
    // viewer refuses a trace, or a trace's packet events are not the truth's.
    bool open(const QString& folder, QString* fault);

    const std::vector<CaseNode>& nodes() const { return caseNodes; }
    const std::vector<View>& views() const { return caseViews; }
    // The truth line of a node's record (nullptr for a record of no packet event).
    const TruthEvent* truthOf(int node, int record) const;

private:
    bool readMeta(const QString& folder, QString* fault);
    bool readTruth(const QString& path, CaseNode* node, QString* fault);

    Tracer& tracer;
    QTreeWidgetItem projectsRoot;
    std::vector<CaseNode> caseNodes;
    std::vector<View> caseViews;
    std::vector<std::vector<TruthEvent>> truth; // per node, in file order
};
