#pragma once

#include "CopyComparison.h"
#include "CopyFamilyTree.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One member of the Save Project As copy family: a copy of the sample project
// whose Source and Include folders hold a tree drawn from a seed, copied by the
// main window's Save Project As command with the real wizard answered (a prompt
// recorder answers every other box), then judged by CopyComparison. Runs in a
// process with a GUI application; the folders are made and taken away again
// under the temporary folder.
class CopyFamilyMember
{
public:
    struct Settings
    {
        QString name; // how outcome files know the member; the seed when empty
        CopyFamilyTree::Options tree;
        // Where the copy goes: beside the project (so that a relative link out
        // of the project reaches the same place from both), or deeper.
        enum Place { ByTheSeed, Beside, Deeper } place = ByTheSeed;
        // The growing file's writer stops after this many bytes or seconds: a
        // copy still running then copies without end.
        qint64 growingLimit = qint64(1) << 30;
        int growingSeconds = 60;
        bool keep = false; // leave the folders for a look, and tell where
        // The project the member's tree is added to, copied first (the built sample
        // where empty).
        QString sampleProject;
    };

    struct Outcome
    {
        QString name;
        QString verdict; // "right", "wrong", or from the sweep "hung", "crashed", "broken"
        qint64 milliseconds = 0;
        QStringList forms;
        struct Difference
        {
            QString kind;
            QString form;
            QByteArray path;
            QString detail;
        };
        QList<Difference> differences;
        QString note; // why a member could not be run, or where it was kept

        bool right() const { return verdict == QLatin1String("right"); }
        // The distinct kinds of the differences, sorted; the verdict when it is
        // not "right" or "wrong".
        QStringList kinds() const;
        // One line of an outcome file, the names and paths with every byte that is
        // not printable UTF-8 escaped, and back (the details as written).
        QByteArray line() const;
        static Outcome parse(const QByteArray &line);
    };

    static Outcome run(const Settings &settings);

    // The member's settings from options (see argumentsHelp()); false with the
    // reason for an option that is not known or has no fitting value.
    static bool parseArguments(const QStringList &arguments, Settings *settings, QString *error);
    static QString argumentsHelp();

    // Takes away a folder tree whatever its modes: folders are opened up on the
    // way down. Links are not followed.
    static void removeTree(const QByteArray &path);
};
