#pragma once

class TarnixProject;

// Writes every output of a run whose system has been loaded and checked: the
// folders, `Output/Makefile` and the node-data header, the node and node-group
// definitions (after routing) and the node-data XML. The files take their places
// only after all of them have been written whole: a run that fails on the way
// leaves `Output/` as it was (but for the empty Makefile that an installation
// folder which does not resolve leaves).
void writeOutputs(TarnixProject* project);
