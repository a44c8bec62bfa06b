#pragma once

class QProcessEnvironment;

// A seed run in a process of its own: in the sanitizer build, that process and
// the programs it starts leave the leaks of Qt's offscreen platform to the leak
// suppressions the tests use, unless LSAN_OPTIONS is set already.
void addLeakSuppressions(QProcessEnvironment &environment);

// A seed run on an X server: the X and Mesa drivers keep memory in libraries they unload
// at exit, which no suppression can name, so in the sanitizer build that process leaves
// leaks unchecked (memory errors are still caught), unless ASAN_OPTIONS is set already.
void leaveDisplayLeaksUnchecked(QProcessEnvironment &environment);
