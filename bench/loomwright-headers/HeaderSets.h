#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// Sets of headers for an installation's `share/include`, as vendors ship them and
// as hostile ones could be.
namespace headerSets {

// Writes the headers into the folder; the bytes written.
using Writer = std::size_t (*)(const std::filesystem::path& folder);

struct HeaderSet
{
    const char* title;
    Writer write;
};

// The sets the benchmark runs, the first being no header beside the installation's own.
const std::vector<HeaderSet>& all();

// A device header of about `bytes` bytes in the style of a vendor's register
// description: a guard, an `extern "C"` block, an enumeration of interrupts, a
// typedef struct per peripheral, the position, mask and value macro of every bit
// field, with the aligned columns and comments of such headers, and prototypes.
std::string deviceHeader(int device, std::size_t bytes);

} // namespace headerSets
