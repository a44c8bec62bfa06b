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

// The data, code and bss sections of one task, or the shared sections of the image.
struct MemoryRegions
{
    uint32_t dataSize = 0;
    uint32_t dataAlignment = 0;
    uint32_t dataPadding = 0;
    uint32_t codeSize = 0;
    uint32_t codeAlignment = 0;
    uint32_t codePadding = 0;
    uint32_t bssSize = 0;
    uint32_t bssAlignment = 0;
    uint32_t bssPadding = 0;
    uint32_t dataStart = 0;
    uint32_t dataEnd = 0;
    uint32_t codeStart = 0;
    uint32_t codeEnd = 0;
    uint32_t bssStart = 0;
    uint32_t bssEnd = 0;
    std::string name;   // the task's id in decimal; empty for the shared sections

    // Computes the three sections with the minimum and maximum of Settings.
    void calculate();
};

// One named data or bss region of a task or a group.
struct MemoryRegion
{
    uint32_t size = 0;
    uint32_t alignment = 0;
    uint32_t padding = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    std::string name;   // such as ZQ_DATA_TASK_3 or ZQ_GROUP_BSS_net

    // Computes the region with the minimum and maximum of Settings.
    void calculate();
};

#endif
