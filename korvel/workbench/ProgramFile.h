#pragma once

#include <QString>

// Whether a file may start a program when the desktop opens it: it is marked
// executable, or whatever its mode bits say, it is a desktop entry, a script or a
// program by its suffix (compared without regard to case) or by its first bytes
// ("#!", an ELF or a DOS/Windows executable header). A file that cannot be read
// counts as one too, since what it holds is unknown.
bool mayStartAProgram(const QString &path);
