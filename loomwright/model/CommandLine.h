#pragma once

struct Flavour;

// One run of the generator: options, project file, system description, checks.
// Returns the exit code: 0 after a complete run, 1 after --help or any error.
int runLoomwright(const Flavour& flavour, int argc, char** argv);
