#pragma once

class TarnixProject;

// Writes every output of a run whose system has been loaded and checked: the
// folders, `Output/Makefile` and the node-data header, the node and node-group
// definitions (after routing) and the node-data XML.
void writeOutputs(TarnixProject* project);
