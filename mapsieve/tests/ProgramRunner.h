#ifndef MAPSIEVE_TESTS_PROGRAMRUNNER_H
#define MAPSIEVE_TESTS_PROGRAMRUNNER_H

#include <string>
#include <vector>

struct ProgramResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built Mapsieve executable with the arguments in the given folder, and
// collects its exit code, standard output and standard error.
ProgramResult runMapsieveProgram(const std::vector<std::string>& arguments,
                                 const std::string& folder);

#endif
