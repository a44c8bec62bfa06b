#pragma once

#include <string>
#include <vector>

// The names that a node's build knows before any generated file: the keywords of
// the C dialect it compiles, the macros that the compiler predefines and the macros
// of the C standard library's headers; what the installation's own headers define
// is read by InstallationNames. A name that the system description gives an entity
// must not be one of them, or the build would read it as that.
namespace reservedNames {

struct Reserved
{
    std::string name;
    // What holds the name, as a message names it ("the macro linux that the
    // compiler predefines").
    std::string what;
};

// The keywords of GNU C (the dialect of gcc and clang) and of C itself.
std::vector<Reserved> keywords();
// The macros without a leading underscore that gcc and clang predefine on the
// platforms the installation supports (Linux and Windows on x86, macOS): a fixed
// list, the compiler is not asked.
std::vector<Reserved> compilerMacros();
// The macros of the C standard library's headers, with those of <errno.h> and
// <signal.h> that the POSIX library adds.
std::vector<Reserved> libraryMacros();

} // namespace reservedNames
