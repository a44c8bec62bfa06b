#ifndef MAPSIEVE_SECTIONTABLES_H
#define MAPSIEVE_SECTIONTABLES_H

#include "core/MemoryRegion.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// Everything the run lays out: the shared sections, each task's sections, and the
// data and bss regions of tasks and groups (tasks keyed by their id text, groups by
// their name, in one table per kind).
struct SectionTables
{
    MemoryRegions shared;
    std::map<unsigned int, MemoryRegions> tasks;
    std::map<std::string, MemoryRegion> dataRegions;
    std::map<std::string, MemoryRegion> bssRegions;

    // Sorts the section bound symbols (names beginning "_ZQ_", ending in START or
    // END) into the tables. Other symbols are ignored. Returns how many symbols named
    // a section.
    size_t classify(const std::map<std::string, uint32_t>& symbols);
};

#endif
