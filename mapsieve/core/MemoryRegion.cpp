/*
 * Turns the start and end of sections into size, alignment and padding, with the size limits read
 * from Settings at each calculation, so those limits must be set beforehand.
 */
#include "core/MemoryRegion.h"

#include "core/Settings.h"

SectionFigures alignSection(uint32_t start, uint32_t end, unsigned long long minSize,
                            unsigned long long maxSize)
{
    SectionFigures figures;
    figures.size = end - start;
    // A candidate of 0 (a wrapped doubling) ends the search too, so it always ends.
    for (uint32_t candidate = static_cast<uint32_t>(minSize); candidate != 0 && candidate < maxSize;
         candidate *= 2) {
        // With a minimum of 32, a size of 100 passes over 32 and 64 and takes 128, which leaves a
        // padding of 28.
        if (figures.size <= candidate) {
            figures.alignment = candidate;
            break;
        }
    }
    figures.padding = figures.alignment - figures.size;
    return figures;
}

void MemorySection::calculate()
{
    const Settings* settings = Settings::instance();
    const SectionFigures figures =
        alignSection(start, end, settings->getMinSectionSize(), settings->getMaxSectionSize());
    size = figures.size;
    alignment = figures.alignment;
    padding = figures.padding;
}

void MemoryRegions::calculate()
{
    data.calculate();
    bss.calculate();
    code.calculate();
}
