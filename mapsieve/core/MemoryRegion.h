#ifndef MAPSIEVE_MEMORYREGION_H
#define MAPSIEVE_MEMORYREGION_H

#include <cstdint>
#include <string>

// Size, alignment and padding of one section. All arithmetic is modulo 2^32.
struct SectionFigures
{
    uint32_t size = 0;
    uint32_t alignment = 0;   // 0 when no candidate below the maximum fits
    uint32_t padding = 0;
};

// Finds the smallest candidate minSize * 2^k below maxSize that holds the section
// between start and end. minSize must lie in 1..0xFFFFFFFF and maxSize must not
// exceed 0x80000000, so the doubling never wraps and the search ends.
SectionFigures alignSection(uint32_t start, uint32_t end, unsigned long long minSize,
                            unsigned long long maxSize);

// One section between its start and end symbols, with its figures.
struct MemorySection
{
    uint32_t size = 0;
    uint32_t alignment = 0;
    uint32_t padding = 0;
    uint32_t start = 0;
    uint32_t end = 0;

    // Computes the figures with the minimum and maximum of Settings.
    void calculate();
};

// The data, code and bss sections of one task, or the shared sections of the image.
struct MemoryRegions
{
    MemorySection data;
    MemorySection code;
    MemorySection bss;
    std::string name;   // the task's id in decimal; empty for the shared sections

    // Computes the three sections.
    void calculate();
};

// One named data or bss region of a task or a group.
struct MemoryRegion : MemorySection
{
    std::string name;     // such as ZQ_DATA_TASK_3 or ZQ_GROUP_BSS_net
    std::string symbol;   // the symbol that gave the name, such as _ZQ_DATA_TASK_3_START
};

#endif
