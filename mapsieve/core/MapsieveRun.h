#ifndef MAPSIEVE_MAPSIEVERUN_H
#define MAPSIEVE_MAPSIEVERUN_H

// The whole run of the section-layout tool: options, the nm listing, the report and the
// linker-instruction file. Returns the exit code: 0 after a complete run, 1 on any error.
int runMapsieve(int argc, const char* const* argv);

#endif
