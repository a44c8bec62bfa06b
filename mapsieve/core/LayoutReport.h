#ifndef MAPSIEVE_LAYOUTREPORT_H
#define MAPSIEVE_LAYOUTREPORT_H

#include "core/MemoryRegion.h"

#include <cstdint>
#include <iosfwd>
#include <string>

// The console report of the computed sections. Sections that are missing their END
// symbol, or that fit no alignment below the maximum section size, are also named in
// a warning line.
class LayoutReport
{
public:
    LayoutReport(std::ostream& report, std::ostream& warnings, unsigned long long maxSectionSize);

    void printShared(const MemoryRegions& shared);
    void printTask(unsigned int taskId, const MemoryRegions& task);
    void printRegion(const MemoryRegion& region);

private:
    void line(const char* label, uint32_t value);
    void line(const char* label, const std::string& value);
    // The size and alignment lines of a section, named after its kind.
    void sectionFigures(const char* kind, const MemorySection& section);
    void emptyLine();
    void checkSection(const std::string& label, const MemorySection& section);

    std::ostream& report;
    std::ostream& warnings;
    unsigned long long maxSectionSize;
};

#endif
