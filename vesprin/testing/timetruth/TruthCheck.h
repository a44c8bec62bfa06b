#pragma once

#include "timetruth/TimeFamilies.h"

#include "model/TraceTables.h"

#include <QString>

#include <vector>

// How the viewer's reader read one member, against what its class says it must read.
struct MemberOutcome {
    QString refusal;               // the reader refused the file with this message
    bool recordsAsExpected = true; // the reader made as many records as the file holds
    int records = 0;
    int checked = 0; // records compared with their expected time
    int wrong = 0;   // of these, read more than a tick away
    int firstWrong = -1;            // record index
    int firstWrongLine = 0;         // its line in the file
    qint64 firstWrongBy = 0;        // ns read minus ns expected
    int warningLine = 0;            // the line the reader's warning names, 0 for none
    // The lines the warning may name (0 for no warning); any where the class leaves it
    // open. Where the fewest set leaves the first bad events in, that set's first line
    // and the first bad event's line are both right.
    std::vector<int> warningLines;
    bool generatorFault = false;    // the plain rule does not read the good events true

    bool exact() const { return refusal.isEmpty() && recordsAsExpected && wrong == 0; }
    bool warningChecked() const { return !warningLines.empty(); }
    bool warningRight() const;
    QString summary() const;
};

// Writes members into a folder and reads them back through the viewer's trace reader.
class TruthCheck
{
public:
    explicit TruthCheck(const QString& folder);
    MemberOutcome check(const FamilyMember& member) const;
    // Writes the member's trace file; false when it cannot be written.
    static bool write(const FamilyMember& member, const QString& path);

private:
    QString path;
    TraceTables tables;
};
