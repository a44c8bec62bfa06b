#pragma once

#include <QStringList>

// What a command made on disk, folders and files, to take back when the command
// fails: only what it made is removed, the newest first, and a folder only when
// it is empty by then, so that whatever else came to lie in it stays.
class MadePaths
{
public:
    // Makes the folder with every missing parent and notes those it made; a
    // failure is shown through the prompt and gives false.
    bool makeFolder(const QString &path);
    // Notes paths the command made otherwise, in the order it made them.
    void note(const QStringList &paths);
    // Notes the paths among these that do not exist yet, which the command is
    // about to make.
    void noteToBeMade(const QStringList &paths);
    // Removes what was noted, the newest first, and forgets it.
    void removeAll();

private:
    QStringList m_paths;
};
