#ifndef MAPSIEVE_TESTS_FOLDERRUN_H
#define MAPSIEVE_TESTS_FOLDERRUN_H

#include "ProgramRunner.h"

#include <map>
#include <string>
#include <vector>

// The file system that a run writes its output to.
enum class OutputFileSystem
{
    Ordinary,
    FileSizeLimit,   // the run may write files of 200 bytes at most
    Full,            // a tmpfs without a free byte, mounted over the folder
};

// What a run printed and which files its folder held afterwards.
struct FolderRun
{
    bool ran = false;   // false when no file system could be mounted for a Full run
    ProgramResult result;
    // Name to contents; a folder is listed as its name followed by "/", a link as its
    // name followed by "@" with its target as contents.
    std::map<std::string, std::string> filesAfter;
};

// Runs Mapsieve with the arguments in a fresh folder that holds filesBefore (named as
// in filesAfter) on the given file system. A full file system is a tmpfs
// that a child process mounts in a mount namespace of its own (a user namespace too when
// it is not privileged); where neither is allowed the run does not happen.
FolderRun runMapsieveInFolder(const std::vector<std::string>& arguments,
                              const std::map<std::string, std::string>& filesBefore,
                              OutputFileSystem fileSystem);

#endif
