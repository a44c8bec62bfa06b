#pragma once

#include "writes/TemporaryFiles.h"

#include <QStringList>

#include <functional>

// What a command made on disk, folders and files, to take back when the command
// fails or a signal ends the designer before the command has finished: only what
// it made is removed, and only while it is still what it made, never through a
// link, the newest first, and a folder only when it is empty by then, so that
// whatever else came to lie in it stays (MadePathsTakenBack). Once the command has
// finished, the object goes and what it made stays.
class MadePaths
{
public:
    // Makes the folder with every missing parent and notes those it made; a
    // failure is shown through the prompt and gives false.
    bool makeFolder(const QString &path);
    // Makes the path (its bytes, as the file system names it) with make, which
    // tells whether it made it (or throws), and notes it when it did; a signal that
    // ends the designer meanwhile waits until it is noted.
    bool make(const QByteArray &path, const std::function<bool()> &make);
    // Notes the paths among these that do not exist yet, which the command is
    // about to make.
    void noteToBeMade(const QStringList &paths);
    // Removes what was noted, the newest first, and forgets it.
    void removeAll();

private:
    void note(const QByteArray &path);

    MadePathsTakenBack m_made;
};
