/*
 * Checks how a section's start and end address become its size, alignment and padding. A table of
 * cases goes straight to alignSection with explicit limits; two further tests reach the same
 * figures through calculate() on the region types, which bring default limits of their own. All
 * figures are 32-bit, so a size or padding below zero wraps round 2^32.
 */
#include "core/MemoryRegion.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The limits are wider than the 32-bit addresses because some cases need a limit of 2^32 itself.
constexpr unsigned long long defaultMin = 32;
constexpr unsigned long long defaultMax = 0x80000000ull;

struct AlignmentCase
{
    const char* description;
    uint32_t start;
    uint32_t end;
    unsigned long long minSize;
    unsigned long long maxSize;
    uint32_t size;
    uint32_t alignment;
    uint32_t padding;
};

class AlignmentTest : public testing::TestWithParam<AlignmentCase>
{
};

TEST_P(AlignmentTest, FindsSmallestFittingCandidate)
{
    const AlignmentCase& c = GetParam();
    const SectionFigures figures = alignSection(c.start, c.end, c.minSize, c.maxSize);
    EXPECT_EQ(figures.size, c.size) << c.description;
    EXPECT_EQ(figures.alignment, c.alignment) << c.description;
    EXPECT_EQ(figures.padding, c.padding) << c.description;
}

// Candidates start at the minimum and double while they stay below the maximum; the first that
// holds the size wins, and the padding is alignment minus size. From 48 they run 48, 96, 192, so
// 100 bytes get 192 with padding 92. With no fit the alignment is 0 and the padding wraps: 0 - 40
// gives 0xFFFFFFD8. An end of 0 counts as an address, so start 0x100 gives size 0xFFFFFF00.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlignmentTest,
    testing::Values(
        AlignmentCase{"size 100", 0x100, 0x164, defaultMin, defaultMax, 100, 128, 28},
        AlignmentCase{"exactly the minimum", 0, 32, defaultMin, defaultMax, 32, 32, 0},
        AlignmentCase{"one above the minimum", 0, 33, defaultMin, defaultMax, 33, 64, 31},
        AlignmentCase{"one byte", 7, 8, defaultMin, defaultMax, 1, 32, 31},
        AlignmentCase{"empty section", 0, 0, defaultMin, defaultMax, 0, 32, 32},
        AlignmentCase{"start without end", 0x100, 0, defaultMin, defaultMax, 0xFFFFFF00u, 0, 0x100},
        AlignmentCase{"end below start wraps", 0x200, 0x100, defaultMin, defaultMax, 0xFFFFFF00u, 0,
                      0x100},
        AlignmentCase{"largest candidate", 0, 0x40000000, defaultMin, defaultMax, 0x40000000,
                      0x40000000, 0},
        AlignmentCase{"above the largest candidate", 0, 0x40000001, defaultMin, defaultMax,
                      0x40000001, 0, 0xBFFFFFFFu},
        AlignmentCase{"minimum not a power of two", 0, 100, 48, defaultMax, 100, 192, 92},
        AlignmentCase{"maximum equals minimum", 0, 0, 64, 64, 0, 0, 0},
        AlignmentCase{"maximum allows only the minimum", 0, 40, defaultMin, 64, 40, 0,
                      0xFFFFFFD8u},
        AlignmentCase{"maximum is exclusive", 0, 64, defaultMin, 64, 64, 0, 0xFFFFFFC0u},
        AlignmentCase{"largest minimum", 0, 1, 0xFFFFFFFFull, defaultMax, 1, 0, 0xFFFFFFFFu},
        // Outside the command line's limits the search still ends.
        AlignmentCase{"minimum with zero low bits", 0, 1, 0x100000000ull, defaultMax, 1, 0,
                      0xFFFFFFFFu},
        AlignmentCase{"maximum above 2^31", 0, 0x90000000u, 0x40000000, 0x100000000ull,
                      0x90000000u, 0, 0x70000000u}));

TEST(MemoryRegionsTest, CalculatesEachOfItsThreeSections)
{
    MemoryRegions regions;
    regions.data.start = 0x100;
    regions.data.end = 0x164;
    regions.bss.start = 0x1000;
    regions.bss.end = 0x1021;
    regions.calculate();   // default minimum 32 and maximum 2^31
    EXPECT_EQ(regions.data.size, 100u);
    EXPECT_EQ(regions.data.alignment, 128u);
    EXPECT_EQ(regions.data.padding, 28u);
    EXPECT_EQ(regions.bss.size, 33u);
    EXPECT_EQ(regions.bss.alignment, 64u);
    EXPECT_EQ(regions.bss.padding, 31u);
    // The test sets no code addresses, so this relies on start and end being equal from the
    // outset; size 0 still takes the minimum alignment.
    EXPECT_EQ(regions.code.size, 0u);
    EXPECT_EQ(regions.code.alignment, 32u);
    EXPECT_EQ(regions.code.padding, 32u);
}

// 0x364 - 0x164 is 512, itself a candidate, so no padding remains; the start need not be a
// multiple of the alignment.
TEST(MemoryRegionTest, CalculatesItsSection)
{
    MemoryRegion region;
    region.start = 0x164;
    region.end = 0x364;
    region.calculate();
    EXPECT_EQ(region.size, 512u);
    EXPECT_EQ(region.alignment, 512u);
    EXPECT_EQ(region.padding, 0u);
}

} // namespace
