#pragma once

class QProcessEnvironment;

// A seed run in a process of its own: in the sanitizer build, that process and
// the programs it starts leave the leaks of Qt's offscreen platform to the leak
// suppressions the tests use, unless LSAN_OPTIONS is set already.
void addLeakSuppressions(QProcessEnvironment &environment);
