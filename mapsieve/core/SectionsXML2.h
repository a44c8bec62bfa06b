#ifndef MAPSIEVE_SECTIONSXML2_H
#define MAPSIEVE_SECTIONSXML2_H

#include "core/MemoryRegion.h"

#include <map>
#include <string>

// Linker-instruction file format 2: the shared sections, then the data regions and the
// bss regions of tasks and groups, each with its position in its section.
class SectionsXML2
{
public:
    // Writes the file named in Settings; returns false (after reporting why) when the
    // file could not be written.
    bool save(MemoryRegions* shared, std::map<std::string, MemoryRegion>* dataRegions,
              std::map<std::string, MemoryRegion>* bssRegions);
};

#endif
