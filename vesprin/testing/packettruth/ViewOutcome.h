#pragma once

#include <QString>
#include <QTextStream>
#include <QtGlobal>

#include <vector>

struct ViewSurvey;
struct PacketSystem;

// The outcome of one view of one member, as one line of an outcome file:
//   member <TAB> family <TAB> view <TAB> node ids <TAB> right|WRONG <TAB> off N <TAB>
//   worst-ms X <TAB> wrong-arrows N <TAB> missing-arrows N <TAB> own-times-wrong N <TAB>
//   unrelated N <TAB> causal|ACAUSAL <TAB> backwards N <TAB> too-long N <TAB>
//   two-packets N <TAB> skipping N <TAB> missing-hops N <TAB> joining N <TAB> passing N
//   <TAB> missing-untimed N
// the first eleven fields held against the truth, the next six against what the view
// itself shows (ArrowCausality), the last three the truth's wrong and missing arrows told
// apart: the wrong ones joining two packets (or leaving the view) and those passing a
// viewed router by, and the missing ones with an end before its trace's first timed
// record. Files written before the six read as causal, before the three as none.
// Members and views are told apart by the member's name and the view's number.
struct ViewOutcome {
    QString member;  // "seed 17", or "set " and the fixed set's name
    QString family;
    int view = 0;    // 1 for the member's first view
    QString nodes;   // the viewed nodes' ids in view order, comma-separated
    bool right = false;
    int off = 0;
    double worstMs = 0.0;
    qint64 wrongArrows = 0;
    qint64 missingArrows = 0;
    int ownTimesWrong = 0;
    int unrelated = 0;
    bool causal = true;
    qint64 backwards = 0;
    qint64 tooLong = 0;
    qint64 twoPackets = 0;
    qint64 skipping = 0;
    qint64 missingHops = 0;
    qint64 joining = 0;
    qint64 passing = 0;
    qint64 missingUntimed = 0;

    static ViewOutcome of(const QString& member, const PacketSystem& system, int view, const ViewSurvey& survey);
    QString line() const;
    // False when the line is not one of an outcome file.
    static bool parse(const QString& line, ViewOutcome* outcome);
    QString key() const { return member + " / view " + QString::number(view); }
    // What went wrong against the truth, in a few words.
    QString brief() const;
    // What the arrows contradict, in a few words.
    QString causalityBrief() const;
};

// Reads outcome files and compares two of them: the members right in the first and
// wrong in the second, and the counts of views and members both ways, against the truth
// and against the views' own arrows.
class OutcomeComparison
{
public:
    // Reads a file; false with *error when it cannot or holds a line of another kind.
    static bool read(const QString& path, std::vector<ViewOutcome>* outcomes, QString* error);
    // Prints the comparison; the number of views right (or causal) in the first and wrong
    // (or not causal) in the second.
    static int compare(const std::vector<ViewOutcome>& before, const std::vector<ViewOutcome>& after, QTextStream& out);
    // Reads and compares two files: 0 when nothing right or causal in the first is wrong
    // or contradicted in the second, 1 when something is, 2 when a file cannot be read
    // (told on the standard error).
    static int compareFiles(const QString& before, const QString& after, QTextStream& out);
    // Writes one line per outcome, replacing the file only once it is whole.
    static bool write(const QString& path, const std::vector<ViewOutcome>& outcomes);
};
