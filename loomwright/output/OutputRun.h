#pragma once

#include <string>

class TarnixProject;

// Writes every output of a run whose system has been loaded and checked: the
// folders, `Output/Makefile` and the node-data header, the node and node-group
// definitions (after routing) and the node-data XML. The run holds `Output/` for
// itself first, waiting for another run that holds it, and removes what runs that
// were ended on the way left there. The files take their places only after all of
// them have been written whole: a run that fails on the way leaves `Output/` as it
// was (but for the empty Makefile that an installation folder which does not
// resolve leaves). While they take their places, `Output/` is marked incomplete,
// and stays so when the run is ended then: its Makefile builds nothing until a run
// on `projectFile` has put all its files in place.
void writeOutputs(TarnixProject* project, const std::string& projectFile);
