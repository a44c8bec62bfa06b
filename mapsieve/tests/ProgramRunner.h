#ifndef MAPSIEVE_TESTS_PROGRAMRUNNER_H
#define MAPSIEVE_TESTS_PROGRAMRUNNER_H

#include <string>
#include <sys/resource.h>
#include <vector>

struct ProgramResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built Mapsieve executable with the arguments in the given folder, and
// collects its exit code, standard output and standard error. The file-size limit
// applies to the program alone (its captured output included).
ProgramResult runMapsieveProgram(const std::vector<std::string>& arguments,
                                 const std::string& folder,
                                 rlim_t fileSizeLimit = RLIM_INFINITY);

#endif
