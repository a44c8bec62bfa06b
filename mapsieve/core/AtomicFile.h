#ifndef MAPSIEVE_ATOMICFILE_H
#define MAPSIEVE_ATOMICFILE_H

#include <string>

// Writes a file whole or not at all. A regular file, or a new one, is replaced: the
// contents go to a temporary file beside it, which is renamed over it only after the
// whole write reached the disk; links are followed, so the file they name is replaced
// (or made, when there is none yet) and the links stay; links in a loop are refused
// ("Too many levels of symbolic links"). A device or a pipe (such as /dev/null),
// which cannot be replaced, is written into. On failure the reason is returned in
// errorText, and a file that was to be replaced is left as it was.
bool writeWholeFile(const std::string& fileName, const std::string& contents,
                    std::string& errorText);

#endif
