#ifndef MAPSIEVE_SECTIONSXML_H
#define MAPSIEVE_SECTIONSXML_H

#include "core/MemoryRegion.h"

#include <map>

// Linker-instruction file format 1: the shared sections and one region per task.
class SectionsXML
{
public:
    // Writes the file named in Settings; returns false (after reporting why) when the
    // file could not be written.
    bool save(MemoryRegions* shared, std::map<unsigned int, MemoryRegions>* tasks);
};

#endif
