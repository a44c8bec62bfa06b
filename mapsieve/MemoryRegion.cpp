/*
 * Derives size, alignment and padding of memory sections from their start and end addresses. Both
 * calculate methods read the bounds already stored in the object, pass them with the limits of
 * Settings to alignSection and store the results, so the bounds must be set first.
 */
#include "MemoryRegion.h"

#include "Settings.h"

SectionFigures alignSection(uint32_t start, uint32_t end, unsigned long long minSize,
                            unsigned long long maxSize)
{
    SectionFigures figures;
    figures.size = end - start;
    // A candidate of 0 (a wrapped doubling) ends the search too, so it always ends.
    for (uint32_t candidate = static_cast<uint32_t>(minSize); candidate != 0 && candidate < maxSize;
         candidate *= 2) {
        // With a minimum of 256 and a maximum of 1024, a size of 300 skips 256 and takes 512,
        // leaving a padding of 212. A size of 600 finds nothing, as 1024 itself is excluded.
        if (figures.size <= candidate) {
            figures.alignment = candidate;
            break;
        }
    }
    // Without a fitting candidate the alignment is 0, so the padding becomes the negated size
    // modulo 2^32.
    figures.padding = figures.alignment - figures.size;
    return figures;
}

namespace {

SectionFigures alignWithSettings(uint32_t start, uint32_t end)
{
    const Settings* settings = Settings::instance();
    return alignSection(start, end, settings->getMinSectionSize(), settings->getMaxSectionSize());
}

} // namespace

void MemoryRegions::calculate()
{
    const SectionFigures data = alignWithSettings(dataStart, dataEnd);
    dataSize = data.size;
    dataAlignment = data.alignment;
    dataPadding = data.padding;

    const SectionFigures bss = alignWithSettings(bssStart, bssEnd);
    bssSize = bss.size;
    bssAlignment = bss.alignment;
    bssPadding = bss.padding;

    const SectionFigures code = alignWithSettings(codeStart, codeEnd);
    codeSize = code.size;
    codeAlignment = code.alignment;
    codePadding = code.padding;
}

void MemoryRegion::calculate()
{
    const SectionFigures figures = alignWithSettings(start, end);
    size = figures.size;
    alignment = figures.alignment;
    padding = figures.padding;
}
