/*
 * Checks how symbol names are taken apart and their values sorted into tables for shared sections,
 * tasks, and data and bss regions. Each row feeds a map of symbols to classify, turns the filled
 * tables into lines of text and compares them with the expected lines. One symbol can show up
 * twice, as a task's bound and as a region's bound. A last test looks at what the text leaves out:
 * the returned count and the symbol stored with each region.
 */
#include "core/SectionTables.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// One line per entry of the tables, bounds in hexadecimal: enough to compare a whole
// classification at a glance.
std::vector<std::string> describe(const SectionTables& tables)
{
    std::vector<std::string> lines;
    std::ostringstream shared;
    // The line for shared sections is always present, even with nothing but zeros, so each
    // expected list begins with it.
    shared << std::hex << "shared data " << tables.shared.data.start << ".." << tables.shared.data.end
           << " bss " << tables.shared.bss.start << ".." << tables.shared.bss.end << " code "
           << tables.shared.code.start << ".." << tables.shared.code.end;
    lines.push_back(shared.str());
    for (const auto& [id, task] : tables.tasks) {
        std::ostringstream line;
        // The id is written before std::hex takes effect and so stays decimal: task 12 prints as
        // 12, not c, while its bounds print as 100..164.
        line << "task " << id << " '" << task.name << "'" << std::hex << " data " << task.data.start
             << ".." << task.data.end << " bss " << task.bss.start << ".." << task.bss.end;
        lines.push_back(line.str());
    }
    // Both region tables go through the same loop, data first; the address of the table decides
    // the label at the start of the line.
    for (const auto* table : {&tables.dataRegions, &tables.bssRegions}) {
        for (const auto& [key, region] : *table) {
            std::ostringstream line;
            line << (table == &tables.dataRegions ? "data " : "bss ") << key << " " << region.name
                 << std::hex << " " << region.start << ".." << region.end;
            lines.push_back(line.str());
        }
    }
    return lines;
}

struct ClassificationCase
{
    const char* description;
    std::map<std::string, uint32_t> symbols;
    // The expected lines from describe, in its order: shared, tasks, data regions, bss regions.
    std::vector<std::string> tables;
};

class SectionTablesTest : public testing::TestWithParam<ClassificationCase>
{
};

TEST_P(SectionTablesTest, SortsBoundSymbolsIntoTables)
{
    const ClassificationCase& c = GetParam();
    // New tables for each row, so bounds from one row cannot leak into the next.
    SectionTables tables;
    tables.classify(c.symbols);
    EXPECT_EQ(describe(tables), c.tables) << c.description;
}

// A bound that no symbol sets stays 0, which is what this line shows for all three shared
// sections.
const std::string noShared = "shared data 0..0 bss 0..0 code 0..0";

// The text after the kind is split at its last underscore: net_io_START gives key net_io and bound
// START. A lone START of 0x10 prints as 10..0, a lone END of 0x20 as 0..20. Tasks are ordered by
// number, 1, 2, 10, but regions by text, so 10 comes before 2. The id 007 is task 7 yet keeps the
// region key 007. An id that is no number, as in _ZQ_DATA_TASK_START, becomes task 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SectionTablesTest,
    testing::Values(
        ClassificationCase{"task data bounds",
                           {{"_ZQ_DATA_TASK_12_START", 0x100}, {"_ZQ_DATA_TASK_12_END", 0x164}},
                           {noShared, "task 12 '12' data 100..164 bss 0..0",
                            "data 12 ZQ_DATA_TASK_12 100..164"}},
        ClassificationCase{"shared bounds; their key text is not used",
                           {{"_ZQ_DATA_SHARED_START", 1}, {"_ZQ_DATA_SHARED_x_END", 2},
                            {"_ZQ_BSS_SHARED_START", 3}, {"_ZQ_BSS_SHARED_END", 4},
                            {"_ZQ_CODE_SHARED_START", 5}, {"_ZQ_CODE_SHARED_END", 6}},
                           {"shared data 1..2 bss 3..4 code 5..6"}},
        ClassificationCase{"group names split at the last underscore",
                           {{"_ZQ_GROUP_DATA_net_io_START", 0x10}, {"_ZQ_GROUP_BSS_net_io_END", 0x20}},
                           {noShared, "data net_io ZQ_GROUP_DATA_net_io 10..0",
                            "bss net_io ZQ_GROUP_BSS_net_io 0..20"}},
        ClassificationCase{"the id text keys the region, its number the task",
                           {{"_ZQ_DATA_TASK_007_START", 0x10}},
                           {noShared, "task 7 '7' data 10..0 bss 0..0",
                            "data 007 ZQ_DATA_TASK_007 10..0"}},
        ClassificationCase{"a task data symbol without bound still names the task",
                           {{"_ZQ_DATA_TASK_3_SIZE", 0x10}},
                           {noShared, "task 3 '3' data 0..0 bss 0..0", "data 3 ZQ_DATA_TASK_3 0..0"}},
        ClassificationCase{"a bss bound creates an unnamed task",
                           {{"_ZQ_BSS_TASK_4_START", 0x10}},
                           {noShared, "task 4 '' data 0..0 bss 10..0", "bss 4 ZQ_BSS_TASK_4 10..0"}},
        ClassificationCase{"a bss symbol without bound creates no task",
                           {{"_ZQ_BSS_TASK_4_SIZE", 0x10}},
                           {noShared, "bss 4 ZQ_BSS_TASK_4 0..0"}},
        ClassificationCase{"a suffix must match whole",
                           {{"_ZQ_DATA_TASK_1_STARTX", 1}, {"_ZQ_DATA_TASK_1_end", 2}},
                           {noShared, "task 1 '1' data 0..0 bss 0..0", "data 1 ZQ_DATA_TASK_1 0..0"}},
        ClassificationCase{"a rest without underscore is key and suffix",
                           {{"_ZQ_DATA_TASK_START", 9}},
                           {noShared, "task 0 '0' data 9..0 bss 0..0",
                            "data START ZQ_DATA_TASK_START 9..0"}},
        ClassificationCase{"tasks and groups share the region tables in byte order",
                           {{"_ZQ_DATA_TASK_1_START", 1}, {"_ZQ_DATA_TASK_10_START", 2},
                            {"_ZQ_DATA_TASK_2_START", 3}, {"_ZQ_GROUP_DATA_net_START", 4}},
                           {noShared, "task 1 '1' data 1..0 bss 0..0", "task 2 '2' data 3..0 bss 0..0",
                            "task 10 '10' data 2..0 bss 0..0", "data 1 ZQ_DATA_TASK_1 1..0",
                            "data 10 ZQ_DATA_TASK_10 2..0", "data 2 ZQ_DATA_TASK_2 3..0",
                            "data net ZQ_GROUP_DATA_net 4..0"}},
        ClassificationCase{"a group named like a task id shares its region; the group names it",
                           {{"_ZQ_DATA_TASK_5_START", 1}, {"_ZQ_GROUP_DATA_5_END", 9}},
                           {noShared, "task 5 '5' data 1..0 bss 0..0", "data 5 ZQ_GROUP_DATA_5 1..9"}},
        ClassificationCase{"unknown section symbols are ignored",
                           {{"_ZQ_STACK_TASK_1_START", 1}, {"_ZQ_", 2}},
                           {noShared}}));

// The file writer names the symbol behind a name it cannot hold: the one that named
// the region last.
TEST(SectionTablesTest, KeepsTheSymbolThatNamedEachRegion)
{
    SectionTables tables;
    const size_t sectionSymbols = tables.classify({{"_ZQ_DATA_TASK_5_START", 1},
                                                   {"_ZQ_GROUP_DATA_5_END", 9},
                                                   {"_ZQ_BSS_TASK_4_SIZE", 2},
                                                   {"_ZQ_STACK_TASK_1_START", 3}});
    // Three of the four count: a symbol without a bound, such as the one ending in SIZE, is
    // included, but the unknown STACK kind is not.
    EXPECT_EQ(sectionSymbols, 3u);
    // Both symbols use key 5. _ZQ_GROUP_DATA_5_END sorts after _ZQ_DATA_TASK_5_START, so it names
    // the region last and is the one kept.
    EXPECT_EQ(tables.dataRegions["5"].symbol, "_ZQ_GROUP_DATA_5_END");
    // Even a symbol that sets no bound is recorded, since it still gave the region its name.
    EXPECT_EQ(tables.bssRegions["4"].symbol, "_ZQ_BSS_TASK_4_SIZE");
}

} // namespace
