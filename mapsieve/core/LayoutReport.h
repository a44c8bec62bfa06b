#ifndef MAPSIEVE_LAYOUTREPORT_H
#define MAPSIEVE_LAYOUTREPORT_H

#include "core/MemoryRegion.h"

#include <cstdint>
#include <iosfwd>
#include <string>

// The console report of the computed sections. Sections that are missing their END
// symbol, or that fit no alignment below the maximum section size, are also named in
// a warning line; sections that end below their start, in an error line.
class LayoutReport
{
public:
    LayoutReport(std::ostream& report, std::ostream& warnings, unsigned long long maxSectionSize);

    void printShared(const MemoryRegions& shared);
    void printTask(unsigned int taskId, const MemoryRegions& task);
    void printRegion(const MemoryRegion& region);

    // Names each section whose END symbol lies below its START symbol on an error
    // line: such a section has no size, and the listing is refused. True when the
    // bounds of every section are in order.
    bool boundsInOrder(const MemoryRegions& shared);
    bool boundsInOrder(unsigned int taskId, const MemoryRegions& task);
    bool boundsInOrder(const MemoryRegion& region);

private:
    void line(const char* label, uint32_t value);
    void line(const char* label, const std::string& value);
    // The size and alignment lines of a section, named after its kind.
    void sectionFigures(const char* kind, const MemorySection& section);
    void emptyLine();
    void checkSection(const std::string& label, const MemorySection& section);
    bool boundsInOrder(const std::string& label, const MemorySection& section);

    std::ostream& report;
    std::ostream& warnings;
    unsigned long long maxSectionSize;
};

#endif
