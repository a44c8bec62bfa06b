#ifndef MAPSIEVE_ATOMICFILE_H
#define MAPSIEVE_ATOMICFILE_H

#include <string>

// Replaces a file with new contents: they are written to a temporary file beside it,
// which is renamed over the file only after the whole write succeeded. On failure the
// old file is left as it was and the reason is returned in errorText.
bool replaceFileAtomically(const std::string& fileName, const std::string& contents,
                           std::string& errorText);

#endif
