#ifndef MAPSIEVE_COMMANDLINE_H
#define MAPSIEVE_COMMANDLINE_H

// Mapsieve's version and the platform name that its usage text shows.
constexpr const char* mapsieveVersion = "1.1.2.0";
constexpr const char* mapsievePlatform = "posix32";

// Prints the usage text on standard output.
void usage();

// Reads the option pairs into Settings, echoing the numeric ones. Returns false when
// the program must end with exit code 1: after "--help", an unknown option, an option
// without a value, or a value outside its limits (each reported).
bool scanCommandLine(int argc, const char* const* argv);

#endif
