#pragma once

#include <string>

// Holds a project's output folder for one run of the generator. A run that finds it
// held by another waits until that run ends, and says so on standard error, so the
// outputs of two runs never mix. The hold is the system's lock on the file `.lock`
// in the folder, which ends with the process, however the process ends.
//
// While a run holds the folder no other run of the generator writes there, and it
// removes the temporary files of staged writes that runs ended on the way left
// there. Other programs may write there meanwhile (Mapsieve, with its output in
// `Output/`): a temporary file that a live process holds locked stays.
class OutputLock
{
public:
    // Makes the folder when it is missing. A folder that cannot be made or a lock
    // that cannot be taken is a fatal error naming the system's cause.
    explicit OutputLock(std::string folder);
    // Removes the lock file, then the folder when this run made it and it is empty.
    ~OutputLock();
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

private:
    // Opens the lock file, making the folder when it is missing; the descriptor.
    int openLockFile();
    // Whether the lock file still is the one that the descriptor holds: a run that
    // ends removes it, and the output folder may have been removed with it.
    bool holdsLockFile(int fd) const;
    // Unlocks, removes the lock file and the folder that this run made, when empty.
    void release();

    std::string m_folder;
    std::string m_lockFile;
    int m_fd = -1;
    bool m_madeFolder = false;
};
